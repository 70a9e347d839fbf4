# Installs the built programs into a fresh prefix, checks what a desktop expects there, then builds
# examples/cmake-firmware against that prefix with find_package(QuorvaFontgen) and checks what the
# example draws and that its font is made again exactly when its character file changes.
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

# Runs a command; fails the test unless it exits with `expected`. Its standard output (and error)
# ends up in `output`.
function(run expected output)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    if(NOT status STREQUAL "${expected}")
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\nexited with ${status}, not ${expected}:\n${out}")
    endif()
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

function(build_example expect_generation why)
    run(0 out "${CMAKE_COMMAND}" --build "${example_build}")
    string(FIND "${out}" "Generating font uiFont" at)
    if(expect_generation AND at EQUAL -1)
        message(FATAL_ERROR "${why}: the font was not made again:\n${out}")
    elseif(NOT expect_generation AND NOT at EQUAL -1)
        message(FATAL_ERROR "${why}: the font was made again:\n${out}")
    endif()
endfunction()

# --- Installation ---
run(0 out "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(file
        bin/quorva-fontgen
        bin/quorva-fontgen-cli
        share/applications/quorva-fontgen.desktop
        share/icons/hicolor/128x128/apps/quorva-fontgen.png
        share/man/man1/quorva-fontgen-cli.1
        share/man/man1/quorva-fontgen.1
        lib/cmake/QuorvaFontgen/QuorvaFontgenConfig.cmake
        lib/cmake/QuorvaFontgen/QuorvaFontgenConfigVersion.cmake)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "cmake --install did not put ${file} into the prefix:\n${out}")
    endif()
endforeach()

file(READ "${prefix}/share/applications/quorva-fontgen.desktop" desktop)
foreach(line "Name=Quorva Font Generator" "Name[zh_CN]=Quorva字体生成器" "Exec=quorva-fontgen"
        "Icon=quorva-fontgen" "Categories=Development;")
    string(FIND "${desktop}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the menu entry lacks the line \"${line}\":\n${desktop}")
    endif()
endforeach()

# The man page follows --help: every option the installed program names has an entry.
run(0 help "${prefix}/bin/quorva-fontgen-cli" --help)
file(READ "${prefix}/share/man/man1/quorva-fontgen-cli.1" manpage)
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

# The font is made again when its character file changes, and only then.
build_example(FALSE "a build without a change")
file(TOUCH "${example}/chars.txt")
build_example(TRUE "a build after chars.txt was touched")
build_example(FALSE "the build after that")
file(APPEND "${example}/chars.txt" "你好\n")
build_example(TRUE "a build after characters were added to chars.txt")
run(0 out "${example_build}/firmware" "你好")
if(NOT out MATCHES "^uiFont, [0-9]+ px high: \"你好\" is [1-9][0-9]* px wide\n")
    message(FATAL_ERROR "the added characters should be drawn:\n${out}")
endif()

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
#include <stdio.h>
/* The library's two calls the font's glue makes; nothing is drawn here. */
HFONT CreateFont(const FONT_OPS *ops, const void *pdata)
{
    (void)ops;
    (void)pdata;
    return NULL;
}
BOOL DrawBitmap(HDC hdc, int x, int y, const BITMAP *bm, const void *reserved)
{
    (void)hdc;
    (void)x;
    (void)y;
    (void)bm;
    (void)reserved;
    return 0;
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
