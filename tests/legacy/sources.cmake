ovra_sources(legacy
)
