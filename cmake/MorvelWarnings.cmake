# Warnings every Morvel target is built with.
function(morvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
