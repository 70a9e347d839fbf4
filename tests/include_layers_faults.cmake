# cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<folder> -P include_layers_faults.cmake
#
# The include check (include_layers.cmake) on small trees laid out by the project's layers: one
# with an include between layers side by side, an include of a higher layer, a header included
# by its path, two headers of one name and a circle, each of which it must name; and one without,
# which it must pass.
cmake_minimum_required(VERSION 3.16)

function(lay_out tree)
    file(REMOVE_RECURSE ${tree})
    file(COPY ${SOURCE_DIR}/cmake/FontgenLayers.cmake DESTINATION ${tree}/cmake)
    set(files ${ARGN})
    while(files)
        list(POP_FRONT files path text)
        string(REPLACE "|" "\n" text "${text}")
        file(WRITE ${tree}/${path} "${text}\n")
    endwhile()
endfunction()

function(check tree result output)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
        -P ${CMAKE_CURRENT_LIST_DIR}/include_layers.cmake
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${result} ${status} PARENT_SCOPE)
    set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(faulty ${WORK_DIR}/faulty)
lay_out(${faulty}
    glyph/pixels.h "#pragma once|#include \"chars.h\""
    charsource/chars.h "#pragma once"
    output/chars.h "#pragma once"
    writers/writer.h "#pragma once|#include \"pass.h\""
    conversion/pass.h "#pragma once|#include \"model.h\"|#include <QString>"
    conversion/model.h "#pragma once|#include \"pass.h\""
    conversion/pass.cpp "#include \"pass.h\"|#include \"writers/writer.h\"|#include \"ui_form.h\"")
check(${faulty} status output)
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with faults:\n${output}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
foreach(expected
        "glyph/pixels.h (layer glyph) includes charsource/chars.h of layer charsource, which is not below it"
        "two headers are named chars.h: charsource/chars.h and output/chars.h"
        "conversion/pass.cpp includes \"writers/writer.h\": headers of the product are included by name alone (\"writer.h\")"
        "conversion/pass.cpp (layer conversion) includes writers/writer.h of layer writers, which is not below it"
        "files include each other in a circle: conversion/")
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not say \"${expected}\":\n${output}")
    endif()
endforeach()
if(NOT output MATCHES "circle: conversion/(pass|model)\\.h -> conversion/(pass|model)\\.h -> conversion/(pass|model)\\.h")
    message(FATAL_ERROR "the check named no circle of pass.h and model.h:\n${output}")
endif()
if(output MATCHES "ui_form|QString|writers/writer.h \\(layer")
    message(FATAL_ERROR "the check named a file that is no header of the product, or a right include:\n${output}")
endif()

set(sound ${WORK_DIR}/sound)
lay_out(${sound}
    glyph/pixels.h "#pragma once"
    conversion/pass.h "#pragma once|#include \"pixels.h\""
    conversion/pass.cpp "#include \"pass.h\"|#include \"pixels.h\""
    writers/writer.h "#pragma once|#include \"pass.h\""
    app/window.cpp "#include \"writer.h\"|#include \"pixels.h\"")
check(${sound} status output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the check refused a tree without faults:\n${output}")
endif()
