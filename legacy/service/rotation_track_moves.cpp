// The rotation of the tool about an axis through the tool-centre point, and the track moves that
// run the global way-point list as lines, a spline, an arc or a full circle.

#include <cmath>
#include <mutex>
#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/moves.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/sent_motions.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/value_groups.h"

using namespace ovra_robot_namespace;
using kest::common_interface::Math;
using kest::common_interface::RobotInterface;
using kest::legacy::withRobot;

namespace {

constexpr double kSplineStartBound = 1e-4;
constexpr double kArcStartBound = 2e-4;
const char *const kEndSpline = "end spline ";

// The pose of a way point for a track: its position and the controller's roll, pitch and yaw of
// its orientation; false for a short answer.
bool trackPose(Math &math, const wayPoint_S &w, std::vector<double> &pose)
{
    const auto rpy = math.quaternionToRpy(kest::legacy::unitQuaternionValues(w.orientation));
    if (rpy.size() < 3)
        return false;
    pose = {w.position.x, w.position.y, w.position.z, rpy[0], rpy[1], rpy[2]};
    return true;
}

// The arm must stand at the track's first pose: 0, 21104 when no joint target is found for it,
// 10010 when the current joints are not as many as the target's, 21007 when the arm stands
// `bound` or more away from it.
int startCheck(RobotInterface &robot, const std::vector<double> &pose, double bound)
{
    std::vector<double> target;
    if (!kest::legacy::jointTargetOf(robot, pose, target))
        return ERR_NO_IK_SOLUTION;
    const double distance = kest::legacy::jointDistance(robot.getRobotState()->getJointPositions(), target);
    if (distance < 0.0)
        return ERR_RESOLVE_RESPONSE;
    return distance < bound ? static_cast<int>(ERR_SUCCESS) : static_cast<int>(ERR_NOT_AT_TRACK_START);
}

// The length of a rotation axis, whose squares may overflow or underflow where the length does not.
double axisLength(const double *axis) { return std::hypot(axis[0], axis[1], axis[2]); }

} // namespace

int ServiceInterface::robotServiceRotateMove(const CoordCalibrateByJointAngleAndTool &coord,
                                             const double *rotateAxis, double rotateAngle, bool isBlock)
{
    if (rotateAxis == nullptr || !std::isfinite(rotateAngle))
        return ERR_PARAMETER;
    const double norm = axisLength(rotateAxis);
    if (!std::isfinite(norm) || norm == 0.0)
        return ERR_PARAMETER;
    Impl &d = *d_;
    kest::legacy::changeProfile(d, [&](kest::legacy::ProfileValues &p) { p.relativeCoord = coord; });
    return withRobot(d.robot, [&](RobotInterface &robot) {
        kest::legacy::SentMotions sent(*this);
        const int r = kest::legacy::guarded([&] {
            double axis[3] = {rotateAxis[0], rotateAxis[1], rotateAxis[2]};
            if (coord.frame_type == 2) {
                std::vector<double> frame;
                const int found = kest::legacy::userFrameFromJointAngles(
                    robot, coord.calibration_method, kest::legacy::calibrationAngles(coord), frame);
                if (found != ERR_SUCCESS)
                    return found;
                Ori o{};
                RPYToQuaternion(Rpy{frame[3], frame[4], frame[5]}, o);
                const double user[3] = {axis[0], axis[1], axis[2]};
                robotServiceGetRotateAxisUserToBase(o, user, axis);
            }
            const double length = axisLength(axis);
            if (!std::isfinite(length) || length == 0.0)
                return static_cast<int>(ERR_PARAMETER);
            const double h = rotateAngle / 2.0;
            const double s = std::sin(h) / length;
            Rpy rpy{};
            quaternionToRPY(Ori{std::cos(h), axis[0] * s, axis[1] * s, axis[2] * s}, rpy);
            const std::vector<double> rotation = {0.0, 0.0, 0.0, rpy.rx, rpy.ry, rpy.rz};
            const auto current = robot.getRobotState()->getTcpPose();
            if (current.size() < 6)
                return static_cast<int>(ERR_RESOLVE_RESPONSE);
            const auto math = d.rpc->getMath();
            auto target = coord.frame_type == 1 ? math->poseTrans(current, rotation)
                                                : math->poseTrans(rotation, current);
            if (target.size() < 6)
                return static_cast<int>(ERR_RESOLVE_RESPONSE);
            std::copy(current.begin(), current.begin() + 3, target.begin());
            const kest::legacy::ProfileValues profile = kest::legacy::profileValues(d);
            const auto motion = robot.getMotionControl();
            return sent.send([&] {
                return motion->moveLine(target, profile.lineAcc, profile.lineVelc, profile.blendRadius, 0.0);
            });
        });
        return sent.finish(r, isBlock);
    });
}

int ServiceInterface::robotServiceRotateMoveToWaypoint(const wayPoint_S &wayPoint, bool isBlock)
{
    const wayPoint_S copy = wayPoint;
    return robotServiceLineMove(copy, isBlock);
}

