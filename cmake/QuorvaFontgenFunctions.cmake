# quorva_add_font(): regenerates a bitmap font's C source with quorva-fontgen-cli at build time and
# compiles it into a target.
#
#   quorva_add_font(<target> NAME <name>
#       [CONFIG <config.ini>]        settings file of the window; the options below win over it
#       [TEXT_FILE <file>...]        characters to convert (the first as --text-file, the others
#                                    as --chars-from, which adds the characters not yet present)
#       [CHARS_FROM <path>...]       files or folders whose characters are added (--chars-from)
#       [CHARSET <name>...]          standard character sets (--charset)
#       [FONT_FILE <file>]           TTF, OTF, TTC, PCF or BDF file to draw with (--font-file)
#       [FONT_SOURCES <source>...]   extra source fonts in order, each an --add-font source text such as
#                                    "family=DejaVu Sans,chars=U+0020-U+007E,rule=override" or
#                                    "file=icons.ttf,size=12,chars=U+F000-U+F2E0"; a relative
#                                    file= is taken from the current source folder
#       [GLYPH_EDITS <file>]         glyphs edited by hand (--glyph-edits); wins over the
#                                    settings file's GlyphEdits
#       [FAMILY <family>]            font family; several words are joined with blanks
#       [POINT_SIZE <n>]
#       [BPP 1|2|4]
#       [TYPE <type>]                one of the converter's types: internal, compact, external,
#                                    compressed, external-compressed (--type help lists them)
#       [OUTPUT_DIR <dir>]           default: <current binary dir>/fonts
#       [ALLOW_MISSING]              a character the font cannot draw is a warning, not an error
#       [OPTIONS <option>...])       further command-line options, passed as given
#
# The font is written to <OUTPUT_DIR>/<name>.c and added to <target>'s sources. The converter
# writes a dependency file (<OUTPUT_DIR>/<name>.d) naming every file and folder it read, so the
# font is made again whenever one of them changes, a file is added to or removed from a CHARS_FROM
# folder, or the converter itself is replaced. <name>_SOURCE names the .c file in the caller's
# scope; when the font is of a type with a flash image (external, external-compressed: TYPE, or
# the type CONFIG holds) <name>_BIN names the flash image written beside it: the converter
# itself says which files a conversion writes.
# Unless ALLOW_MISSING is given the build fails when the font cannot draw a character it was given
# (--strict), naming each one and, for characters taken from files, the file and line where it
# first appears. Relative inputs are taken from the current source folder, a relative OUTPUT_DIR
# from the current binary folder. Other options are passed to the converter only when they are
# given here, so the converter decides every default. Needs CMake 3.20 or newer (DEPFILE with the
# Makefile generators).
# With FONT_SOURCES the icons' header <OUTPUT_DIR>/<name>_symbols.h is written too (its macros
# hold the private-use characters; without any it only has its include guard), named by
# <name>_SYMBOLS_HEADER, and <OUTPUT_DIR> is added to <target>'s include folders. The font files
# of the source texts are inputs like the others.
include_guard(GLOBAL)
cmake_policy(VERSION 3.16)
set_property(GLOBAL PROPERTY _QUORVA_FONTGEN_MODULE_DIR "${CMAKE_CURRENT_LIST_DIR}")
# Paths in a dependency file are taken as they are written (absolute here), with Ninja too.
if(POLICY CMP0116)
    cmake_policy(SET CMP0116 NEW)
endif()

