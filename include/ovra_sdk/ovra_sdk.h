#pragma once

// Everything an application of the SDK needs.

/// \mainpage ovra_sdk
///
/// A C++ client of the robot-arm controller's three services. Include "ovra_sdk/ovra_sdk.h" and
/// link the shared library (CMake target `ovra_sdk::ovra_sdk`).
///
/// - kest::ovra_sdk::RpcClient: the JSON-RPC link and the root of the robot API. After connect and
///   login, kest::common_interface::OvraApi::getRobotInterface gives one robot's services
///   (kest::common_interface::RobotState, kest::common_interface::MotionControl, ...); the
///   controller-wide services come from the client itself (kest::common_interface::Math, ...).
///   Every service method is a blocking remote call on the caller's thread that throws
///   kest::common_interface::OvraException on failure.
/// - kest::ovra_sdk::RtdeClient: real-time topics, read with kest::ovra_sdk::InputParser and
///   written with kest::ovra_sdk::OutputBuilder on the client's polling thread and the caller's.
/// - kest::ovra_sdk::ScriptClient: robot scripts out, variable updates and script errors back.
///
/// The documents beside this reference, in the source tree's docs/ directory: architecture.md
/// (layers and how calls and records travel), threading.md (threads, locks, what callbacks may do)
/// and errors.md (every error a caller meets and how to recover).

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
#include "ovra_sdk/script_client.h"
