# Warnings of every target of the project; -Winvalid-pch makes a precompiled header that a compile
# cannot use (its flags differ) an error under OVRA_WERROR instead of a silent slow-down.
function(ovra_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                            -Woverloaded-virtual -Wcast-align -Wimplicit-fallthrough
                                            -Winvalid-pch)
  if(OVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
