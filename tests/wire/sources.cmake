ovra_sources(wire
  allocation_failure_test.cpp
  connect_port_test.cpp
  connector_test.cpp
  fake_history_test.cpp
  fake_program_answers_test.cpp
  fake_program_clients_test.cpp
  fake_program_command_line_test.cpp
  fake_program_descriptors_test.cpp
  fake_program_fairness_test.cpp
  fake_program_memory_test.cpp
  fake_program_storage_test.cpp
  fault_injection_test.cpp
  fork_test.cpp
  force_control_wire_test.cpp
  host_code_sends_test.cpp
  io_control_wire_test.cpp
  math_wire_test.cpp
  memory_limit_test.cpp
  motion_control_wire_test.cpp
  register_control_wire_test.cpp
  robot_algorithm_wire_test.cpp
  robot_config_wire_test.cpp
  robot_manage_wire_test.cpp
  robot_state_wire_test.cpp
  rpc_client_test.cpp
  rpc_host_code_test.cpp
  rpc_version_check_test.cpp
  rtde_client_test.cpp
  rtde_link_end_test.cpp
  rtde_link_test.cpp
  runtime_machine_wire_test.cpp
  script_client_test.cpp
  script_link_end_test.cpp
  script_link_test.cpp
  serial_wire_test.cpp
  service_wire_test.cpp
  socket_wire_test.cpp
  sync_move_wire_test.cpp
  system_info_wire_test.cpp
  trace_wire_test.cpp
)

# A program that forks while its clients are busy.
ovra_sources(wire_fork_program
  fork_program.cpp
)

# A client whose memory runs out in the middle of a frame, in a process of its own.
ovra_sources(wire_memory_program
  memory_limit_program.cpp
)

# A client whose allocations fail one at a time, in a process of its own.
ovra_sources(wire_allocation_program
  allocation_failure_program.cpp
)
