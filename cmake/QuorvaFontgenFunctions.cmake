# quorva_add_font(): regenerates a bitmap font's C source with quorva-fontgen-cli at build time and
# compiles it into a target.
#
#   quorva_add_font(<target> NAME <name>
#       [CONFIG <config.ini>]        settings file of the window; the options below win over it
#       [TEXT_FILE <file>...]        characters to convert (the first as --text-file, the others
#                                    as --chars-from, which adds the characters not yet present)
#       [CHARS_FROM <path>...]       files or folders whose characters are added (--chars-from)
#       [CHARSET <name>...]          standard character sets (--charset)
#       [FONT_FILE <file>]           TTF, OTF or TTC file to draw with (--font-file)
#       [FAMILY <family>]            font family; several words are joined with blanks
#       [POINT_SIZE <n>]
#       [BPP 1|2|4]
#       [TYPE internal|compact|external]  one of the converter's types (--type help lists them)
#       [OUTPUT_DIR <dir>]           default: <current binary dir>/fonts
#       [OPTIONS <option>...])       further command-line options, passed as given
#
# The font is written to <OUTPUT_DIR>/<name>.c and added to <target>'s sources; it is made again
# whenever one of its inputs changes (the character files, every file in a CHARS_FROM folder, the
# settings file, the font file, the converter itself). A folder is searched again at every build,
# so a new file in it counts too. <name>_SOURCE names the .c file in the caller's scope; for the
# external type <name>_BIN names the flash image written beside it (<OUTPUT_DIR>/<name>.bin).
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

function(quorva_add_font target)
    cmake_parse_arguments(PARSE_ARGV 1 arg ""
        "NAME;CONFIG;FONT_FILE;POINT_SIZE;BPP;TYPE;OUTPUT_DIR"
        "TEXT_FILE;CHARS_FROM;CHARSET;FAMILY;OPTIONS")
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
endfunction()
