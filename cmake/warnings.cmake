function(ovra_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                            -Woverloaded-virtual -Wcast-align -Wimplicit-fallthrough)
  if(OVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
