# Sanitizer builds (OVRA_SANITIZE). The code under test, the SDK's objects, is instrumented at -O1
# with line tables only (-g1: stacks keep their files and lines), so that CI stays quick; every
# executable and library links the runtime.
#
# AddressSanitizer and UndefinedBehaviorSanitizer check the SDK; the tests and the fake controller
# compile exactly as in the normal build, so that ccache hands their objects over from it.
# ThreadSanitizer needs every access and every atomic of the process instrumented to see the order
# between threads, the tests' and the fake controller's too (ovra_sanitize_test_code).
set(OVRA_SANITIZE_FLAGS)
if(OVRA_SANITIZE)
  string(REPLACE ";" "," _ovra_san "${OVRA_SANITIZE}")
  set(OVRA_SANITIZE_FLAGS -fsanitize=${_ovra_san} -fno-omit-frame-pointer -fno-sanitize-recover=all -O1 -g1)
  if("thread" IN_LIST OVRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ warns that ThreadSanitizer does not model asio's atomic_thread_fence.
    list(APPEND OVRA_SANITIZE_FLAGS -Wno-tsan)
  endif()
  add_link_options(-fsanitize=${_ovra_san})
endif()

# The SDK's own code.
function(ovra_sanitize target)
  target_compile_options(${target} PRIVATE ${OVRA_SANITIZE_FLAGS})
endfunction()

# The tests and the fake controller.
function(ovra_sanitize_test_code target)
  if("thread" IN_LIST OVRA_SANITIZE)
    ovra_sanitize(${target})
  endif()
endfunction()
