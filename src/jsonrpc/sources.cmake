ovra_sources(jsonrpc
  api_root.cpp
  json_rpc_client.cpp
  package_parser.cpp
  remote_call.cpp
  result_readers.cpp
)