# A path that a build rule cannot carry: ";" splits CMake lists, and so does a "[" without its
# "]" (the brackets of "src[1]" pass), a backslash becomes a folder separator, ":", "%" and "|"
# break the rules of make (and "|" those of Ninja), and a line break or other control character
# ends a rule. The converter refuses the same characters, but brackets, in the files it finds in
# folders, when it writes the dependency file.
function(_quorva_check_path what path)
    string(ASCII 1 first_control)
    string(ASCII 31 last_control)
    string(ASCII 127 delete)
    set(control "${first_control}-${last_control}${delete}")
    string(REGEX REPLACE "^[A-Za-z]:/" "" checked "${path}") # a drive letter's colon passes
    string(FIND "${checked}" ";" semicolon)
    string(FIND "${checked}" "\\" backslash)
    set(unpaired "${checked}")
    while(unpaired MATCHES "\\[[^][]*\\]")
        string(REGEX REPLACE "\\[[^][]*\\]" "" unpaired "${unpaired}")
    endwhile()
    if(NOT semicolon EQUAL -1 OR NOT backslash EQUAL -1 OR checked MATCHES "[:%|${control}]"
            OR unpaired MATCHES "\\[")
        string(REGEX REPLACE "[${control}]" "?" shown "${path}")
        message(FATAL_ERROR "quorva_add_font: ${what} \"${shown}\" holds a character that a build "
            "rule cannot carry (one of ; \\ : % |, a [ without its ], or a control character); "
            "rename it")
    endif()
endfunction()

# On a Windows host a backslash separates folders ("ui\\chars.txt", "\\\\server\\share"): the
# path is taken with '/' as CMake writes it.
macro(_quorva_native_path variable)
    if(CMAKE_HOST_WIN32)
        string(REPLACE "\\" "/" ${variable} "${${variable}}")
    endif()
endmacro()

function(_quorva_absolute_input what path result)
    _quorva_native_path(path)
    _quorva_check_path("${what}" "${path}")
    get_filename_component(path "${path}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    _quorva_check_path("${what}" "${path}")
    # A file in the binary folder may be made by another build step; anything else must exist now.
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_binary_dir)
    if(NOT EXISTS "${path}" AND NOT in_binary_dir EQUAL 0)
        message(FATAL_ERROR "quorva_add_font: ${what} ${path} does not exist")
    endif()
    set(${result} "${path}" PARENT_SCOPE)
endfunction()

# A source text of FONT_SOURCES with its file= made absolute (from the current source folder) and that
# file in `file_result` (empty when the source text names an installed family). Items are split at the
# commas that are neither escaped with a backslash nor inside double quotes, as the converter
# splits them.
function(_quorva_font_source source_text text_result file_result)
    set(items "")
    set(item "")
    set(escaped FALSE)
    set(quoted FALSE)
    string(LENGTH "${source_text}" length)
    set(i 0)
    while(i LESS length)
        string(SUBSTRING "${source_text}" ${i} 1 c)
        math(EXPR i "${i} + 1")
        if(escaped)
            set(escaped FALSE)
        elseif(c STREQUAL "\\")
            set(escaped TRUE)
        elseif(c STREQUAL "\"")
            if(quoted)
                set(quoted FALSE)
            else()
                set(quoted TRUE)
            endif()
        elseif(c STREQUAL "," AND NOT quoted)
            list(APPEND items "${item}")
            set(item "")
            continue()
        endif()
        string(APPEND item "${c}")
    endwhile()
    list(APPEND items "${item}")

    set(rebuilt "")
    set(font_file "")
    foreach(item IN LISTS items)
        if(item MATCHES "^[ \t]*[Ff][Ii][Ll][Ee][ \t]*=(.*)$")
            # The value without its escapes and quotes.
            string(STRIP "${CMAKE_MATCH_1}" value)
            set(path "")
            set(escaped FALSE)
            string(LENGTH "${value}" length)
            set(i 0)
            while(i LESS length)
                string(SUBSTRING "${value}" ${i} 1 c)
                math(EXPR i "${i} + 1")
                if(escaped)
                    set(escaped FALSE)
                elseif(c STREQUAL "\\")
                    set(escaped TRUE)
                    continue()
                elseif(c STREQUAL "\"")
                    continue()
                endif()
                string(APPEND path "${c}")
            endwhile()
            _quorva_absolute_input("FONT_SOURCES file" "${path}" font_file)
            string(REPLACE "\\" "\\\\" path "${font_file}")
            string(REPLACE "," "\\," path "${path}")
            string(REPLACE "=" "\\=" path "${path}")
            string(REPLACE "\"" "\\\"" path "${path}")
            set(item "file=${path}")
        endif()
        if(rebuilt STREQUAL "")
            set(rebuilt "${item}")
        else()
            string(APPEND rebuilt ",${item}")
        endif()
    endforeach()
    set(${text_result} "${rebuilt}" PARENT_SCOPE)
    set(${file_result} "${font_file}" PARENT_SCOPE)
