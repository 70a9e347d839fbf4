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
#       [FONT_SOURCES <spec>...]     extra source fonts in order, each an --add-font spec such as
#                                    "family=DejaVu Sans,chars=U+0020-U+007E,rule=override" or
#                                    "file=icons.ttf,size=12,chars=U+F000-U+F2E0"; a relative
#                                    file= is taken from the current source folder
#       [FAMILY <family>]            font family; several words are joined with blanks
#       [POINT_SIZE <n>]
#       [BPP 1|2|4]
#       [TYPE internal|compact|external]
#       [OUTPUT_DIR <dir>]           default: <current binary dir>/fonts
#       [OPTIONS <option>...])       further command-line options, passed as given
#
# The font is written to <OUTPUT_DIR>/<name>.c and added to <target>'s sources; it is made again
# whenever one of its inputs changes (the character files, every file in a CHARS_FROM folder, the
# settings file, the font file, the converter itself). A folder is searched again at every build,
# so a new file in it counts too. <name>_SOURCE names the .c file in the caller's scope; for the
# external type <name>_BIN names the flash image written beside it (<OUTPUT_DIR>/<name>.bin).
# With FONT_SOURCES the icons' header <OUTPUT_DIR>/<name>_symbols.h is written too (its macros
# hold the private-use characters; without any it only has its include guard), named by
# <name>_SYMBOLS_HEADER, and <OUTPUT_DIR> is added to <target>'s include folders. The font files
# of the specs are inputs like the others.
# Relative inputs are taken from the current source folder, a relative OUTPUT_DIR from the current
# binary folder. An option is passed to the converter only when it is given here, so the converter
# decides every default.
include_guard(GLOBAL)
cmake_policy(VERSION 3.16)

function(_quorva_absolute_input path result)
    get_filename_component(path "${path}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    # A file in the binary folder may be made by another build step; anything else must exist now.
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_binary_dir)
    if(NOT EXISTS "${path}" AND NOT in_binary_dir EQUAL 0)
        message(FATAL_ERROR "quorva_add_font: ${path} does not exist")
    endif()
    set(${result} "${path}" PARENT_SCOPE)
endfunction()

# Every file under a folder that the converter may read: hidden folders and folders named build
# or node_modules are left out, and so is the binary folder when it lies inside the searched one.
# The converter picks the files it reads by their names; a dependency it does not read costs only
# a needless run, a missing one would leave a stale font.
function(_quorva_folder_files folder skipped result)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
    string(FIND "${CMAKE_BINARY_DIR}" "${folder}/" binary_dir_inside)
    set(files "")
    foreach(file IN LISTS found)
        file(RELATIVE_PATH relative "${folder}" "${file}")
        string(FIND "${file}" "${CMAKE_BINARY_DIR}/" in_binary_dir)
        if("/${relative}" MATCHES "/(\\.[^/]*|build|node_modules)/"
                OR (binary_dir_inside EQUAL 0 AND in_binary_dir EQUAL 0)
                OR file IN_LIST skipped)
            continue()
        endif()
        list(APPEND files "${file}")
    endforeach()
    set(${result} "${files}" PARENT_SCOPE)
endfunction()

# A spec of FONT_SOURCES with its file= made absolute (from the current source folder) and that
# file in `file_result` (empty when the spec names an installed family). Items are split at the
# commas that are neither escaped with a backslash nor inside double quotes, as the converter
# splits them.
function(_quorva_font_source spec spec_result file_result)
    set(items "")
    set(item "")
    set(escaped FALSE)
    set(quoted FALSE)
    string(LENGTH "${spec}" length)
    set(i 0)
    while(i LESS length)
        string(SUBSTRING "${spec}" ${i} 1 c)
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
            _quorva_absolute_input("${path}" font_file)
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
    set(${spec_result} "${rebuilt}" PARENT_SCOPE)
    set(${file_result} "${font_file}" PARENT_SCOPE)
endfunction()

