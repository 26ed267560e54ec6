#pragma once

// The fake controller: each service can run on its own, in-process, for the C++ tests; the
// fake_controller executable composes them for pytest, the examples and the demonstration.

#include "history.h"
#include "rpc_service.h"
#include "rtde_service.h"
#include "script_service.h"
#include "stream_server.h"
