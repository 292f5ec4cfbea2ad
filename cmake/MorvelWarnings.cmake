# Warnings every Morvel target is built with. The psABI notes only say that GCC 4.6
# changed how 32-byte aligned values are passed; nothing here links against such old code.
function(morvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-psabi)
endfunction()
