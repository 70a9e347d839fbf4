# Installs the built programs into a fresh prefix, checks what a desktop expects there, then builds
# examples/cmake-firmware against that prefix with find_package(QuorvaFontgen) and checks what the
# example draws, that its font is made again exactly when one of its inputs changes, and that a
# character the font cannot draw fails the build (a warning with ALLOW_MISSING). A second project
# checks CHARS_FROM folders, CONFIG choosing the external type and the names that are refused.
# Run by ctest: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P <this file>
cmake_minimum_required(VERSION 3.16)

foreach(variable BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "firmware_example.cmake needs -D${variable}=...")
    endif()
endforeach()

set(prefix "${WORK_DIR}/prefix")
set(example "${WORK_DIR}/example")
set(example_build "${WORK_DIR}/example-build")
file(REMOVE_RECURSE "${WORK_DIR}")

# Runs a command; fails the test unless it exits with `expected` ("nonzero": any failure). Its standard output (and error)
# ends up in `output`.
function(run expected output)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    if(expected STREQUAL "nonzero" AND NOT status STREQUAL "0")
        set(expected "${status}")
    endif()
    if(NOT status STREQUAL "${expected}")
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\nexited with ${status}, not ${expected}:\n${out}")
    endif()
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

# Builds; fails the test unless exactly the fonts named in `made` (a list) were generated.
function(build_fonts build_dir made all why)
    run(0 out "${CMAKE_COMMAND}" --build "${build_dir}")
    foreach(font IN LISTS all)
        string(FIND "${out}" "Generating font ${font} " at)
        if(font IN_LIST made AND at EQUAL -1)
            message(FATAL_ERROR "${why}: the font ${font} was not made again:\n${out}")
        elseif(NOT font IN_LIST made AND NOT at EQUAL -1)
            message(FATAL_ERROR "${why}: the font ${font} was made again:\n${out}")
        endif()
    endforeach()
    set(build_output "${out}" PARENT_SCOPE)
endfunction()

function(build_example expect_generation why)
    if(expect_generation)
        build_fonts("${example_build}" uiFont uiFont "${why}")
    else()
        build_fonts("${example_build}" "" uiFont "${why}")
    endif()
    set(build_output "${build_output}" PARENT_SCOPE)
endfunction()

# Fails the test unless `text` holds `part`.
function(expect_in text part why)
    string(FIND "${text}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${why}: \"${part}\" is not in:\n${text}")
    endif()
endfunction()

