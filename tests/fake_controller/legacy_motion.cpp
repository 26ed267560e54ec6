/*
 * Installs fixed answers for the legacy motion, path-buffer and run-state calls, and one line move
 * that drives the model. Most commands answer 0 and change nothing. The run state lives in a State
 * that the getStatus handler shares by pointer, so setRuntimeState takes effect on the next call.
 * A line move turns its pose into the joint solution nearest the current joints and hands it to
 * the model's own moveJoint.
 */
#include "legacy_motion.h"

#include <limits>
#include <mutex>
#include <vector>

#include "legacy_controller.h"
#include "legacy_kinematics.h"
#include "robot_model.h"
#include "rpc_service.h"

namespace fake {

using json = nlohmann::json;

// Shared with the getStatus handler; the mutex orders setRuntimeState against calls on the
// service's threads.
struct LegacyMotionAnswers::State
{
    std::mutex mutex;
    std::string runtime = "Stopped";
};

namespace {

// Passed to moveJoint as both the acceleration and the speed.
constexpr double kLineSpeed = 1.0;

// The joint solution of `pose` nearest to `near`; empty when there is none.
std::vector<double> nearestSolution(const LegacyKinematics &kinematics, const std::vector<double> &pose,
                                    const std::vector<double> &near)
{
    std::vector<double> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto &q : kinematics.inverseAll(pose)) {
        double distance = 0.0;
        // Compares only over the length both lists share, so a short near list weighs only its
        // first joints; the strict < keeps the first of equal distances.
        for (std::size_t j = 0; j < q.size() && j < near.size(); ++j)
            distance += (q[j] - near[j]) * (q[j] - near[j]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = q;
        }
    }
    return best;
}

} // namespace

LegacyMotionAnswers::LegacyMotionAnswers(LegacyController &controller, const LegacyKinematics *kinematics)
    : state_(std::make_shared<State>())
{
    RpcService &rpc = controller.rpc();
    RobotModel &model = controller.model();
    const std::string robot = model.robots().front() + ".";

    // Commands with the robot prefix, accepted with 0 and with no effect on the model.
    for (const char *method :
         {"MotionControl.moveSpline", "MotionControl.moveCircle", "MotionControl.followJoint",
          "MotionControl.servoJoint", "MotionControl.speedJoint", "MotionControl.speedLine",
          "MotionControl.stopLine", "MotionControl.pathOffsetEnable", "MotionControl.pathOffsetSet",
          "MotionControl.pathOffsetDisable", "MotionControl.pathBufferAlloc",
          "MotionControl.pathBufferAppend", "MotionControl.pathBufferEval", "MotionControl.pathBufferFree",
          "MotionControl.movePathBuffer"})
        rpc.on(robot + method, RpcReply::withResult(0));
    rpc.on(robot + "MotionControl.pathBufferValid", RpcReply::withResult(true));
    // The run-state calls have no robot prefix and, like the commands above, leave the state that
    // getStatus answers unchanged.
    for (const char *method :
         {"RuntimeMachine.stop", "RuntimeMachine.pause", "RuntimeMachine.resume", "RuntimeMachine.abort"})
        rpc.on(method, RpcReply::withResult(0));
    const auto state = state_;
    rpc.on("RuntimeMachine.getStatus", [state](const RpcRequest &) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return RpcReply::withResult(state->runtime);
    });

    rpc.on(robot + "MotionControl.moveLine", [&model, robot, kinematics](const RpcRequest &request) {
        // Without kinematics a line move is accepted, but the arm stays where it is.
        if (kinematics == nullptr)
            return RpcReply::withResult(0);
        if (!request.params.is_object() || !request.params.contains("pose") ||
            !request.params["pose"].is_array())
            return RpcReply::withError(-32602, "Invalid params");
        const auto pose = request.params["pose"].get<std::vector<double>>();
        // The model's current joints choose among the solutions, so successive lines keep the arm
        // in one configuration where they can.
        const auto near =
            model.call(robot + "RobotState.getJointPositions", json()).get<std::vector<double>>();
        const auto q = nearestSolution(*kinematics, pose, near);
        // An unreachable pose is answered with a result code, not a JSON-RPC error.
        if (q.empty())
            return RpcReply::withResult(LegacyKinematics::kNoSolution);
        // The reply is whatever the model's moveJoint answers, with zero blend radius and
        // duration.
        return RpcReply::withResult(model.call(
            robot + "MotionControl.moveJoint",
            {{"q", q}, {"a", kLineSpeed}, {"v", kLineSpeed}, {"blend_radius", 0.0}, {"duration", 0.0}}));
    });
}

void LegacyMotionAnswers::setRuntimeState(const std::string &state)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->runtime = state;
}

} // namespace fake
