// Teach mode: a constant speed of one joint, or along or about one axis of the base or the teach
// frame, until the teach stop.

#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/moves.h"
#include "legacy/service/pose_arithmetic.h"
#include "legacy/service/sent_motions.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/value_groups.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::legacy::withRobot;

namespace {

constexpr double kTeachTime = 100.0;
constexpr int kJointTeach = 0;
constexpr int kCartesianTeach = 1;
const char *const kTeachFrameFailed = "Failed to set teaching coordinate system";

} // namespace

int ServiceInterface::robotServiceTeachStart(teach_mode mode, bool direction)
{
    Impl &d = *d_;
    // A stop made from here on, before the speed command, keeps it back.
    kest::legacy::SentMotions sent(*this);
    const kest::legacy::ProfileValues profile = kest::legacy::profileValues(d);
    std::vector<double> speed(6, 0.0);
    const double sign = direction ? 1.0 : -1.0;
    const int m = static_cast<int>(mode);
    // The kind this start commands, read once: another thread's teach start may store its own
    // meanwhile. A mode of neither kind keeps the kind of the last start.
    int kind = d.teach_state;
    if (m >= TEACH_JOINT1 && m <= TEACH_JOINT6) {
        speed[m - 1] = sign * kest::legacy::jointLimitInRadians(profile.jointVelc[m - 1]);
        d.teach_state = kind = kJointTeach;
    } else if (m >= TEACH_MOV_X && m <= TEACH_MOV_Z) {
        speed[m - 7] = sign * profile.lineVelc;
        d.teach_state = kind = kCartesianTeach;
    } else if (m >= TEACH_ROT_X && m <= TEACH_ROT_Z) {
        speed[m - 7] = sign * profile.angleVelc;
        d.teach_state = kind = kCartesianTeach;
    }

    // The frame's conversion and the speed command reach the arm of one login.
    const int result = kest::legacy::holdingRobot(d.robot, [&] {
        const CoordCalibrateByJointAngleAndTool teachCoord = d.teach_coord;
        if (teachCoord.frame_type != 0 && kind == kCartesianTeach) {
            // The speeds are given in the teach frame: turn them into base-frame speeds.
            ToolInEndDesc flange{};
            flange.orientation = Ori{1.0, 0.0, 0.0, 0.0};
            Ori rotation{};
            RPYToQuaternion(Rpy{speed[3], speed[4], speed[5]}, rotation);
            Pos p1{}, p0{};
            Ori o1{}, o0{};
            const int r =
                userToBaseCoordinate(Pos{speed[0], speed[1], speed[2]}, rotation, teachCoord, flange, p1, o1);
            if (r != ERR_SUCCESS) {
                kest::legacy::writeFailure(kTeachFrameFailed);
                return r;
            }
            userToBaseCoordinate(Pos{0.0, 0.0, 0.0}, Ori{1.0, 0.0, 0.0, 0.0}, teachCoord, flange, p0, o0);
            speed = pose::subtractPoses(kest::legacy::poseVector(p1, o1), kest::legacy::poseVector(p0, o0));
        }

        return withRobot(d.robot, [&](RobotInterface &robot) {
            const auto motion = robot.getMotionControl();
            return sent.send([&] {
                if (kind == kJointTeach)
                    return motion->speedJoint(speed, profile.angleAcc, kTeachTime);
                return motion->speedLine(speed, profile.lineAcc, kTeachTime);
            });
        });
    });
    return sent.finish(result, false);
}

int ServiceInterface::robotServiceTeachStop()
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto motion = robot.getMotionControl();
        if (d.teach_state == kJointTeach)
            return motion->stopJoint(d.end_max_angle_acc);
        return motion->stopLine(d.end_max_line_acc, 0.0);
    });
}
