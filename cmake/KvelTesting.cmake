# One Qt Test executable per area, registered with CTest.
#   add_unit_test(name SOURCES ... LIBS ... LABELS ... [PG])
# Tests run headless (offscreen platform) with a program folder of their own; PG marks a test that
# needs the PostgreSQL test cluster, whose address the test command exports as KVEL_PG_PORT.
# A test that skipped any check and failed none is reported by CTest as skipped (not passed), and
# tools/test.sh fails the run on it: under the test command every tool and the cluster are there.
function(add_unit_test name)
  cmake_parse_arguments(T "PG" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test kvel_test_support ${T_LIBS})
  target_compile_definitions(${name} PRIVATE KVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(T_PG)
    list(APPEND labels pg)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    LABELS "${labels}"
    TIMEOUT ${T_TIMEOUT}
    SKIP_REGULAR_EXPRESSION "Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped")
endfunction()