function(quorva_add_font target)
    cmake_parse_arguments(PARSE_ARGV 1 arg ""
        "NAME;CONFIG;FONT_FILE;POINT_SIZE;BPP;TYPE;OUTPUT_DIR"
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
    if(DEFINED arg_TYPE AND NOT arg_TYPE MATCHES "^(internal|compact|external)$")
        message(FATAL_ERROR
            "quorva_add_font: TYPE \"${arg_TYPE}\" is not internal, compact or external")
    endif()
    if(DEFINED arg_POINT_SIZE AND NOT arg_POINT_SIZE MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "quorva_add_font: POINT_SIZE \"${arg_POINT_SIZE}\" is not a "
            "positive whole number")
    endif()

    set(output_dir "${CMAKE_CURRENT_BINARY_DIR}/fonts")
    if(DEFINED arg_OUTPUT_DIR)
        get_filename_component(output_dir "${arg_OUTPUT_DIR}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    file(MAKE_DIRECTORY "${output_dir}")
    set(source "${output_dir}/${arg_NAME}.c")
    set(outputs "${source}")

    set(command QuorvaFontgen::cli --name "${arg_NAME}" --output "${source}")
    set(inputs "")
    if(DEFINED arg_CONFIG)
        _quorva_absolute_input("${arg_CONFIG}" file)
        list(APPEND command --config "${file}")
        list(APPEND inputs "${file}")
    endif()
    set(text_option --text-file)
    foreach(file IN LISTS arg_TEXT_FILE)
        _quorva_absolute_input("${file}" file)
        list(APPEND command ${text_option} "${file}")
        list(APPEND inputs "${file}")
        set(text_option --chars-from)
    endforeach()
    if(DEFINED arg_TYPE AND arg_TYPE STREQUAL "external")
        set(image "${output_dir}/${arg_NAME}.bin")
        list(APPEND outputs "${image}")
    endif()
    foreach(path IN LISTS arg_CHARS_FROM)
        _quorva_absolute_input("${path}" path)
        list(APPEND command --chars-from "${path}")
        if(IS_DIRECTORY "${path}")
            _quorva_folder_files("${path}" "${outputs}" files)
            list(APPEND inputs ${files})
        else()
            list(APPEND inputs "${path}")
        endif()
    endforeach()
    foreach(charset IN LISTS arg_CHARSET)
        list(APPEND command --charset "${charset}")
    endforeach()
    if(DEFINED arg_FONT_FILE)
        _quorva_absolute_input("${arg_FONT_FILE}" file)
        list(APPEND command --font-file "${file}")
        list(APPEND inputs "${file}")
    endif()
    if(arg_FAMILY)
        list(JOIN arg_FAMILY " " family)
        list(APPEND command --family "${family}")
    endif()
    if(DEFINED arg_POINT_SIZE)
        list(APPEND command --point-size "${arg_POINT_SIZE}")
    endif()
    if(DEFINED arg_BPP)
        list(APPEND command --bpp "${arg_BPP}")
    endif()
    if(DEFINED arg_TYPE)
        list(APPEND command --type "${arg_TYPE}")
        if(DEFINED image)
            list(APPEND command --bin-output "${image}")
        endif()
    endif()
    if(DEFINED arg_FONT_SOURCES)
        foreach(spec IN LISTS arg_FONT_SOURCES)
            _quorva_font_source("${spec}" spec font_file)
            list(APPEND command --add-font "${spec}")
            if(NOT font_file STREQUAL "")
                list(APPEND inputs "${font_file}")
            endif()
        endforeach()
        set(symbols "${output_dir}/${arg_NAME}_symbols.h")
        list(APPEND command --symbols-header "${symbols}")
        list(APPEND outputs "${symbols}")
        target_include_directories("${target}" PRIVATE "${output_dir}")
    endif()
    list(APPEND command ${arg_OPTIONS})

    add_custom_command(OUTPUT ${outputs}
        COMMAND ${command}
        DEPENDS ${inputs} "$<TARGET_FILE:QuorvaFontgen::cli>"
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
