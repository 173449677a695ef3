cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/log_end.cmake)
# Runs one suite's cases in one process, its output (both streams) in LOG; each case's own test
# (suite_case.cmake) then reads its result there. This test fails only for what no case can
# report: a process that ended badly after or outside its cases (a sanitizer's report at exit,
# say), or one that never started.
#
# In: EXE, FILTER, LOG.

file(REMOVE "${LOG}")
execute_process(COMMAND "${EXE}" "--gtest_filter=${FILTER}"
  OUTPUT_FILE "${LOG}" ERROR_FILE "${LOG}" RESULT_VARIABLE rc TIMEOUT 1400)
if(rc STREQUAL "0")
  return()
endif()

set(text "")
if(EXISTS "${LOG}")
  file(READ "${LOG}" text)
endif()
# A failed case, or a case that began and never ended, is told by that case's own test.
string(REGEX MATCHALL "\n\\[ RUN      \\] [^\n]*" started "\n${text}")
string(REGEX MATCHALL "\n\\[ +(OK|FAILED|SKIPPED) +\\] [^\n]* \\([0-9]+ ms\\)" ended "\n${text}")
list(LENGTH started started_count)
list(LENGTH ended ended_count)
string(FIND "${text}" "[  FAILED  ] " failed_at)
if(started_count GREATER ended_count OR NOT failed_at EQUAL -1)
  return()
endif()

fail_with_log_end("${text}" 20000
  "${EXE} --gtest_filter=${FILTER} ended with ${rc} although every case it ran passed (above: the end of ${LOG})")