# The line of `file` that holds `part`, counted from 1.
function(line_of file part result)
    file(READ "${file}" text)
    string(FIND "${text}" "${part}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks line)
    math(EXPR line "${line} + 1")
    set(${result} ${line} PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/waitnextsecond.cmake")

# Sets the file's modification time a second later than any file made so far.
function(touch_later file)
    wait_next_second()
    file(TOUCH "${file}")
endfunction()

# --- Installation ---
# cmake --install writes its list of installed files into the build folder, whichever the prefix:
# the entries that install from the same build take turns.
file(LOCK "${BUILD_DIR}/install_manifest.lock" GUARD PROCESS TIMEOUT 600)
run(0 out "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
file(LOCK "${BUILD_DIR}/install_manifest.lock" RELEASE)
foreach(file
        bin/quorva-fontgen
        bin/quorva-fontgen-cli
        share/applications/quorva-fontgen.desktop
        share/icons/hicolor/128x128/apps/quorva-fontgen.png
        share/man/man1/quorva-fontgen-cli.1.gz
        share/man/man1/quorva-fontgen.1.gz
        share/doc/quorva-fontgen/copyright
        share/doc/quorva-fontgen/changelog.Debian.gz
        lib/cmake/QuorvaFontgen/QuorvaFontgenConfig.cmake
        lib/cmake/QuorvaFontgen/QuorvaFontgenConfigVersion.cmake)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "cmake --install did not put ${file} into the prefix:\n${out}")
    endif()
endforeach()

# The copyright file carries the project's licence, LICENSE, whole.
file(READ "${prefix}/share/doc/quorva-fontgen/copyright" copyright)
file(READ "${SOURCE_DIR}/LICENSE" licence)
string(STRIP "${licence}" licence)
string(FIND "${copyright}" "${licence}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the copyright file lacks the text of LICENSE:\n${copyright}")
endif()

file(READ "${prefix}/share/applications/quorva-fontgen.desktop" desktop)
foreach(line "Name=Quorva Font Generator" "Name[zh_CN]=Quorva字体生成器" "Exec=quorva-fontgen"
        "Icon=quorva-fontgen" "Categories=Development;")
    string(FIND "${desktop}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the menu entry lacks the line \"${line}\":\n${desktop}")
    endif()
endforeach()

# The compressed man pages and the changelog carry the program's version.
run(0 version "${prefix}/bin/quorva-fontgen-cli" --version)
if(NOT version MATCHES "^quorva-fontgen-cli ([0-9][0-9.]*)\n$")
    message(FATAL_ERROR "unexpected --version: ${version}")
endif()
set(version "${CMAKE_MATCH_1}")
string(REPLACE "." "\\." version_pattern "${version}")
foreach(file man/man1/quorva-fontgen-cli.1 man/man1/quorva-fontgen.1
        doc/quorva-fontgen/changelog.Debian)
    run(0 text gzip -dc "${prefix}/share/${file}.gz")
    if(NOT text MATCHES "\n\\.TH [^\n]* ${version_pattern}\" \"User Commands\"\n"
            AND NOT text MATCHES "^quorva-fontgen \\(${version_pattern}-[0-9]+\\) ")
        message(FATAL_ERROR "${file} does not carry the version ${version}:\n${text}")
    endif()
    if(file MATCHES "quorva-fontgen-cli")
        set(manpage "${text}")
    endif()
endforeach()

# The man page follows --help: every option the installed program names has an entry.
run(0 help "${prefix}/bin/quorva-fontgen-cli" --help)
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
list(REMOVE_DUPLICATES options)
foreach(option IN LISTS options)
    string(REPLACE "-" "\\-" escaped "${option}")
    string(FIND "${manpage}" "\\fB${escaped}\\fR" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the man page has no entry for ${option}:\n${manpage}")
    endif()
endforeach()

# --- The example, built against the installed package ---
file(COPY "${SOURCE_DIR}/examples/cmake-firmware/" DESTINATION "${example}")
run(0 out "${CMAKE_COMMAND}" -S "${example}" -B "${example_build}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DQUORVA_INCLUDE_DIR=${SOURCE_DIR}/tests/data/roundtrip")
file(STRINGS "${example_build}/CMakeCache.txt" found REGEX "^QuorvaFontgen_DIR:")
if(NOT found STREQUAL "QuorvaFontgen_DIR:PATH=${prefix}/lib/cmake/QuorvaFontgen")
    message(FATAL_ERROR "find_package(QuorvaFontgen) found ${found}, not the test's prefix")
endif()
build_example(TRUE "first build")

# The default string, drawn through the font's operations: a header line, then one line of
# `width` pixels per pixel row of the font, with ink in it.
run(0 out "${example_build}/firmware")
string(REPLACE "\n" ";" lines "${out}")
list(POP_FRONT lines header)
if(NOT header MATCHES "^uiFont, ([0-9]+) px high: \"Hello, 世界\" is ([0-9]+) px wide$")
    message(FATAL_ERROR "unexpected first line from the example:\n${out}")
endif()
set(height ${CMAKE_MATCH_1})
set(width ${CMAKE_MATCH_2})
list(FILTER lines EXCLUDE REGEX "^$")
list(LENGTH lines rows)
if(NOT rows EQUAL height OR width LESS 40)
    message(FATAL_ERROR "the picture should be ${height} rows of a wide string:\n${out}")
endif()
foreach(line IN LISTS lines)
    string(LENGTH "${line}" length)
    math(EXPR length "${length} - 2")
    if(NOT line MATCHES "^\\|[.:+*#]*\\|$" OR NOT length EQUAL width)
        message(FATAL_ERROR "a picture row is not ${width} pixels wide:\n${out}")
    endif()
endforeach()
if(NOT out MATCHES "#")
    message(FATAL_ERROR "the picture has no ink:\n${out}")
endif()
run(1 out "${example_build}/firmware" "你好")
if(NOT out MATCHES "uiFont lacks U\\+4F60\nuiFont lacks U\\+597D\n")
    message(FATAL_ERROR "characters outside chars.txt should be missing:\n${out}")
endif()

# The font is made again when one of its inputs changes, and only then.
build_example(FALSE "a build without a change")
touch_later("${example}/chars.txt")
build_example(TRUE "a build after chars.txt was touched")
build_example(FALSE "the build after that")
touch_later("${example}/main.c")
build_example(TRUE "a build after main.c, whose strings the font holds, was touched")
build_example(FALSE "the build after that")
file(APPEND "${example}/chars.txt" "你好\n")
build_example(TRUE "a build after characters were added to chars.txt")
run(0 out "${example_build}/firmware" "你好")
if(NOT out MATCHES "^uiFont, [0-9]+ px high: \"你好\" is [1-9][0-9]* px wide\n")
    message(FATAL_ERROR "the added characters should be drawn:\n${out}")
endif()

# A string of main.c in a script that the font lacks fails the build, naming each character and
# the line of main.c where it first appears; nothing is written.
file(READ "${example}/main.c" main)
string(REPLACE "argv[1] : \"Hello, 世界\"" "argv[1] : \"Hello, 世界 สวัสดี\"" main "${main}")
file(WRITE "${example}/main.c" "${main}")
line_of("${example}/main.c" "สวัสดี" thai_line)
file(TIMESTAMP "${example_build}/fonts/uiFont.c" before)
run(nonzero out "${CMAKE_COMMAND}" --build "${example_build}")
expect_in("${out}" "error: the font \"WenQuanYi Micro Hei\" lacks 5 characters"
    "a character the font cannot draw")
expect_in("${out}" "ส U+0E2A, ว U+0E27, ั U+0E31, ด U+0E14, ี U+0E35"
    "the characters the font cannot draw")
expect_in("${out}" "${example}/main.c:${thai_line}: note: ส U+0E2A, ว U+0E27, ั U+0E31, ด U+0E14, ี U+0E35 first appear here"
    "the place of the characters the font cannot draw")
file(TIMESTAMP "${example_build}/fonts/uiFont.c" after)
if(NOT before STREQUAL after)
    message(FATAL_ERROR "a failed conversion rewrote uiFont.c")
endif()

# With ALLOW_MISSING the same builds, with the warning and the place.
file(READ "${example}/CMakeLists.txt" lists)
string(REPLACE "    BPP 1)" "    BPP 1\n    ALLOW_MISSING)" lists "${lists}")
file(WRITE "${example}/CMakeLists.txt" "${lists}")
build_example(TRUE "a build with ALLOW_MISSING")
expect_in("${build_output}" "warning: the font \"WenQuanYi Micro Hei\" lacks 5 characters"
    "ALLOW_MISSING")
expect_in("${build_output}" "${example}/main.c:${thai_line}: note: ส U+0E2A" "ALLOW_MISSING")

# --- CHARS_FROM folders, CONFIG of the external type, refused names ---
set(fonts "${WORK_DIR}/fonts")
set(fonts_build "${WORK_DIR}/fonts-build")
set(strings "${fonts}/strings[1]")
file(WRITE "${fonts}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.20)
project(fonts LANGUAGES C)
find_package(QuorvaFontgen REQUIRED)
add_library(fonts STATIC)
target_include_directories(fonts PRIVATE "${QUORVA_INCLUDE_DIR}")
quorva_add_font(fonts NAME listFont CHARS_FROM "strings[1]" FAMILY "WenQuanYi Micro Hei"
    POINT_SIZE 9)
# The settings file chooses the external type; TYPE is not given.
quorva_add_font(fonts NAME flashFont CONFIG flash.ini TEXT_FILE chars.txt
    FAMILY "WenQuanYi Micro Hei" POINT_SIZE 9)
message(STATUS "flashFont_BIN=${flashFont_BIN}")
# The compressed types by their keywords; the external one declares its image.
quorva_add_font(fonts NAME packedFont TYPE compressed TEXT_FILE packed.txt
    FAMILY "WenQuanYi Micro Hei" POINT_SIZE 9 BPP 4)
quorva_add_font(fonts NAME packedFlash TYPE external-compressed CONFIG packed.ini
    TEXT_FILE packed.txt FAMILY "WenQuanYi Micro Hei" POINT_SIZE 9)
message(STATUS "packedFlash_BIN=${packedFlash_BIN}")
if(DEFINED BAD_NAME AND NOT BAD_NAME STREQUAL "")
    quorva_add_font(fonts NAME badFont TEXT_FILE "${BAD_NAME}")
endif()
]=])
file(WRITE "${strings}/ui.c" "const char *const title = \"设置\";\n")
file(WRITE "${strings}/sub/menu.txt" "菜单\n")
file(WRITE "${fonts}/chars.txt" "外部\n")
file(WRITE "${fonts}/packed.txt" "压缩字体\n")
file(WRITE "${fonts}/packed.ini" "{\"FunText\": \"memcpy(g_font_buf,pFontAddr+offset,size);\"}\n")
file(WRITE "${fonts}/flash.ini" "{\"Type\": 2, \"FunText\": \"memcpy(g_font_buf,pFontAddr+offset,size);\"}\n")
set(all_fonts listFont flashFont packedFont packedFlash)
run(0 out "${CMAKE_COMMAND}" -S "${fonts}" -B "${fonts_build}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DQUORVA_INCLUDE_DIR=${SOURCE_DIR}/tests/data/roundtrip")
expect_in("${out}" "flashFont_BIN=${fonts_build}/fonts/flashFont.bin" "CONFIG of the external type")
expect_in("${out}" "packedFlash_BIN=${fonts_build}/fonts/packedFlash.bin" "TYPE external-compressed")
build_fonts("${fonts_build}" "${all_fonts}" "${all_fonts}" "the first build")
if(NOT EXISTS "${fonts_build}/fonts/flashFont.bin")
    message(FATAL_ERROR "CONFIG of the external type: flashFont.bin was not written")
endif()
if(NOT EXISTS "${fonts_build}/fonts/packedFlash.bin")
    message(FATAL_ERROR "TYPE external-compressed: packedFlash.bin was not written")
endif()
file(READ "${fonts_build}/fonts/packedFont.c" packed)
expect_in("${packed}" "//字体类型：压缩内部字体" "TYPE compressed")
build_fonts("${fonts_build}" "" "${all_fonts}" "a build without a change")
touch_later("${strings}/ui.c")
build_fonts("${fonts_build}" listFont "${all_fonts}" "a file of a CHARS_FROM folder was touched")
touch_later("${strings}/sub/menu.txt")
build_fonts("${fonts_build}" listFont "${all_fonts}" "a file in a subfolder was touched")
wait_next_second()
file(WRITE "${strings}/sub/new.po" "msgstr \"新\"\n")
build_fonts("${fonts_build}" listFont "${all_fonts}" "a file was added to a CHARS_FROM folder")
build_fonts("${fonts_build}" "" "${all_fonts}" "the build after that")
wait_next_second()
file(REMOVE "${strings}/sub/new.po")
build_fonts("${fonts_build}" listFont "${all_fonts}" "a file was removed from a CHARS_FROM folder")
file(REMOVE "${fonts_build}/fonts/flashFont.bin")
build_fonts("${fonts_build}" flashFont "${all_fonts}" "the flash image was removed")
touch_later("${fonts}/chars.txt")
build_fonts("${fonts_build}" flashFont "${all_fonts}" "the external font's character file was touched")

# A file that a build rule cannot name, found in a CHARS_FROM folder, fails the build naming it.
file(WRITE "${strings}/notes:old.txt" "旧\n")
run(nonzero out "${CMAKE_COMMAND}" --build "${fonts_build}")
expect_in("${out}" "notes:old.txt\" cannot be named in a dependency file" "a name with ':'")
file(REMOVE "${strings}/notes:old.txt")
build_fonts("${fonts_build}" listFont "${all_fonts}" "the build after the name was removed")

# Names that CMake cannot pass are refused when the build is configured, naming the file.
foreach(name "a;b.txt" "a:b.txt" "a|b.txt")
    file(WRITE "${fonts}/${name}" "x\n")
    # Not through run(): its arguments are a list, which would split the name at ";".
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DBAD_NAME=${name}" "${fonts_build}"
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    if(status EQUAL 0)
        message(FATAL_ERROR "TEXT_FILE \"${name}\" was accepted:\n${out}")
    endif()
    expect_in("${out}" "quorva_add_font: TEXT_FILE \"${name}\" holds a character"
        "TEXT_FILE \"${name}\"")
    file(REMOVE "${fonts}/${name}")
endforeach()
run(0 out "${CMAKE_COMMAND}" "-DBAD_NAME=" "${fonts_build}")

# --- Extra source fonts: FONT_SOURCES with a font file of the project's own ---
# The icons come from a copy of the icon font in the project; the icons' header is written beside
# the font, found through the include folder the function adds, and a change of the font file
# makes the font again.
set(icons "${WORK_DIR}/icons")
set(icons_build "${WORK_DIR}/icons-build")
file(MAKE_DIRECTORY "${icons}/fonts")
file(COPY "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
    DESTINATION "${icons}/fonts")
file(WRITE "${icons}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.16)
project(icons LANGUAGES C)
find_package(QuorvaFontgen REQUIRED)
add_executable(icons main.c)
target_include_directories(icons PRIVATE "${QUORVA_INCLUDE_DIR}")
set_target_properties(icons PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
quorva_add_font(icons NAME iconFont
    FAMILY "WenQuanYi Micro Hei"
    FONT_SOURCES "family=DejaVu Sans,chars=U+0020-U+007E,rule=override"
                 "file=fonts/fontawesome-webfont.ttf,size=10,offset=1,chars=U+F015 U+F240"
    OPTIONS --text "图标")
if(NOT iconFont_SYMBOLS_HEADER STREQUAL "${CMAKE_CURRENT_BINARY_DIR}/fonts/iconFont_symbols.h")
    message(FATAL_ERROR "iconFont_SYMBOLS_HEADER is ${iconFont_SYMBOLS_HEADER}")
endif()
]=])
file(WRITE "${icons}/main.c" [=[
#include "Quorva.h"
#include "iconFont_symbols.h"
#include "stubs.h"
#include <stdio.h>
/* The library's two calls the font's glue makes are the tests' stubs; nothing is drawn here. */
static BOOL stub_bitmap(int x, int y, const BITMAP *bm)
{
    (void)x;
    (void)y;
    (void)bm;
    return TRUE;
}
int main(void)
{
    const unsigned char *home = (const unsigned char *)iconFont_SYM_HOME;
    printf("%02X%02X%02X\n", home[0], home[1], home[2]);
    return 0;
}
]=])
run(0 out "${CMAKE_COMMAND}" -S "${icons}" -B "${icons_build}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DQUORVA_INCLUDE_DIR=${SOURCE_DIR}/tests/data/roundtrip")
function(build_icons expect_generation why)
    run(0 out "${CMAKE_COMMAND}" --build "${icons_build}")
    string(FIND "${out}" "Generating font iconFont" at)
    if(expect_generation AND at EQUAL -1)
        message(FATAL_ERROR "${why}: the font was not made again:\n${out}")
    elseif(NOT expect_generation AND NOT at EQUAL -1)
        message(FATAL_ERROR "${why}: the font was made again:\n${out}")
    endif()
endfunction()
build_icons(TRUE "first build of the icons")
run(0 out "${icons_build}/icons")
if(NOT out STREQUAL "EF8095\n")
    message(FATAL_ERROR "iconFont_SYM_HOME should be U+F015 in UTF-8:\n${out}")
endif()
file(READ "${icons_build}/fonts/iconFont.c" font_text)
foreach(line " * 1: DejaVu Sans, Book, 12pt, offset 0, override: 95 characters"
        " * 2: fontawesome-webfont.ttf, Regular, 10pt, offset 1, fill: 2 characters")
    string(FIND "${font_text}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the font's header lacks \"${line}\"")
    endif()
endforeach()
build_icons(FALSE "a build of the icons without a change")
file(TOUCH "${icons}/fonts/fontawesome-webfont.ttf")
build_icons(TRUE "a build after the icon font file was touched")
