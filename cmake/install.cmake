# Install rules and the CMake package config that make find_package(ovra_sdk) work.