endfunction()

# The output types the installed converter writes, from its "--type help" (a line per type, its
# keyword first), asked once per configuration. Empty when the converter cannot be run here (it
# checks --type itself at build time then).
function(_quorva_font_types result)
    get_property(known GLOBAL PROPERTY _QUORVA_FONT_TYPES SET)
    if(NOT known)
        set(types "")
        set(cli "")
        get_target_property(imported QuorvaFontgen::cli IMPORTED)
        if(imported)
            get_target_property(cli QuorvaFontgen::cli IMPORTED_LOCATION)
            get_target_property(configurations QuorvaFontgen::cli IMPORTED_CONFIGURATIONS)
            foreach(configuration IN LISTS configurations)
                if(NOT cli)
                    get_target_property(cli QuorvaFontgen::cli IMPORTED_LOCATION_${configuration})
                endif()
            endforeach()
        endif()
        if(cli AND EXISTS "${cli}")
            execute_process(COMMAND "${cli}" --type help
                OUTPUT_VARIABLE help ERROR_QUIET RESULT_VARIABLE status)
            if(status EQUAL 0)
                string(REPLACE "\n" ";" lines "${help}")
                foreach(line IN LISTS lines)
                    if(line MATCHES "^([a-z][a-z0-9-]*) ")
                        list(APPEND types "${CMAKE_MATCH_1}")
                    endif()
                endforeach()
            endif()
        endif()
        set_property(GLOBAL PROPERTY _QUORVA_FONT_TYPES "${types}")
    endif()
    get_property(types GLOBAL PROPERTY _QUORVA_FONT_TYPES)
    set(${result} "${types}" PARENT_SCOPE)
endfunction()

# A FONT_SOURCES value as the caller wrote it: a ";" or a "[" without its "]" would split the
# source texts or join them (CMake takes them as list syntax), so such a value is refused before
# anything is made of it.
function(_quorva_check_font_source value)
    set(unpaired "${value}")
    while(unpaired MATCHES "\\[[^][]*\\]")
        string(REGEX REPLACE "\\[[^][]*\\]" "" unpaired "${unpaired}")
    endwhile()
    string(FIND "${value}" ";" semicolon)
    if(NOT semicolon EQUAL -1 OR unpaired MATCHES "\\[")
        message(FATAL_ERROR "quorva_add_font: FONT_SOURCES \"${value}\" holds a ';' or a '[' "
            "without its ']', which CMake reads as list syntax: write each source text without "
            "them (rename a font file whose name has them)")
    endif()
endfunction()

