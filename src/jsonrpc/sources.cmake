ovra_sources(jsonrpc
  json_rpc_client.cpp
  package_parser.cpp
  remote_call.cpp
  result_readers.cpp
)
