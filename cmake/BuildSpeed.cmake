# Compile time: CI builds everything under two sanitizers on two cores (docs/performance.md).
# The debug, asan and tsan presets set CMAKE_UNITY_BUILD: a target's sources compile eight to a
# file, so the heavy library headers (GoogleTest, JSON, spdlog, glm) are parsed once per eight
# sources instead of once per source; that halves the compile. File-local names (anonymous
# namespaces, statics) must therefore differ between the sources of one target: a clash shows
# as a redefinition in the debug build too. Release builds (benchmarks) compile file by file.
# A shared precompiled header was measured on top of this and saved nothing.
function(stampede_build_speed target)
  # A unity build compiles several sources as one file, so GCC sees every source as a header
  # and would warn that a type holding one of its own file-local types has no linkage. That
  # holds only for real headers.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
