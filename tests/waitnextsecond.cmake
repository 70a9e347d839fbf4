# wait_next_second(): returns once the clock of the files is a second later than any file made
# so far, so that a build tool that compares times by the second sees the file written next as
# newer: it waits for the next second of a file of its own in WORK_DIR, not a whole second.
function(wait_next_second)
    string(TIMESTAMP start "%s" UTC)
    while(TRUE)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.05)
        file(TOUCH "${WORK_DIR}/clock")
        file(TIMESTAMP "${WORK_DIR}/clock" now "%s" UTC)
        if(now GREATER start)
            break()
        endif()
    endwhile()
endfunction()