int ServiceInterface::robotServiceGetRotateTargetWaypiont(const wayPoint_S &origin, const double *rotateAxis,
                                                          double rotateAngle, wayPoint_S &target)
{
    if (rotateAxis == nullptr)
        return ERR_PARAMETER;
    target = origin;
    target.orientation = Ori{rotateAngle, rotateAxis[0], rotateAxis[1], rotateAxis[2]};
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceGetRotateAxisUserToBase(const Ori &ori, const double *userAxis,
                                                          double *baseAxis)
{
    if (userAxis == nullptr || baseAxis == nullptr)
        return ERR_PARAMETER;
    Ori unit{};
    if (!kest::legacy::unitOrientation(ori, unit))
        return ERR_PARAMETER;
    const double w = unit.w, x = unit.x, y = unit.y, z = unit.z;
    const double m[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w},
                            {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w},
                            {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y}};
    const double a[3] = {userAxis[0], userAxis[1], userAxis[2]};
    for (int i = 0; i < 3; ++i)
        baseAxis[i] = m[i][0] * a[0] + m[i][1] * a[1] + m[i][2] * a[2];
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceTrackMove(move_track subMoveMode, bool isBlock)
{
    Impl &d = *d_;
    if (subMoveMode != TRACK_LINE && subMoveMode != TRACK_SPLINE && subMoveMode != TRACK_ARC &&
        subMoveMode != TRACK_CIRCLE)
        return ERR_NOT_IMPLEMENTED;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        const auto math = d.rpc->getMath();
        const auto motion = robot.getMotionControl();
        // The line limits and blend radius as one setting left them, for every segment.
        const kest::legacy::ProfileValues profile = kest::legacy::profileValues(d);
        const double acc = profile.lineAcc, velc = profile.lineVelc;
        // A stop made on the service ends the track: nothing of it is sent after the stop.
        kest::legacy::SentMotions sent(*this, true);
        const int result = kest::legacy::guarded([&] {
            int r = ERR_NOT_IMPLEMENTED;
            std::lock_guard<std::mutex> lock(d.waypoint_mutex);
            const auto &list = d.global_waypoints;
            if (!kest::legacy::allRotations(list))
                return static_cast<int>(ERR_PARAMETER);
            std::vector<double> pose;
            if (subMoveMode == TRACK_LINE) {
                // A refused line is passed over; the first refusal is the result. A failed wait (lost
                // link, a controller message) ends the track with its result: the arm may not be
                // where the next line expects it. A line not sent (a stop, the context's end) ends it.
                int refused = ERR_SUCCESS;
                for (const auto &w : list) {
                    if (!trackPose(*math, w, pose))
                        return static_cast<int>(ERR_RESOLVE_RESPONSE);
                    const int line = sent.send([&] { return motion->moveLine(pose, acc, velc, 0.0, 0.0); });
                    if (!sent.lastSent())
                        return line;
                    if (line == 0 && isBlock) {
                        const int waited = waitarrive();
                        sent.waited();
                        if (waited != ERR_SUCCESS)
                            return waited;
                    }
                    if (line != 0 && refused == ERR_SUCCESS)
                        refused = line;
                }
                return refused;
            }
            if (subMoveMode == TRACK_SPLINE) {
                for (std::size_t i = 0; i < list.size(); ++i) {
                    if (!trackPose(*math, list[i], pose))
                        return static_cast<int>(ERR_RESOLVE_RESPONSE);
                    if (i == 0) {
                        const int check = startCheck(robot, pose, kSplineStartBound);
                        if (check != ERR_SUCCESS)
                            return check;
                    } else if (r != 0) {
                        break;
                    }
                    const auto &q = list[i].joint_angles;
                    r = sent.send([&] {
                        return motion->moveSpline(std::vector<double>(std::begin(q), std::end(q)), acc, velc,
                                                  0.0);
                    });
                    if (r == 0 && i + 1 == list.size()) {
                        r = sent.send([&] { return motion->moveSpline({}, acc, velc, 0.0); });
                        if (sent.lastSent())
                            kest::legacy::writeLine(kest::legacy::Stream::Out, kEndSpline);
                    }
                }
            } else {
                if (list.size() != 3)
                    return static_cast<int>(ERR_PARAMETER);
                std::vector<std::vector<double>> poses(3);
                for (std::size_t i = 0; i < 3; ++i) {
                    if (!trackPose(*math, list[i], poses[i]))
                        return static_cast<int>(ERR_RESOLVE_RESPONSE);
                    if (i == 0) {
                        const int check = startCheck(robot, poses[0], kArcStartBound);
                        if (check != ERR_SUCCESS)
                            return check;
                    }
                }
                const auto arc = [&](const std::vector<double> &via, const std::vector<double> &end) {
                    return sent.send(
                        [&] { return motion->moveCircle(via, end, acc, velc, profile.blendRadius, 0.0); });
                };
                if (subMoveMode == TRACK_ARC) {
                    r = arc(poses[1], poses[2]);
                } else {
                    std::vector<double> fourth;
                    if (!circleFourthPoint(poses[0], poses[1], poses[2], fourth))
                        return static_cast<int>(ERR_PARAMETER);
                    fourth.insert(fourth.end(), poses[2].begin() + 3, poses[2].end());
                    // The closing arc starts where the first one ends: nothing follows a refused first arc.
                    r = arc(poses[1], poses[2]);
                    if (r == 0)
                        r = arc(fourth, poses[0]);
                }
            }
            return r;
        });
        return sent.finish(result, isBlock);
    });
}
