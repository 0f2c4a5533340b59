# Helpers that give every Fernwick target the same language level, warnings
# and sanitizers, and that register GoogleTest suites with CTest.

set(FERNWICK_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined")
# The presets and CI turn warnings into errors. A build without them, as a
# distribution makes it, must not fail on a warning that a newer or older
# compiler adds (GCC 12 warns falsely inside std::string at -O3).
option(FERNWICK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(FERNWICK_WARNINGS_AS_ERRORS)
  set(FERNWICK_WERROR -Werror)
else()
  set(FERNWICK_WERROR "")
endif()

# fernwick_apply_settings(TARGET [UTF8_LITERALS])
# Source files are UTF-8; narrow string literals become code-page-936 bytes,
# the encoding of every text inside the program. UTF8_LITERALS keeps them
# UTF-8, for the layers that include a toolkit's headers (which, like the
# standard <chrono>, hold literals code page 936 cannot represent) and that
# take texts only from their callers.
function(fernwick_apply_settings target)
  cmake_parse_arguments(ARG "UTF8_LITERALS" "" "" ${ARGN})
  # clang accepts no execution character set but UTF-8, so the clang build
  # (the fuzz build) keeps its few non-ASCII literals UTF-8; of the routines
  # it fuzzes only text_between depends on one, its double-quote marker.
  if(ARG_UTF8_LITERALS OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(execution_charset UTF-8)
  else()
    set(execution_charset CP936)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -finput-charset=UTF-8 -fexec-charset=${execution_charset}
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-qual
    -Wold-style-cast -Wimplicit-fallthrough ${FERNWICK_WERROR})
  if(FERNWICK_SANITIZE)
    list(JOIN FERNWICK_SANITIZE "," sanitizers)
    target_compile_options(${target} PRIVATE -fsanitize=${sanitizers} -fno-omit-frame-pointer
      -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${sanitizers})
  endif()
endfunction()

# fernwick_library(NAME SOURCES ... [DEPENDS targets...] [UTF8_LITERALS])
# A subsystem library: public headers under include/, private code under src/.
function(fernwick_library name)
  cmake_parse_arguments(ARG "UTF8_LITERALS" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(ARG_UTF8_LITERALS)
    fernwick_apply_settings(${name} UTF8_LITERALS)
  else()
    fernwick_apply_settings(${name})
  endif()
endfunction()

# fernwick_test(NAME SOURCES ... [DEPENDS targets...] [CONCURRENCY_TESTS gtest-filter])
# The fuzz build (FERNWICK_FUZZ) has no GoogleTest and defines no tests.
# CONCURRENCY_TESTS names the tests that run threads against each other; they
# carry the CTest label `concurrency`, so a thread-sanitizer run can pick them.
function(fernwick_test name)
  if(FERNWICK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CONCURRENCY_TESTS" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} fernwick_test_support GTest::gtest GTest::gtest_main)
  fernwick_apply_settings(${name})
  if(ARG_CONCURRENCY_TESTS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_CONCURRENCY_TESTS}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_CONCURRENCY_TESTS}"
                         PROPERTIES LABELS concurrency)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# fernwick_fuzzer(NAME SOURCES ... [DEPENDS targets...])
# A libFuzzer program. The fuzz preset builds everything with
# FERNWICK_SANITIZE=fuzzer-no-link;address;undefined, which instruments the
# libraries; -fsanitize=fuzzer adds libFuzzer's main to the program.
function(fernwick_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  fernwick_apply_settings(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
