# The context table and the rs_ functions.
ovra_sources(legacy_capi
  # the table, the library and context functions, callbacks and fixed results
  callback_functions.cpp
  context_table.cpp
  contexts.cpp
  fixed_results.cpp
  reaper.cpp
  # profile, way points, moves, teach mode, offline track and Tcp2Canbus
  move_functions.cpp
  profile_functions.cpp
  # kinematics, frames, tools, control, status, IO, safety and parameters
  control_functions.cpp
  io_functions.cpp
  kinematics_functions.cpp
)
