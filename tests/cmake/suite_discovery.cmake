cmake_minimum_required(VERSION 3.25)
# Runs after a test program is linked: asks it for its cases and writes the CTest file that runs
# each suite in one process and reports each case from that run. A suite's run passes whatever
# its cases did, so every case carries its program's label too: `ctest -L <program>` then
# reports a failing case instead of only the run that held it.
#
# In: TEST_EXECUTABLE, CTEST_FILE, LOG_DIR, OWN_PROCESS (cases, or whole suites as "Suite.*",
# that need a process of their own; separated by commas), SCRIPTS (this folder).

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" own_process "${OWN_PROCESS}")
# A parameter's description follows a '#' and may hold anything, semicolons included.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

function(bracket out text)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

set(script "# Written by suite_discovery.cmake from ${TEST_EXECUTABLE} --gtest_list_tests.\n")
set(exe "${TEST_EXECUTABLE}")
get_filename_component(program "${TEST_EXECUTABLE}" NAME)
set(env "QT_QPA_PLATFORM=offscreen;GTEST_COLOR=no")
set(suite "")
set(cases "")

macro(flush_suite)
  if(NOT suite STREQUAL "")
    set(shared "")
    set(excluded "")
    foreach(case IN LISTS cases)
      set(full "${suite}.${case}")
      if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
        bracket(name "${full}")
        string(APPEND script "add_test(${name} \"${exe}\" [==[--gtest_filter=${full}]==] --gtest_also_run_disabled_tests)\n"
          "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
      elseif("${full}" IN_LIST own_process OR "${suite}.*" IN_LIST own_process)
        bracket(name "${full}")
        list(APPEND excluded "${full}")
        string(APPEND script "add_test(${name} \"${exe}\" [==[--gtest_filter=${full}]==])\n"
          "set_tests_properties(${name} PROPERTIES ENVIRONMENT \"${env}\" SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] LABELS \"own-process;${program}\")\n")
      else()
        list(APPEND shared "${full}")
      endif()
    endforeach()
    if(shared)
      string(MAKE_C_IDENTIFIER "${suite}" log_name)
      set(log "${LOG_DIR}/${log_name}.log")
      set(filter "${suite}.*")
      if(excluded)
        list(JOIN excluded ":" negative)
        string(APPEND filter "-${negative}")
      endif()
      bracket(run_name "${suite}.*")
      string(APPEND script "add_test(${run_name} \"${CMAKE_COMMAND}\" \"-DEXE=${exe}\" [==[-DFILTER=${filter}]==] \"-DLOG=${log}\" -P \"${SCRIPTS}/suite_run.cmake\")\n"
        "set_tests_properties(${run_name} PROPERTIES FIXTURES_SETUP ${run_name} ENVIRONMENT \"${env}\" TIMEOUT 1500 LABELS \"suite;${program}\")\n")
      foreach(full IN LISTS shared)
        bracket(name "${full}")
        string(APPEND script "add_test(${name} \"${CMAKE_COMMAND}\" \"-DLOG=${log}\" [==[-DCASE=${full}]==] -P \"${SCRIPTS}/suite_case.cmake\")\n"
          "set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${run_name} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] TIMEOUT 60 LABELS \"${program}\")\n")
      endforeach()
    endif()
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(next "${CMAKE_MATCH_1}")
    flush_suite()
    set(suite "${next}")
    set(cases "")
  elseif(line MATCHES "^  ([^ ]+)$")
    list(APPEND cases "${CMAKE_MATCH_1}")
  endif()
endforeach()
flush_suite()

file(MAKE_DIRECTORY "${LOG_DIR}")
file(WRITE "${CTEST_FILE}.new" "${script}")
file(COPY_FILE "${CTEST_FILE}.new" "${CTEST_FILE}" ONLY_IF_DIFFERENT)
file(REMOVE "${CTEST_FILE}.new")
