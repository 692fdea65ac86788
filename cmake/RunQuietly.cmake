# SPDX-License-Identifier: GPL-3.0-or-later
# Runs COMMAND (its words separated by "|") and fails unless it succeeds
# and prints nothing but what ALLOWED_OUTPUT (a regular expression, matched
# against the output without its surrounding white space) allows.
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(STRIP "${out}${err}" output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}:\n${output}")
endif()
if(NOT output STREQUAL "" AND (NOT DEFINED ALLOWED_OUTPUT OR NOT output MATCHES "${ALLOWED_OUTPUT}"))
    message(FATAL_ERROR "unexpected output:\n${output}")
endif()
