// User coordinate systems: the frame of three calibration points (taken with a tool), its check
// and its calibration into the base and user frames.

#include <algorithm>
#include <cmath>

#include "legacy/service/guard.h"
#include "legacy/service/kinematics.h"
#include "legacy/service/pose_arithmetic.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;

int ServiceInterface::calculate_Feature_Poses(const CoordCalibrateByJointAngleAndTool &coord,
                                              std::vector<double> &framePose)
{
    // Only frame type 2 is accepted; any other type gives ERR_PARAMETER without touching the
    // robot.
    if (coord.frame_type != 2)
        return ERR_PARAMETER;
    return kest::legacy::withRobot(d_->robot, [&](RobotInterface &robot) {
        std::vector<std::vector<double>> points;
        // The three calibration poses come from the coord's joint angles, and a failure there is
        // returned as is.
        const int r = kest::legacy::calibrationPoses(robot, kest::legacy::calibrationAngles(coord), points);
        if (r != ERR_SUCCESS)
            return r;
        if (!kest::legacy::isIdentityTool(coord.tool)) {
            // Only the tool tip's position moves the points, and so the frame: the tool's
            // orientation is not read (a zero-filled one is no rotation, yet harmless here).
            const Pos &tip = coord.tool.position;
            const std::vector<double> tool = {tip.x, tip.y, tip.z, 0.0, 0.0, 0.0};
            for (auto &point : points)
                point = pose::composePoses(point, tool);
        }
        // The axis ordering follows the calibration method. Points from which no frame can be made
        // give ERR_COORD_CALIBRATION.
        return pose::frameFromThreePoints(points, kest::legacy::axisOrdering(coord.calibration_method),
                                          framePose)
                   ? static_cast<int>(ERR_SUCCESS)
                   : static_cast<int>(ERR_COORD_CALIBRATION);
    });
}

int ServiceInterface::robotServiceCheckUserCoordinate(const CoordCalibrateByJointAngleAndTool &coord)
{
    std::vector<double> framePose;
    // The check builds the frame and discards it, so it gives the same answer a calibration would.
    return calculate_Feature_Poses(coord, framePose);
}

int ServiceInterface::robotServiceUserCoordinateCalibration(const CoordCalibrateByJointAngleAndTool &coord,
                                                            double baseOriginInUser[3],
                                                            double baseRotationInUser[9],
                                                            double userOriginInBase[3])
{
    // Every output pointer must be non-null, and nothing is written to the outputs on any failure.
    if (!baseOriginInUser || !baseRotationInUser || !userOriginInBase)
        return ERR_PARAMETER;
    std::vector<double> frame;
    const int r = calculate_Feature_Poses(coord, frame);
    if (r != ERR_SUCCESS)
        return r;
    // The frame pose is x, y, z followed by roll, pitch, yaw. Its position is therefore the user
    // origin in base coordinates, and the inverse pose's position is the base origin in user
    // coordinates.
    std::copy(frame.begin(), frame.begin() + 3, userOriginInBase);
    const auto inverse = pose::invertPose(frame);
    std::copy(inverse.begin(), inverse.begin() + 3, baseOriginInUser);
    Ori q{};
    RPYToQuaternion(Rpy{inverse[3], inverse[4], inverse[5]}, q);
    // The quaternion is normalised and then turned into a rotation matrix laid out row by row. The
    // identity quaternion gives the identity matrix. A 90° turn about z, q = (0.7071, 0, 0,
    // 0.7071), gives rows (0, -1, 0), (1, 0, 0), (0, 0, 1).
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    const double w = q.w / n, x = q.x / n, y = q.y / n, z = q.z / n;
    const double rotation[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                                2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                                2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    std::copy(std::begin(rotation), std::end(rotation), baseRotationInUser);
    return ERR_SUCCESS;
}
