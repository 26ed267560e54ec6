# The fake controller's library; main.cpp is its executable.
ovra_sources(fake_controller
  bounded_json.cpp
  legacy_control.cpp
  legacy_controller.cpp
  legacy_joints.cpp
  legacy_kinematics.cpp
  legacy_motion.cpp
  notice.cpp
  robot_model.cpp
  rpc_service.cpp
  rtde_service.cpp
  script_service.cpp
  stream_server.cpp
)
ovra_sources(fake_controller_main
  main.cpp
)
