# The context table and the rs_ functions.
ovra_sources(legacy_capi
)
