# quorva_add_font's TYPE against the converter's own list of types: a project that imports the
# built converter as QuorvaFontgen::cli, as the installed package does, is configured with each
# type "--type help" names (accepted) and with one it does not name (refused, the message listing
# the types). FONT_SOURCES values that CMake would split or join as a list are refused when the
# project is configured, the message quoting the value as written. Run by ctest: cmake -DCLI=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P <this>
cmake_minimum_required(VERSION 3.16)

foreach(variable CLI SOURCE_DIR WORK_DIR GENERATOR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "cmake_font_types.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/project")
file(WRITE "${WORK_DIR}/project/chars.txt" "中文\n")
file(WRITE "${WORK_DIR}/project/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.16)
project(font_types NONE)
add_executable(QuorvaFontgen::cli IMPORTED)
set_target_properties(QuorvaFontgen::cli PROPERTIES IMPORTED_LOCATION \"${CLI}\")
include(\"${SOURCE_DIR}/cmake/QuorvaFontgenFunctions.cmake\")
add_custom_target(firmware)
quorva_add_font(firmware NAME uiFont TEXT_FILE chars.txt TYPE \${FONT_TYPE})
")

execute_process(COMMAND "${CLI}" --type help OUTPUT_VARIABLE help RESULT_VARIABLE status)
string(REGEX MATCHALL "(^|\n)[a-z][a-z0-9-]* " keywords "${help}")
if(NOT status EQUAL 0 OR NOT keywords)
    message(FATAL_ERROR "${CLI} --type help gave no types (${status}):\n${help}")
endif()

function(configure type expected output)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/project" -B "${WORK_DIR}/build-${type}"
            -G "${GENERATOR}" "-DFONT_TYPE=${type}"
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    if(expected AND NOT status EQUAL 0)
        message(FATAL_ERROR "TYPE ${type} was refused:\n${out}")
    elseif(NOT expected AND status EQUAL 0)
        message(FATAL_ERROR "TYPE ${type} was accepted:\n${out}")
    endif()
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(listed "")
foreach(keyword IN LISTS keywords)
    string(STRIP "${keyword}" keyword)
    configure("${keyword}" TRUE out)
    list(APPEND listed "${keyword}")
endforeach()
list(JOIN listed ", " listed)
configure(flash FALSE out)
string(REGEX REPLACE "[ \n]+" " " out "${out}")
if(NOT out MATCHES "TYPE \"flash\" is not one of the converter's types: ${listed}")
    message(FATAL_ERROR "the refusal should name the converter's types (${listed}):\n${out}")
endif()

# FONT_SOURCES: a value holding a ";" or a "[" without its "]" is refused as the user wrote it; one
# with paired brackets is taken.
file(MAKE_DIRECTORY "${WORK_DIR}/sources/icons")
file(WRITE "${WORK_DIR}/sources/chars.txt" "AB\n")
file(WRITE "${WORK_DIR}/sources/main.c" "int main(void) { return 0; }\n")
file(WRITE "${WORK_DIR}/sources/icons/src[1].ttf" "")
file(WRITE "${WORK_DIR}/sources/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.16)
project(font_sources C)
add_executable(QuorvaFontgen::cli IMPORTED)
set_target_properties(QuorvaFontgen::cli PROPERTIES IMPORTED_LOCATION \"${CLI}\")
include(\"${SOURCE_DIR}/cmake/QuorvaFontgenFunctions.cmake\")
add_library(firmware STATIC main.c)
quorva_add_font(firmware NAME uiFont TEXT_FILE chars.txt
    FONT_SOURCES \"family=DejaVu Sans,chars=U+0041\" \"\${FONT_SOURCE}\" ALLOW_MISSING)
")
set(run 0)
function(configure_sources source accepted)
    math(EXPR run "${run} + 1")
    set(run ${run} PARENT_SCOPE)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/sources"
            -B "${WORK_DIR}/build-sources-${run}" -G "${GENERATOR}" "-DFONT_SOURCE=${source}"
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    string(REGEX REPLACE "[ \n]+" " " flat "${out}")
    if(accepted AND NOT status EQUAL 0)
        message(FATAL_ERROR "FONT_SOURCES \"${source}\" was refused:\n${out}")
    elseif(NOT accepted AND status EQUAL 0)
        message(FATAL_ERROR "FONT_SOURCES \"${source}\" was accepted:\n${out}")
    elseif(NOT accepted)
        string(FIND "${flat}" "FONT_SOURCES \"${source}\" holds a ';' or a '['" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the refusal should quote \"${source}\" as written:\n${out}")
        endif()
    endif()
endfunction()
configure_sources("file=icons/a;b.ttf" FALSE)
configure_sources("family=DejaVu;Sans" FALSE)
configure_sources("file=icons/a[b.ttf" FALSE)
configure_sources("chars=U+0041,file=icons/a[b.ttf" FALSE)
configure_sources("file=icons/src[1].ttf,chars=U+F000" TRUE)
