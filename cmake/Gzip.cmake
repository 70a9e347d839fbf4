# Compresses one file as Debian wants its man pages and changelogs: gzip at its best, without the
# file's name and time in the header, so the same input gives the same bytes. Run as a script:
#   cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P Gzip.cmake
cmake_minimum_required(VERSION 3.16)

foreach(variable INPUT OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "Gzip.cmake needs -D${variable}=...")
    endif()
endforeach()
find_program(GZIP gzip)
if(NOT GZIP)
    message(FATAL_ERROR "gzip is needed to compress ${INPUT}")
endif()
execute_process(COMMAND "${GZIP}" -9 -n -c "${INPUT}"
    OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "gzip ${INPUT} failed (${status}): ${errors}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
