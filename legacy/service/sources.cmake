# ServiceInterface, its records and pose arithmetic.
ovra_sources(legacy_service
  callbacks.cpp
  constant_methods.cpp
  guard.cpp
  login.cpp
  move_profile.cpp
  orientation.cpp
  output_sink.cpp
  pose_arithmetic.cpp
  records_texts.cpp
  robot_control.cpp
  robot_status.cpp
  service_frame.cpp
  startup.cpp
  time_seam.cpp
)
