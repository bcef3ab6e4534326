# Runs a generator on a broken source; passes only when the generator fails and its
# message matches EXPECT. ARGS separates the arguments with '|'.
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${TOOL} ${arguments}
                WORKING_DIRECTORY ${WORKDIR}
                RESULT_VARIABLE result
                ERROR_VARIABLE message
                OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "the broken source was accepted")
endif()
if(NOT message MATCHES "${EXPECT}")
  message(FATAL_ERROR "unexpected message: ${message}")
endif()
