#pragma once

// A small simulated controller behind the fake's services, so that an application (the
// demonstration, the examples, the legacy service's tests) sees plausible answers without a robot:
// per robot, joint positions that follow the last commanded joint move along a smooth (ease-in,
// ease-out) profile with the execution id of that move while it runs, a tool pose derived from
// them (also as forward kinematics), a power state (power-on holds the arm Idle, start-up makes it
// Running), fixed DH parameters and model, digital and analog inputs and outputs and the speed
// fraction; controller-wide, registers, named values, a stopped program runtime and a clock. Real-time output fields read the same state, and published
// real-time input fields write registers, outputs and the speed fraction. What clients store is
// bounded (limits.h): a named value past the bounds is refused with a JSON-RPC error.
//
// Commands the controller would refuse answer a non-zero return code of the SDK (dimension,
// argument or position-bound errors); parameters that are missing, out of range for a read, or of
// the wrong JSON type answer the JSON-RPC error -32602 "Invalid params". Methods the model does not
// know are left to the service's other answers.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fake {

class RpcService;

/// Thrown by a model method for parameters the controller rejects as a JSON-RPC error.
struct InvalidParams : std::invalid_argument
{
    using std::invalid_argument::invalid_argument;
};

/// Thrown by a model method for a request it refuses with a JSON-RPC error of its own.
struct Refused : std::runtime_error
{
    Refused(int errorCode, const std::string &message) : std::runtime_error(message), code(errorCode) {}
    int code;
};

class RobotModel
{
public:
    using json = nlohmann::json;
    using Clock = std::chrono::steady_clock;
    /// Answers one remote call from its "params" (null when the request had none).
    using Method = std::function<json(const json &params)>;

    static constexpr int kJoints = 6;
    static constexpr std::uint32_t kRegisters = 128;
    static constexpr int kDigitalIo = 16;
    static constexpr int kAnalogIo = 2;
    /// Where each arm starts, in radians.
    static const std::vector<double> &homePosition();
    /// The flange pose [x, y, z, rx, ry, rz] of six joint angles: a base rotation, two links in the
    /// vertical plane and the wrist angles as roll, pitch and yaw.
    static std::vector<double> armPose(const std::vector<double> &q);

    /// One arm per name; the first is "R1_" for the real-time fields, the second "R2_", ...
    explicit RobotModel(std::vector<std::string> robots = {"rob1"});
    ~RobotModel();
    RobotModel(const RobotModel &) = delete;
    RobotModel &operator=(const RobotModel &) = delete;

    const std::vector<std::string> &robots() const { return robots_; }

    /// Every remote method the model answers, by its full remote name ("rob1.RobotState.getJointPositions").
    const std::map<std::string, Method> &methods() const { return methods_; }
    /// Answers `method` as the controller would; throws std::out_of_range for a method the model
    /// does not know, InvalidParams or nlohmann::json::exception for parameters it rejects.
    json call(const std::string &method, const json &params);
    /// Installs every method on `service` (replacing earlier answers of those names).
    void install(RpcService &service);

    /// The current value of a real-time output field ("R1_actual_q", "timestamp", ...); null for
    /// a field the model does not produce.
    json outputField(const std::string &name);
    /// Applies one published real-time input field ("input_int_registers_0", ...); unknown names
    /// and values of the wrong type are ignored, as the controller drops them.
    void inputField(const std::string &name, const json &value);
    /// Takes one received real-time record: input topic announcements are remembered (those on a
    /// channel from 0 to 99 with at most limits.h's segments; a later one of the channel replaces
    /// it), records on their channels applied field by field.
    void inputRecord(const json &record);

    /// The mode power-on leaves every arm in: "Idle" (powered, brakes held) unless set; another
    /// mode (such as "ConfirmSafety") makes an arm that never becomes ready to start up.
    void setPowerOnMode(std::string mode);

    /// Seconds the model has run (the controller's clock); tests may move it by hand.
    double now() const;
    void advance(std::chrono::milliseconds by);

private:
    struct Arm;
    struct Registers;

    void addControllerMethods();
    void addArmMethods(std::size_t index);
    Arm *armOfField(const std::string &name, std::string &field);
    double nowLocked() const;

    std::vector<std::string> robots_;
    std::map<std::string, Method> methods_;

    mutable std::mutex mutex_;
    Clock::time_point start_;
    Clock::duration offset_{0};
    std::vector<std::unique_ptr<Arm>> arms_;
    std::unique_ptr<Registers> registers_;
    std::map<std::string, json> values_; // named values by kind and key, within limits.h's bounds
    std::size_t keyBytes_ = 0;           // of their keys
    std::map<int, std::vector<std::string>> inputTopics_;
    std::string powerOnMode_ = "Idle";
};

} // namespace fake
