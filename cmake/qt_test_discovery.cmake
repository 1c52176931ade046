# Run after a Qt Test program is linked: lists its test functions
# (`-functions`) and writes one CTest entry per function into CTEST_FILE, so
# that a failure is reported by the function's name. Variables: EXECUTABLE,
# PREFIX (the entries are PREFIX.function), CTEST_FILE, ENVIRONMENT (the
# entries' environment, '|' between variables), TIMEOUT (seconds).
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${environment} ${EXECUTABLE} -functions
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE ignored
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} -functions failed (${status})")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listing}")
if(NOT functions)
  message(FATAL_ERROR "${EXECUTABLE} lists no test functions")
endif()
set(script "")
foreach(function IN LISTS functions)
  string(REPLACE "()" "" name "${function}")
  string(APPEND script "add_test([=[${PREFIX}.${name}]=] [=[${EXECUTABLE}]=] [=[${name}]=])\n")
  string(APPEND script "set_tests_properties([=[${PREFIX}.${name}]=] PROPERTIES ENVIRONMENT [=[${environment}]=] TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
