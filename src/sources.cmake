# The connection files: the RPC client and the transports of the three services.
ovra_sources(connection
  connector_asio.cpp
  connector_rtde_tcp.cpp
  connector_rtde_udp.cpp
  connector_rtde_uds.cpp
  connector_script_tcp.cpp
  connector_script_uds.cpp
  rpc.cpp
)
