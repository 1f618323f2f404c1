# Lists a GoogleTest program's suites and writes one CTest test per suite into OUTPUT:
# "Suite.*", running the program with --gtest_filter=Suite.*. Run after each build of the
# program (see veranto_test_folder in tests/CMakeLists.txt).
#
#   cmake -DPROGRAM=<executable> -DTARGET=<name> -DOUTPUT=<file> -DWORKING_DIRECTORY=<dir>
#         [-DLABELS=<a,b>] [-DCOST=<seconds>] -P gtest_suites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()

string(REPLACE "," ";" labels "${LABELS}")
set(names)
set(content "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line is not indented: "Suite." or "Prefix/Suite.  # TypeParam = ...".
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  if(suite MATCHES "(^|/)DISABLED_")
    continue()
  endif()
  set(name "${suite}.*")
  list(APPEND names "${name}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${name}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
  if(labels)
    string(APPEND content " LABELS [==[${labels}]==]")
  endif()
  if(COST)
    string(APPEND content " COST ${COST}")
  endif()
  string(APPEND content ")\n")
endforeach()
string(APPEND content "set(${TARGET}_TESTS [==[${names}]==])\n")
file(WRITE "${OUTPUT}" "${content}")
