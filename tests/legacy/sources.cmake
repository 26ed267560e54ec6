ovra_sources(legacy
  pose_arithmetic_test.cpp
)
