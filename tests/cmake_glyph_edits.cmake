# quorva_add_font's GLYPH_EDITS: a project that imports the built converter as QuorvaFontgen::cli
# is built with an edits file; the font holds the edited cell, and after the file is edited the
# next build makes the font again with the new cell. Edits for another bpp fail the build (the
# font is converted with --strict). Run by ctest:
#   cmake -DCLI=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P <this>
cmake_minimum_required(VERSION 3.16)

foreach(variable CLI SOURCE_DIR WORK_DIR GENERATOR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "cmake_glyph_edits.cmake needs -D${variable}=...")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/waitnextsecond.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/project")
file(WRITE "${WORK_DIR}/project/chars.txt" "AB\n")
file(WRITE "${WORK_DIR}/project/main.c" "int main(void) { return 0; }\n")
file(WRITE "${WORK_DIR}/project/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.16)
project(glyph_edits C)
add_executable(QuorvaFontgen::cli IMPORTED)
set_target_properties(QuorvaFontgen::cli PROPERTIES IMPORTED_LOCATION \"${CLI}\")
include(\"${SOURCE_DIR}/cmake/QuorvaFontgenFunctions.cmake\")
add_library(firmware STATIC main.c)
target_include_directories(firmware PRIVATE \"${SOURCE_DIR}/tests/data/roundtrip\")
quorva_add_font(firmware NAME uiFont TEXT_FILE chars.txt FAMILY DejaVu Sans BPP 1
    GLYPH_EDITS edits.txt OPTIONS --height 12 --dpi 96)
")

# An edits file for a 12-row cell at bpp whose 'A' has every row as row.
function(write_edits bpp row)
    set(text "# uiFont\ncell 12 ${bpp}\nU+0041 3\n")
    foreach(k RANGE 1 12)
        string(APPEND text "${row}\n")
    endforeach()
    file(WRITE "${WORK_DIR}/project/edits.txt" "${text}")
endfunction()

function(build expected_status)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build"
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    if(expected_status EQUAL 0 AND NOT status EQUAL 0)
        message(FATAL_ERROR "the build failed:\n${out}")
    elseif(NOT expected_status EQUAL 0 AND status EQUAL 0)
        message(FATAL_ERROR "the build passed:\n${out}")
    endif()
    set(build_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_in_font text)
    file(READ "${WORK_DIR}/build/fonts/uiFont.c" font)
    string(FIND "${font}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the font lacks \"${text}\":\n${font}")
    endif()
endfunction()

write_edits(1 "@.@")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/project" -B "${WORK_DIR}/build"
        -G "${GENERATOR}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the project was not configured:\n${out}")
endif()
build(0)
expect_in_font("/* 字模编辑/Glyph edits: edits.txt: 1 glyph */")
expect_in_font("/* A (edited) */")
expect_in_font("0xa0,  //@.@")

# A second later (so the file is newer than the font on any file system), the edit changes.
wait_next_second()
write_edits(1 "@@@")
build(0)
expect_in_font("0xe0,  //@@@")

wait_next_second()
write_edits(2 "@@@")
build(1)
string(FIND "${build_output}" "1 glyph edit is for 12 px, 2 bpp; this conversion is 12 px, 1 bpp: not applied; nothing written (--strict)" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the failed build should name the edits not applied:\n${build_output}")
endif()
