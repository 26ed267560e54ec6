# The implementations are headers, compiled with their handles in src/api; the API root that
# makes them is the one source here.
ovra_sources(remote
  api_root.cpp
)
