# ServiceInterface, its records and pose arithmetic.
ovra_sources(legacy_service
  pose_arithmetic.cpp
)
