# Every C template under writers/ compiles alone, with its placeholders' defaults and with the
# values of other fonts: with gcc -std=c99 -Wall -Wextra -pedantic-errors -Werror, and for a
# Cortex-M4 with arm-none-eabi-gcc -Os when it is installed (skipped with a message otherwise).
# Run by ctest: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P <this>
cmake_minimum_required(VERSION 3.16)

foreach(variable SOURCE_DIR WORK_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "compile_templates.cmake needs -D${variable}=...")
    endif()
endforeach()

file(GLOB_RECURSE templates RELATIVE "${SOURCE_DIR}/writers" "${SOURCE_DIR}/writers/*.c")
list(SORT templates)
if(NOT templates)
    message(FATAL_ERROR "no C templates under ${SOURCE_DIR}/writers")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

find_program(GCC gcc)
find_program(ARM_GCC arm-none-eabi-gcc)
if(NOT GCC)
    message(FATAL_ERROR "gcc is not installed")
endif()
set(compilers "${GCC}")
set(flags_${GCC} -std=c99 -Wall -Wextra -pedantic-errors -Werror)
if(ARM_GCC)
    list(APPEND compilers "${ARM_GCC}")
    set(flags_${ARM_GCC} -mcpu=cortex-m4 -mthumb -Os -std=c99 -Wall -Wextra -pedantic-errors
        -Werror)
else()
    message(STATUS "arm-none-eabi-gcc is not installed: the Cortex-M4 builds are skipped "
        "(Debian: apt-get install gcc-arm-none-eabi)")
endif()

# The defaults; a 4 bpp font whose glyph offsets take three bytes; a 2 bpp font; a 1 bpp font
# with wide boxes, its lookup by a page index and the cache of decoded glyphs on.
set(variants "defaults" "4 bpp" "2 bpp" "1 bpp, wide boxes, page index, cache")
set(defines_0)
set(defines_1 -DQV_BPP=4 -DQV_FORMAT=BM_AL4 -DQV_OFFSET_BYTES=3 -DQV_MARK_UNUSED=1
    "-DQV_OFFSET=((unsigned long)pGlyph->Offset[0] | ((unsigned long)pGlyph->Offset[1] << 8) | ((unsigned long)pGlyph->Offset[2] << 16))")
set(defines_2 -DQV_BPP=2 -DQV_FORMAT=BM_AL2 -DQV_OFFSET_BYTES=2
    "-DQV_OFFSET=((unsigned long)pGlyph->Offset[0] | ((unsigned long)pGlyph->Offset[1] << 8))")
set(defines_3 -DQV_MAXWIDTH=40 -DQV_PAGE_INDEX=1 -DFONTNAME_CACHE=4)

set(failures 0)
set(builds 0)
foreach(template IN LISTS templates)
    string(MAKE_C_IDENTIFIER "${template}" stem)
    foreach(compiler IN LISTS compilers)
        get_filename_component(compiler_name "${compiler}" NAME)
        foreach(variant RANGE 3)
            list(GET variants ${variant} variant_name)
            set(object "${WORK_DIR}/${stem}.${compiler_name}.${variant}.o")
            execute_process(
                COMMAND "${compiler}" ${flags_${compiler}} ${defines_${variant}}
                    -I "${SOURCE_DIR}/tests/data/roundtrip" -c "${SOURCE_DIR}/writers/${template}"
                    -o "${object}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
            math(EXPR builds "${builds} + 1")
            if(NOT status EQUAL 0 OR NOT EXISTS "${object}")
                math(EXPR failures "${failures} + 1")
                message(SEND_ERROR "writers/${template} (${variant_name}) does not compile with "
                    "${compiler_name}:\n${output}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of ${builds} template builds failed")
endif()
list(LENGTH templates count)
message(STATUS "${count} templates, ${builds} builds")