function(quorva_add_font target)
    # The FONT_SOURCES values as written: ARGV<n> holds each argument whole, where the parsed
    # values below are split at ";" already.
    set(keywords ALLOW_MISSING NAME CONFIG FONT_FILE POINT_SIZE BPP TYPE OUTPUT_DIR TEXT_FILE
        CHARS_FROM CHARSET FAMILY FONT_SOURCES OPTIONS GLYPH_EDITS)
    set(in_sources FALSE)
    set(i 1)
    while(i LESS ARGC)
        set(value "${ARGV${i}}")
        math(EXPR i "${i} + 1")
        if(value IN_LIST keywords)
            string(COMPARE EQUAL "${value}" FONT_SOURCES in_sources)
        elseif(in_sources)
            _quorva_check_font_source("${value}")
        endif()
    endwhile()
    cmake_parse_arguments(PARSE_ARGV 1 arg "ALLOW_MISSING"
        "NAME;CONFIG;FONT_FILE;POINT_SIZE;BPP;TYPE;OUTPUT_DIR;GLYPH_EDITS"
        "TEXT_FILE;CHARS_FROM;CHARSET;FAMILY;FONT_SOURCES;OPTIONS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quorva_add_font: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "quorva_add_font: ${arg_KEYWORDS_MISSING_VALUES} needs a value")
    endif()
    if(NOT TARGET "${target}")
        message(FATAL_ERROR "quorva_add_font: there is no target \"${target}\"")
    endif()
    if(NOT TARGET QuorvaFontgen::cli)
        message(FATAL_ERROR "quorva_add_font: QuorvaFontgen::cli is not known here; "
            "call find_package(QuorvaFontgen) in this folder or one above it")
    endif()
    if(NOT arg_NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "quorva_add_font: NAME \"${arg_NAME}\" is not a C identifier "
            "(it is the prefix of every name in the generated file)")
    endif()
    if(DEFINED arg_BPP AND NOT arg_BPP MATCHES "^(1|2|4)$")
        message(FATAL_ERROR "quorva_add_font: BPP \"${arg_BPP}\" is not 1, 2 or 4")
    endif()
    if(DEFINED arg_TYPE)
        _quorva_font_types(types)
        if(types AND NOT arg_TYPE IN_LIST types)
            list(JOIN types ", " types)
            message(FATAL_ERROR "quorva_add_font: TYPE \"${arg_TYPE}\" is not one of the "
                "converter's types: ${types}")
        endif()
    endif()
    if(DEFINED arg_POINT_SIZE AND NOT arg_POINT_SIZE MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "quorva_add_font: POINT_SIZE \"${arg_POINT_SIZE}\" is not a "
            "positive whole number")
    endif()

    set(output_dir "${CMAKE_CURRENT_BINARY_DIR}/fonts")
    if(DEFINED arg_OUTPUT_DIR)
        _quorva_native_path(arg_OUTPUT_DIR)
        get_filename_component(output_dir "${arg_OUTPUT_DIR}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    _quorva_check_path(OUTPUT_DIR "${output_dir}")
    file(MAKE_DIRECTORY "${output_dir}")
    set(source "${output_dir}/${arg_NAME}.c")
    set(depfile "${output_dir}/${arg_NAME}.d")

    # The arguments that decide what is converted and where it goes; --list-outputs and the
    # conversion read the same ones.
    set(arguments --name "${arg_NAME}" --output "${source}")
    set(inputs "")
    if(DEFINED arg_CONFIG)
        _quorva_absolute_input(CONFIG "${arg_CONFIG}" config)
        list(APPEND arguments --config "${config}")
        list(APPEND inputs "${config}")
    endif()
    set(text_option --text-file)
    foreach(file IN LISTS arg_TEXT_FILE)
        _quorva_absolute_input(TEXT_FILE "${file}" file)
        list(APPEND arguments ${text_option} "${file}")
        list(APPEND inputs "${file}")
        set(text_option --chars-from)
    endforeach()
    # A folder's files are named by the dependency file the converter writes; a file named here
    # is a dependency now, so that a build step that makes it runs first.
    foreach(path IN LISTS arg_CHARS_FROM)
        _quorva_absolute_input(CHARS_FROM "${path}" path)
        list(APPEND arguments --chars-from "${path}")
        if(NOT IS_DIRECTORY "${path}")
            list(APPEND inputs "${path}")
        endif()
    endforeach()
    foreach(charset IN LISTS arg_CHARSET)
        list(APPEND arguments --charset "${charset}")
    endforeach()
    if(DEFINED arg_FONT_FILE)
        _quorva_absolute_input(FONT_FILE "${arg_FONT_FILE}" file)
        list(APPEND arguments --font-file "${file}")
        list(APPEND inputs "${file}")
    endif()
    # Editing the file makes the font again.
    if(DEFINED arg_GLYPH_EDITS)
        _quorva_absolute_input(GLYPH_EDITS "${arg_GLYPH_EDITS}" file)
        list(APPEND arguments --glyph-edits "${file}")
        list(APPEND inputs "${file}")
    endif()
    if(arg_FAMILY)
        list(JOIN arg_FAMILY " " family)
        list(APPEND arguments --family "${family}")
    endif()
    if(DEFINED arg_POINT_SIZE)
        list(APPEND arguments --point-size "${arg_POINT_SIZE}")
    endif()
    if(DEFINED arg_BPP)
        list(APPEND arguments --bpp "${arg_BPP}")
    endif()
    if(DEFINED arg_TYPE)
        list(APPEND arguments --type "${arg_TYPE}")
    endif()
    list(APPEND arguments ${arg_OPTIONS})
    if(NOT arg_ALLOW_MISSING)
        list(APPEND arguments --strict)
    endif()

    # The converter says which files this conversion writes (the flash image of the external
    # type, whether TYPE or CONFIG chose it), so the build declares exactly those. It is asked
    # again when the settings file or the converter changes.
    get_target_property(converter QuorvaFontgen::cli LOCATION)
    if(DEFINED config AND NOT EXISTS "${config}")
        message(FATAL_ERROR "quorva_add_font: CONFIG ${config} must exist when the build is "
            "configured: the type it holds decides which files are made")
    endif()
    execute_process(COMMAND "${converter}" ${arguments} --list-outputs
        RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "quorva_add_font: font ${arg_NAME}: ${errors}")
    endif()
    string(REGEX REPLACE "\n$" "" listed "${listed}")
    string(REPLACE "\n" ";" outputs "${listed}")
    if(NOT source IN_LIST outputs)
        message(FATAL_ERROR "quorva_add_font: font ${arg_NAME}: the converter would not write "
            "${source} but: ${listed}")
    endif()
    foreach(output IN LISTS outputs)
        _quorva_check_path("output" "${output}")
        if(NOT output STREQUAL source)
            set(image "${output}")
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${config} "${converter}")

    # Ninja reads the dependency file itself. For the other generators a step before the target
    # compares the files it names with the font and touches a stamp that the font depends on.
    if(CMAKE_GENERATOR MATCHES "Ninja")
        if(CMAKE_VERSION VERSION_LESS 3.20)
            message(FATAL_ERROR "quorva_add_font needs CMake 3.20 or newer with Ninja (paths "
                "of a dependency file as written); this is CMake ${CMAKE_VERSION}")
        endif()
        set(dependency_file DEPFILE "${depfile}")
    else()
        set(stamp "${output_dir}/${arg_NAME}.inputs")
        if(NOT EXISTS "${stamp}")
            file(TOUCH "${stamp}")
        endif()
        get_property(module_dir GLOBAL PROPERTY _QUORVA_FONTGEN_MODULE_DIR)
        set(check "${target}_${arg_NAME}_inputs")
        add_custom_target("${check}"
            COMMAND "${CMAKE_COMMAND}" "-DDEPFILE=${depfile}" "-DSTAMP=${stamp}"
                "-DOUTPUT=${source}" -P "${module_dir}/QuorvaFontgenInputs.cmake"
            VERBATIM)
        add_dependencies("${target}" "${check}")
        list(APPEND inputs "${stamp}")
        set(dependency_file "")
    endif()
    if(DEFINED arg_FONT_SOURCES)
        foreach(source_text IN LISTS arg_FONT_SOURCES)
            _quorva_font_source("${source_text}" source_text font_file)
            list(APPEND arguments --add-font "${source_text}")
            if(NOT font_file STREQUAL "")
                list(APPEND inputs "${font_file}")
            endif()
        endforeach()
        set(symbols "${output_dir}/${arg_NAME}_symbols.h")
        list(APPEND arguments --symbols-header "${symbols}")
        list(APPEND outputs "${symbols}")
        target_include_directories("${target}" PRIVATE "${output_dir}")
    endif()

    add_custom_command(OUTPUT ${outputs}
        COMMAND QuorvaFontgen::cli ${arguments} --depfile "${depfile}"
        DEPENDS ${inputs} "$<TARGET_FILE:QuorvaFontgen::cli>"
        ${dependency_file}
        COMMENT "Generating font ${arg_NAME} (${source})"
        VERBATIM)
    target_sources("${target}" PRIVATE "${source}")

    set(${arg_NAME}_SOURCE "${source}" PARENT_SCOPE)
    if(DEFINED image)
        set(${arg_NAME}_BIN "${image}" PARENT_SCOPE)
    endif()
    if(DEFINED symbols)
        set(${arg_NAME}_SYMBOLS_HEADER "${symbols}" PARENT_SCOPE)
    endif()
endfunction()
