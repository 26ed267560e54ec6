#pragma once

// Symbols of the shared library are hidden unless marked with OVRA_SDK_API.
#if defined(_WIN32)
#  if defined(OVRA_SDK_BUILDING)
#    define OVRA_SDK_API __declspec(dllexport)
#  else
#    define OVRA_SDK_API __declspec(dllimport)
#  endif
#else
#  define OVRA_SDK_API __attribute__((visibility("default")))
#endif
