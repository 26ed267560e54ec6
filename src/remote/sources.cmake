# The implementations are headers, compiled with their handles in src/api.
ovra_sources(remote
)
