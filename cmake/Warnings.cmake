# Strict warnings apply to our own targets only, never to third-party headers (included as SYSTEM).
function(stampede_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 at -O2/-O3 reports -Wrestrict inside std::string's own operator+ (GCC bug 105329)
  # and -Warray-bounds on fixed-size loops it has not proven in range: false positives that
  # stay visible as warnings but do not fail the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-error=array-bounds)
  endif()
  # Every target of ours passes here: its compile-time settings too (cmake/BuildSpeed.cmake).
  stampede_build_speed(${target})
endfunction()
