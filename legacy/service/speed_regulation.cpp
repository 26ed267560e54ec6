// The speed regulation: the speed fraction follows the first joint's speed over the reference.

#include <cmath>
#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;

int ServiceInterface::robotServiceEnableRegulateSpeedMode(bool enable)
{
    if (!enable)
        return ERR_SUCCESS;
    Impl &d = *d_;
    return kest::legacy::withRobot(d.robot, [&](RobotInterface &robot) {
        const std::vector<double> speeds = robot.getRobotState()->getJointSpeeds();
        const double reference = d.regulate_speed_param.get().reference_speed;
        // A fraction is only sent for a speed and a reference it can be made of.
        if (speeds.empty() || !std::isfinite(reference) || !(reference > 0.0))
            return static_cast<int>(ERR_PARAMETER);
        const double speed = speeds.front();
        if (speed > reference)
            return static_cast<int>(ERR_PARAMETER);
        robot.getMotionControl()->setSpeedFraction(speed / reference);
        return static_cast<int>(ERR_SUCCESS);
    });
}
