# One Qt Test executable per area, registered with CTest.
#   add_unit_test(name SOURCES ... LIBS ... LABELS ... [PG | PG_TWIN])
# Tests run headless (offscreen platform) with a program folder of their own; PG marks a test that
# needs the PostgreSQL test cluster, whose address the test command exports as KVEL_PG_PORT. PG_TWIN
# runs the one executable twice: as name on SQLite and as name_pg on the cluster (KVEL_TEST_ENGINE=
# postgres, read by TestEngine.h), with the label pg added.
# A test that skipped any check and failed none is reported by CTest as skipped (not passed), and
# tools/test.sh fails the run on it: under the test command every tool and the cluster are there.
# The test sources include the same Qt modules over and over, and parsing them is most of a test's
# compile time: every test reuses one precompiled header of them (made by kvel_test_pch). QtTest
# itself stays out of it. A precompiled header serves only a compile with the same definitions and
# include folders, so every test sees the same Qt modules and the same test-case folders.
set(KVEL_TEST_PCH_HEADERS <QtCore> <QtGui> <QtWidgets> <QtSql> <QtPrintSupport>
    <algorithm> <functional> <memory> <optional> <vector>)
# Test code is compiled for a quick build rather than for speed or a debugger: its run time is the
# program's, not its own.
set(KVEL_TEST_COMPILE_OPTIONS -O0 -g0)
# The test and benchmark executables are many and each links most of the program's libraries: a faster
# linker than the system's default (lld, else gold) links them when the machine has one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KVEL_HAVE_LLD)
if(KVEL_HAVE_LLD)
  set(KVEL_FAST_LINKER -fuse-ld=lld)
else()
  check_linker_flag(CXX -fuse-ld=gold KVEL_HAVE_GOLD)
  if(KVEL_HAVE_GOLD)
    set(KVEL_FAST_LINKER -fuse-ld=gold)
  endif()
endif()
function(kvel_add_test_pch)
  add_library(kvel_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/TestPch.cpp)
  target_link_libraries(kvel_test_pch PRIVATE kvel_test_support)
  target_compile_options(kvel_test_pch PRIVATE ${KVEL_TEST_COMPILE_OPTIONS})
  target_precompile_headers(kvel_test_pch PRIVATE ${KVEL_TEST_PCH_HEADERS})
endfunction()

# One CTest test running executable, with the common environment and extra (a NAME=VALUE or empty).
function(kvel_register_test name executable labels timeout extra)
  add_test(NAME ${name} COMMAND ${executable})
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(extra)
    list(APPEND environment ${extra})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    LABELS "${labels}"
    TIMEOUT ${timeout}
    SKIP_REGULAR_EXPRESSION "Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped")
endfunction()

function(add_unit_test name)
  cmake_parse_arguments(T "PG;PG_TWIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test kvel_test_support ${T_LIBS})
  target_compile_options(${name} PRIVATE ${KVEL_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM kvel_test_pch)
  # A test's moc output is included by its source, which leaves the generated moc file empty: loading the
  # header for it alone would cost more than its compile.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(labels ${T_LABELS})
  if(T_PG)
    list(APPEND labels pg)
  endif()
  kvel_register_test(${name} ${name} "${labels}" ${T_TIMEOUT} "")
  if(T_PG_TWIN)
    kvel_register_test(${name}_pg ${name} "${T_LABELS};pg" ${T_TIMEOUT} "KVEL_TEST_ENGINE=postgres")
  endif()
endfunction()
