#pragma once

// Return codes of the SDK. Unscoped with an int underlying type so that a code converts to the
// int the connection calls return (and that the Python module's returnValue2Str takes; the C++
// library has no text lookup). Member names are part of the interface as they stand, spelling
// included.

namespace kest {
namespace common_interface {

enum OvraErrorCodes : int
{
    OVRA_OK = 0,                     ///< success
    OVRA_BAD_STATE = 1,              ///< wrong state
    OVRA_QUEUE_FULL = 2,             ///< planning queue full
    OVRA_BUSY = 3,                   ///< the previous command is still executing
    OVRA_TIMEOUT = 4,                ///< time-out
    OVRA_INVL_ARGUMENT = 5,          ///< invalid argument
    OVRA_NOT_IMPLETEMENT = 6,        ///< interface not implemented
    OVRA_NO_ACCESS = 7,              ///< no access
    OVRA_CONN_REFUSED = 8,           ///< connection refused
    OVRA_CONN_RESET = 9,             ///< connection reset
    OVRA_INPROGRESS = 10,            ///< in progress
    OVRA_EIO = 11,                   ///< input/output error
    OVRA_NOBUFFS = 12,               ///< no buffer space
    OVRA_REQUEST_IGNORE = 13,        ///< this request was ignored
    OVRA_ALGORITHM_PLAN_FAILED = 14, ///< motion planning algorithm error
    OVRA_VERSION_INCOMPAT = 15,      ///< interface version mismatch
    OVRA_DIMENSION_ERR = 16,         ///< wrong dimension of an input parameter
    OVRA_SINGULAR_ERR = 17,          ///< the input configuration may be singular
    OVRA_POS_BOUND_ERR = 18,         ///< the input position bounds exceed the limit range
    OVRA_INIT_POS_ERR = 19,          ///< unreasonable initial position
    OVRA_ELP_SETTING_ERR = 20,       ///< wrong enveloping-body setting
    OVRA_TRAJ_GEN_FAIL = 21,         ///< trajectory generation failed
    OVRA_TRAJ_SELF_COLLISION = 22,   ///< trajectory self-collision
    OVRA_IK_NO_CONVERGE = 23,        ///< inverse kinematics does not converge
    OVRA_IK_OUT_OF_RANGE = 24,       ///< inverse kinematics exceeds the robot's limits
    OVRA_IK_CONFIG_DISMATCH = 25,    ///< wrong input configuration for inverse kinematics
    OVRA_IK_JACOBIAN_FAILED = 26,    ///< Jacobian computation failed
    OVRA_IK_NO_SOLU = 27,            ///< analytic solutions exist but none meets the selection conditions
    OVRA_IK_UNKOWN_ERROR = 28,       ///< inverse kinematics returned an error of an unrecognised kind
    OVRA_ERR_UNKOWN = 99999,         ///< unknown error
};

} // namespace common_interface
} // namespace kest
