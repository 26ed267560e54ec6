# ccache, when installed, for a project built on its own. Set so that a fresh clone of the same tree
# in another folder hits what an earlier build stored: paths below the source tree are hashed
# relative to it and the working directory is not hashed; the precompiled headers are usable
# (their macros and time stamps are not hashed, and a header made moments before its use is
# accepted). Where the cache lives is ccache's own setting (CCACHE_DIR; scripts/ccache-env.sh sets
# it for the scripts).
if(NOT OVRA_TOP_LEVEL OR CMAKE_CXX_COMPILER_LAUNCHER)
  return()
endif()
find_program(OVRA_CCACHE ccache)
if(OVRA_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${OVRA_CCACHE})
endif()
