# Sanitizer builds run at -O1 so that CI stays quick while stacks stay readable.
if(OVRA_SANITIZE)
  string(REPLACE ";" "," _ovra_san "${OVRA_SANITIZE}")
  add_compile_options(-fsanitize=${_ovra_san} -fno-omit-frame-pointer -fno-sanitize-recover=all -O1)
  add_link_options(-fsanitize=${_ovra_san})
  if("thread" IN_LIST OVRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ warns that ThreadSanitizer does not model asio's atomic_thread_fence.
    add_compile_options(-Wno-tsan)
  endif()
endif()
