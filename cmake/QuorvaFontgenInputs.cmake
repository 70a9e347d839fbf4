# The step that runs before a font's target where the build tool reads no dependency file of its
# own (the Makefile generators): touches STAMP, on which the font's build rule depends, when a file
# or folder that the converter's dependency file names is newer than the font or gone, so the
# font is made again then and only then. Run as a script:
#   cmake -DDEPFILE=<name>.d -DSTAMP=<name>.inputs -DOUTPUT=<name>.c -P QuorvaFontgenInputs.cmake
#
# (CMake's Makefile generators do take DEPFILE since 3.20, but up to 3.25 at least they keep
# every file a dependency file ever named: one removed from a CHARS_FROM folder would make the
# font again at every build.)
cmake_minimum_required(VERSION 3.16)

foreach(variable DEPFILE STAMP OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "QuorvaFontgenInputs.cmake needs -D${variable}=...")
    endif()
endforeach()

if(NOT EXISTS "${STAMP}")
    file(TOUCH "${STAMP}")
    return()
endif()
# Before the first conversion the font is missing and is made anyway.
if(NOT EXISTS "${DEPFILE}" OR NOT EXISTS "${OUTPUT}")
    return()
endif()

# The converter writes the targets on the first line, then one input a line, each line but the
# last ending in " \", with a space written "\ ", '#' "\#" and '$' "$$". The text is taken apart
# with string operations, not as a list: a name may hold brackets.
file(READ "${DEPFILE}" rule)
string(FIND "${rule}" "\n" end)
while(NOT end EQUAL -1)
    math(EXPR start "${end} + 1")
    string(SUBSTRING "${rule}" ${start} -1 rule)
    string(FIND "${rule}" "\n" end)
    string(SUBSTRING "${rule}" 0 ${end} line)
    string(REGEX REPLACE "^ +" "" line "${line}")
    string(REGEX REPLACE " \\\\$" "" line "${line}")
    if(line STREQUAL "")
        continue()
    endif()
    string(REPLACE "\\ " " " line "${line}")
    string(REPLACE "\\#" "#" line "${line}")
    string(REPLACE "$$" "$" line "${line}")
    # IS_NEWER_THAN also holds for equal times and for a file that is gone.
    if("${line}" IS_NEWER_THAN "${OUTPUT}")
        file(TOUCH "${STAMP}")
        return()
    endif()
endwhile()
