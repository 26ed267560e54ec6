// The Tcp2Canbus mode: joint positions streamed to the controller as servo targets, and the
// dynamics-identification operations that are not carried out.

#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/sent_motions.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::legacy::Stream;
using kest::legacy::writeLine;

namespace {

constexpr double kServoAcc = 0.2;
constexpr double kServoVelc = 0.2;
const char *const kLeft = "Leave Tcp2Canbus Mode!";
const char *const kExcitTrajMissing = "startupOfflineExcitTrajService接口尚未实现！";
const char *const kDynIdentifyMissing = "getDynIdentifyResultsService接口尚未实现！";

// Sends six joint angles as one servo target: the controller's result.
int servoStep(kest::common_interface::MotionControl &motion, const double *jointAngle)
{
    return motion.servoJoint(std::vector<double>(jointAngle, jointAngle + 6), kServoAcc, kServoVelc, 0.0, 0.0,
                             0.0);
}

} // namespace

int ServiceInterface::robotServiceEnterTcp2CanbusMode()
{
    d_->tcp2canbus_mode = true;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceLeaveTcp2CanbusMode()
{
    d_->tcp2canbus_mode = false;
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceSetRobotPosData2Canbus(const double *jointAngle)
{
    if (jointAngle == nullptr)
        return -1;
    kest::legacy::SentMotions sent(*this);
    const int r = kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto motion = robot.getMotionControl();
        return sent.send([&] { return servoStep(*motion, jointAngle); });
    });
    return sent.finish(r, false);
}

int ServiceInterface::robotServiceSetRobotPosData2Canbus(const std::vector<wayPoint_S> &wayPoints)
{
    Impl &d = *d_;
    // Every servo step of the list reaches the arm of one login; a stop made on the service ends
    // the list (10021), as does leaving the mode.
    kest::legacy::SentMotions sent(*this, true);
    return kest::legacy::withRobot(d.robot, [&](RobotInterface &robot) {
        const auto motion = robot.getMotionControl();
        for (const auto &wayPoint : wayPoints) {
            const int r = sent.send([&] { return servoStep(*motion, wayPoint.joint_angles); });
            if (r != ERR_SUCCESS)
                return r; // refused, or 10021 after a stop
            if (!d.tcp2canbus_mode) {
                writeLine(Stream::Out, kLeft);
                return static_cast<int>(ERR_SUCCESS);
            }
        }
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::startupOfflineExcitTrajService(const char *, Robot_Dyn_identify_traj, int, bool)
{
    writeLine(Stream::Out, kExcitTrajMissing);
    return ERR_NOT_IMPLEMENTED;
}

int ServiceInterface::getDynIdentifyResultsService(std::vector<int> &)
{
    writeLine(Stream::Out, kDynIdentifyMissing);
    return ERR_NOT_IMPLEMENTED;
}
