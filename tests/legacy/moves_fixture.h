#pragma once

// A logged-in legacy service with its move profile initialised, next to a controller that
// computes kinematics (fake_controller/legacy_kinematics.h) and accepts the motion commands
// (fake_controller/legacy_motion.h), with the login's requests, texts and sleeps cleared.

#include <string>
#include <vector>

#include "fake_controller/legacy_motion.h"
#include "kinematics_fixture.h"
#include "legacy_control_fixture.h"

namespace legacy_test {

struct MovesFixture : KinematicsFixture
{
    MovesFixture()
    {
        EXPECT_EQ(service.robotServiceInitGlobalMoveProfile(), 0);
        rpc().clearRequests();
        output.clear();
        time.clear();
    }
    ServiceInterface::Impl &d() { return impl(); }
    /// The robot interface of the login.
    kest::common_interface::RobotInterface &robot() { return *impl().robot.get(); }

    fake::LegacyMotionAnswers motion{controller, &kinematics};
};

inline const std::string kMoveJoint = "rob1.MotionControl.moveJoint";
inline const std::string kMoveLine = "rob1.MotionControl.moveLine";
inline const std::string kExecId = "rob1.MotionControl.getExecId";
inline const std::string kOffsetEnable = "rob1.MotionControl.pathOffsetEnable";
inline const std::string kOffsetSet = "rob1.MotionControl.pathOffsetSet";
inline const std::string kOffsetDisable = "rob1.MotionControl.pathOffsetDisable";
inline const std::string kStopJoint = "rob1.MotionControl.stopJoint";

/// A JSON list of numbers, as the wire carries them.
inline std::string listText(const std::vector<double> &values) { return json(values).dump(); }

} // namespace legacy_test
