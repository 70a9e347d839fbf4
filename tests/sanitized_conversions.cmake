# The conversion core under AddressSanitizer and UndefinedBehaviorSanitizer: the sanitized command
# line converts a few fonts with every type "--type help" names, at 1, 2 and 4 bits per pixel (an
# extra source font with icons, a bitmap font, a hanzi font, a cut glyph height and a settings
# file among them), and each run must end cleanly and write the same bytes as the normal build.
# A read past an array or an overflow anywhere in a conversion stops the run with a report.
# Run by ctest: cmake -DCLI=... -DSANITIZED_CLI=... -DWORK_DIR=... -P <this>
cmake_minimum_required(VERSION 3.16)

foreach(variable CLI SANITIZED_CLI WORK_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "sanitized_conversions.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/chars.txt" "中文字体转换，测试！AgÉ€\n")
# The icons that the icon font gives (U+F240, U+F0E7).
file(APPEND "${WORK_DIR}/chars.txt" "\n")
file(WRITE "${WORK_DIR}/config.ini"
    "{\"FontFamily\": \"DejaVu Serif\", \"FontStyle\": \"Book\", \"FontPoint\": 11, \"Bpp\": 2,\n"
    " \"FontHeight\": 12, \"FontVS\": 2, \"FunSel\": 3, \"FontName\": \"cfgFont\", \"Ansi\": false}\n")

execute_process(COMMAND "${CLI}" --type help OUTPUT_VARIABLE help RESULT_VARIABLE status)
string(REGEX MATCHALL "(^|\n)[a-z][a-z0-9-]* " types "${help}")
string(REGEX REPLACE "[\n ]" "" types "${types}")
if(NOT status EQUAL 0 OR NOT types)
    message(FATAL_ERROR "${CLI} --type help gave no types (${status}):\n${help}")
endif()

set(icons "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf")
# One conversion a line, its options separated by '%'. Each runs with every type, at one bpp a
# conversion in turn, so each type meets 1, 2 and 4 bpp twice.
set(conversions
    "--family%DejaVu Sans%--point-size%12"
    "--family%WenQuanYi Micro Hei%--point-size%16%--text-file%${WORK_DIR}/chars.txt%--no-ascii"
    "--family%DejaVu Sans Mono%--point-size%9%--height%8%--offset%-3%--text%jgÉ|"
    "--family%WenQuanYi Micro Hei%--point-size%12%--text-file%${WORK_DIR}/chars.txt%--add-font%family=DejaVu Sans,chars=U+0030-U+0039,rule=override%--add-font%file=${icons},size=12px,chars=U+F240 U+F0E7"
    "--config%${WORK_DIR}/config.ini%--text%0123"
    "--family%WenQuanYi Bitmap Song%--point-size%9%--text%汉字ABC")
set(bpps 1 2 4 1 2 4)

set(environment QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
    UBSAN_OPTIONS=print_stacktrace=1)
set(failures "")
set(count 0)
foreach(type ${types})
    set(index 0)
    foreach(conversion ${conversions})
        list(GET bpps ${index} bpp)
        math(EXPR index "${index} + 1")
        math(EXPR count "${count} + 1")
        string(REPLACE "%" ";" conversion "${conversion}")
        set(stem "${WORK_DIR}/${type}-${bpp}-${index}")
        set(arguments ${conversion} --type ${type} --bpp ${bpp} --name sanFont
            "--fun-text=memcpy(g_font_buf,pFontAddr+offset,size);")
        execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
                "${SANITIZED_CLI}" ${arguments} -o "${stem}-s.c"
                --symbols-header "${stem}-s.h"
            RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output)
        if(NOT status EQUAL 0 OR errors MATCHES "Sanitizer|runtime error")
            string(APPEND failures "\n${type} ${bpp} bpp, ${conversion}: exit ${status}\n${errors}")
            continue()
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                "${CLI}" ${arguments} -o "${stem}.c"
                --symbols-header "${stem}.h"
            RESULT_VARIABLE status ERROR_VARIABLE errors)
        if(NOT status EQUAL 0)
            string(APPEND failures "\n${type} ${bpp} bpp, ${conversion}: normal build exit ${status}\n${errors}")
            continue()
        endif()
        # The two sources differ only where the outputs' own names are written into them.
        file(READ "${stem}-s.c" text_s)
        file(READ "${stem}.c" text_n)
        string(REPLACE "${stem}-s" "${stem}" text_s "${text_s}")
        string(REPLACE "${type}-${bpp}-${index}-s" "${type}-${bpp}-${index}" text_s "${text_s}")
        if(NOT text_s STREQUAL text_n)
            string(APPEND failures "\n${type} ${bpp} bpp, ${conversion}: the sanitized build wrote another source")
        endif()
        if(EXISTS "${stem}.bin")
            file(SHA256 "${stem}.bin" normal_bin)
            file(SHA256 "${stem}-s.bin" sanitized_bin)
            if(NOT normal_bin STREQUAL sanitized_bin)
                string(APPEND failures "\n${type} ${bpp} bpp, ${conversion}: the sanitized build wrote another image")
            endif()
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "sanitized conversions failed:${failures}")
endif()
message(STATUS "${count} sanitized conversions over the types: ${types}")
