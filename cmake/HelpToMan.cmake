# Writes a program's man page from its --help and --version, so the page lists every option the
# program has. Run as a script:
#   cmake -DPROGRAM=<program> -DOUTPUT=<page.1> [-DSUMMARY=<one line>] -P HelpToMan.cmake
#
# The help text is read in this shape: "Usage: NAME ARGUMENTS", a description up to the first
# blank line, then items ("  --name VALUE   what it does", continued on lines indented further) and
# perhaps more paragraphs: a line at the left margin starts one, and one ending in ":" is a heading.
# An item's line indented further than its text (an example command) is kept as it is, unfilled,
# so that a path or a quoted value in it is never broken.
cmake_minimum_required(VERSION 3.16)

foreach(variable PROGRAM OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "HelpToMan.cmake needs -D${variable}=...")
    endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help
    OUTPUT_VARIABLE help ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${status}): ${errors}")
endif()
execute_process(COMMAND "${PROGRAM}" --version
    OUTPUT_VARIABLE version ERROR_VARIABLE errors RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --version failed (${status}): ${errors}")
endif()

# CMake lists are split at ";" outside square brackets: keep both out of the way while the text
# is handled line by line.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
string(REPLACE ";" "${semicolon}" help "${help}")
string(REPLACE "[" "${open_bracket}" help "${help}")
string(REPLACE "]" "${close_bracket}" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# Text for roff: backslashes and hyphens escaped, no control character at the start of a line.
function(roff_text text out)
    string(STRIP "${text}" text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    if(text MATCHES "^[.']")
        set(text "\\&${text}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An item's tag: option names in bold, their values in italics; a tag that names no option is bold.
function(roff_tag tag out)
    string(REPLACE " " ";" words "${tag}")
    set(result "")
    foreach(word IN LISTS words)
        set(comma "")
        if(word MATCHES "^(.*),$")
            set(word "${CMAKE_MATCH_1}")
            set(comma ",")
        endif()
        roff_text("${word}" word)
        if(word MATCHES "^\\\\-" OR NOT tag MATCHES "^-")
            string(APPEND result " \\fB${word}\\fR${comma}")
        else()
            string(APPEND result " \\fI${word}\\fR${comma}")
        endif()
    endforeach()
    string(STRIP "${result}" result)
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

list(POP_FRONT lines usage)
if(NOT usage MATCHES "^Usage: ([^ ]+) *(.*)$")
    message(FATAL_ERROR "${PROGRAM} --help does not start with \"Usage: NAME\"")
endif()
set(name "${CMAKE_MATCH_1}")
roff_text("${CMAKE_MATCH_2}" arguments)
roff_text("${name}" name_text)
string(TOUPPER "${name_text}" title)
roff_text("${version}" version_text)
if(NOT DEFINED SUMMARY)
    set(SUMMARY "manual page for ${version}")
endif()
roff_text("${SUMMARY}" summary)

set(page ".\\\" Made from the output of ${name} --help by HelpToMan.cmake; do not edit.
.TH ${title} 1 \"\" \"${version_text}\" \"User Commands\"
.SH NAME
${name_text} \\- ${summary}
.SH SYNOPSIS
.B ${name_text}
${arguments}
.SH DESCRIPTION
")

set(part description) # description, then items, then after a blank line anything else
set(state none) # none, item or paragraph: what a further line of text continues
set(text_column 0) # where the current item's text starts
set(verbatim FALSE) # within .nf lines
foreach(line IN LISTS lines)
    # A line indented further than its item's text: kept as a line, unfilled.
    set(deeper FALSE)
    if(state STREQUAL "item" AND text_column GREATER 0)
        set(indent "")
        if(line MATCHES "^( +)")
            set(indent "${CMAKE_MATCH_1}")
        endif()
        string(LENGTH "${indent}" indent)
        string(LENGTH "${line}" length)
        if(indent GREATER text_column AND indent LESS length)
            set(deeper TRUE)
        endif()
    endif()
    if(verbatim AND NOT deeper)
        string(APPEND page ".fi\n")
        set(verbatim FALSE)
    endif()
    if(deeper)
        if(NOT verbatim)
            string(APPEND page ".nf\n")
            set(verbatim TRUE)
        endif()
        string(SUBSTRING "${line}" ${text_column} -1 kept)
        set(lead "")
        if(kept MATCHES "^( +)")
            set(lead "${CMAKE_MATCH_1}")
        endif()
        roff_text("${kept}" text)
        string(APPEND page "${lead}${text}\n")
    elseif(line MATCHES "^ *$")
        if(part STREQUAL "description")
            set(part items)
            string(APPEND page ".SH OPTIONS\n")
        endif()
        set(state none)
    elseif(part STREQUAL "description")
        roff_text("${line}" text)
        string(APPEND page "${text}\n")
    elseif(line MATCHES "^ "
            AND line MATCHES "^ ? ? ? ?([^ ]+( [^ ]+)*)(   *(.*))?$")
        roff_tag("${CMAKE_MATCH_1}" tag)
        set(text_column 0)
        if(NOT CMAKE_MATCH_4 STREQUAL "")
            string(LENGTH "${line}" length)
            string(LENGTH "${CMAKE_MATCH_4}" text_length)
            math(EXPR text_column "${length} - ${text_length}")
        endif()
        roff_text("${CMAKE_MATCH_4}" text)
        string(APPEND page ".TP\n${tag}\n")
        if(NOT text STREQUAL "")
            string(APPEND page "${text}\n")
        endif()
        set(state item)
    elseif(line MATCHES "^[^ ].*:$")
        string(REGEX REPLACE ":$" "" heading "${line}")
        roff_text("${heading}" heading)
        string(APPEND page ".SS \"${heading}\"\n")
        set(state none)
    else()
        # Indented further: the item or paragraph goes on; at the left margin: a new paragraph.
        roff_text("${line}" text)
        if(state STREQUAL "none" OR (state STREQUAL "item" AND line MATCHES "^[^ ]"))
            string(APPEND page ".PP\n")
            set(state paragraph)
        endif()
        string(APPEND page "${text}\n")
    endif()
endforeach()
if(verbatim)
    string(APPEND page ".fi\n")
endif()

string(APPEND page ".SH CMAKE
A firmware project regenerates its fonts at build time with the CMake module installed beside
this program:
.PP
.nf
.RS
find_package(QuorvaFontgen REQUIRED)
quorva_add_font(firmware NAME uiFont TEXT_FILE chars.txt
                FAMILY \"WenQuanYi Micro Hei\" POINT_SIZE 12 BPP 4)
.RE
.fi
.PP
The font is made again whenever one of its input files changes, and its .c file is compiled into
the target.
.SH SEE ALSO
.BR quorva-fontgen (1)
")

string(REPLACE "${semicolon}" ";" page "${page}")
string(REPLACE "${open_bracket}" "[" page "${page}")
string(REPLACE "${close_bracket}" "]" page "${page}")
file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
