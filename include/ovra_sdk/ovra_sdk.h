#pragma once

// Everything an application of the SDK needs.

#include "ovra_sdk/enums.h"
#include "ovra_sdk/error_codes.h"
#include "ovra_sdk/error_stack.h"
#include "ovra_sdk/handlers.h"
#include "ovra_sdk/ovra_api.h"
#include "ovra_sdk/ovra_exception.h"
#include "ovra_sdk/records.h"
#include "ovra_sdk/robot_interface.h"
#include "ovra_sdk/rpc_client.h"
#include "ovra_sdk/rtde_client.h"
#include "ovra_sdk/rtde_records.h"
#include "ovra_sdk/safety_parameters.h"
