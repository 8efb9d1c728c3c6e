# gzip -9n IN > OUT: highest compression, no name or time in the header (Debian's way).
execute_process(COMMAND gzip -9 -n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip ${IN} failed")
endif()
