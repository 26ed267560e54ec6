# Source lists. Every folder that holds sources names them in its own sources.cmake, one file a line,
# so that adding a file is a one-line change beside it; scripts/check_layout.py fails when a source
# file is missing from its folder's list.
#
#   ovra_sources(<name> <file>...)
#
# called in <folder>/sources.cmake, sets OVRA_SOURCES_<name> to the files as absolute paths.
function(ovra_sources name)
  set(files)
  foreach(file IN LISTS ARGN)
    list(APPEND files ${CMAKE_CURRENT_LIST_DIR}/${file})
  endforeach()
  set(OVRA_SOURCES_${name} ${files} PARENT_SCOPE)
endfunction()
