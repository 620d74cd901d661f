# One library per source folder. Sources are globbed so that adding a file needs no CMake edit.
function(stampede_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  stampede_warnings(${name})
endfunction()

# One test executable per tests/ subfolder, mirroring the source folders.
function(stampede_test_folder folder)
  cmake_parse_arguments(T "" "" "DEPS;ENVIRONMENT;CHILD_PROCESS_SUITES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe tests_${folder})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${exe} PRIVATE STAMPEDE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                            STAMPEDE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  stampede_warnings(${exe})
  set(props LABELS ${folder})
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  # The whole binary once more in one process, shuffled, twice over: a test that leaves a
  # global changed (a store, a layer name, a library entry) fails here rather than only when
  # someone runs the binary by hand. The seed is printed in the output to replay an order.
  # CHILD_PROCESS_SUITES only run the stampede executable and read what it printed or stored:
  # they change nothing in this process, so they run in their own entries only (under the
  # sanitizers they were most of the shuffled run's time).
  set(shuffled_args --gtest_shuffle --gtest_repeat=2)
  if(T_CHILD_PROCESS_SUITES)
    list(TRANSFORM T_CHILD_PROCESS_SUITES APPEND ".*")
    list(JOIN T_CHILD_PROCESS_SUITES ":" skipped)
    list(APPEND shuffled_args "--gtest_filter=-${skipped}")
  endif()
  add_test(NAME ${exe}.shuffled COMMAND ${exe} ${shuffled_args})
  # The longest entries go first (a fresh build has no timings yet), so that two cores are not
  # left waiting on one of them at the end.
  set_tests_properties(${exe}.shuffled PROPERTIES ${props} COST 1000)
endfunction()
