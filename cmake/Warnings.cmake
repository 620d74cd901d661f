# Strict warnings apply to our own targets only, never to third-party headers (included as SYSTEM).
function(stampede_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
