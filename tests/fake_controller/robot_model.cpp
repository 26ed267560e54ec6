/*
 * Simulates a controller with one arm per robot name behind a table of named JSON methods. The
 * constructor fills methods_ with controller-wide methods under their own names and per-arm
 * methods under "<robot>.". install hands every entry to an RpcService. Motion is not stepped:
 * each Arm holds a start pose, a target, a start time and a duration, and computes position and
 * speed from the clock on demand, and advance shifts that clock. outputField and inputRecord serve
 * the real-time side by field name. One mutex_ guards the arms, registers, named values, topics
 * and clock offset, and handlers check their params before taking it.
 */
#include "robot_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "limits.h"
#include "rpc_service.h"

namespace fake {

namespace {

using json = nlohmann::json;

// These codes are returned as a method's result, not as JSON-RPC errors, so the client gets a
// successful reply that holds the code.
constexpr int kOk = 0;
constexpr int kInvalidArgument = 5;
constexpr int kDimensionError = 16;
constexpr int kPositionBoundError = 18;
// The JSON-RPC error of a request refused for want of room (an implementation's server error).
constexpr int kNoRoom = -32000;
// moveJoint refuses any target joint beyond plus or minus 2π with kPositionBoundError.
constexpr double kJointLimit = 2.0 * M_PI;
// A move never takes less than this (a controller cannot jump) nor more (keeps a demo short).
constexpr double kShortestMove = 0.05;
// Every planned duration, including one given explicitly, is clamped into [kShortestMove,
// kLongestMove].
constexpr double kLongestMove = 10.0;

// Ease-in, ease-out: zero speed at both ends of a move.
double smooth(double u)
{
    // The clamp holds the arm at `from` before the start and at `to` after the end. The curve u²(3
    // − 2u) gives 0.5 at u = 0.5, and its slope 6u(1 − u) peaks there at 1.5; that peak is the 1.5
    // that moveJoint uses.
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

const json &param(const json &params, const char *name)
{
    // Params that are not an object, such as an array or the null sent when a request has none,
    // count as missing.
    if (!params.is_object() || !params.contains(name))
        throw InvalidParams(std::string("missing parameter ") + name);
    return params.at(name);
}

double number(const json &params, const char *name)
{
    const json &value = param(params, name);
    if (!value.is_number())
        throw InvalidParams(std::string("not a number: ") + name);
    return value.get<double>();
}

bool boolean(const json &params, const char *name)
{
    const json &value = param(params, name);
    if (!value.is_boolean())
        throw InvalidParams(std::string("not a boolean: ") + name);
    return value.get<bool>();
}

// An index or address below `count`; anything else is refused as a parameter error.
std::size_t index(const json &params, const char *name, std::size_t count)
{
    const json &value = param(params, name);
    // The integer test comes before get<int64_t>, so 1.5, "3" and true are refused rather than
    // converted.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() >= static_cast<std::int64_t>(count))
        throw InvalidParams(std::string("out of range: ") + name);
    return static_cast<std::size_t>(value.get<std::int64_t>());
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    // If text is shorter than prefix, compare sees unequal lengths and returns nonzero, so the
    // result is false rather than an out-of-range access.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The number after `prefix` in `name` ("input_int_registers_3" -> 3), or -1.
long suffixNumber(const std::string &name, const std::string &prefix)
{
    // At most four digits are allowed after the prefix, so stol cannot overflow.
    // "input_int_registers_" alone, "…_x" and "…_12345" all give -1.
    if (!startsWith(name, prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 4)
        return -1;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stol(digits);
}

} // namespace

// Holds one move from `from` to `to` over [startS, startS + durationS]. By default both ends are
// home and the duration is zero, so a new arm stands at home and is steady.
struct RobotModel::Arm
{
    std::vector<double> from = homePosition();
    std::vector<double> to = homePosition();
    double startS = 0.0;
    double durationS = 0.0;
    double speedFraction = 1.0;
    std::uint32_t digitalOutputs = 0;
    std::uint32_t digitalInputs = 0x5; // inputs 0 and 2 wired high
    double analogOutputs[kAnalogIo] = {0.0, 0.0};
    double analogInputs[kAnalogIo] = {1.25, 3.5};
    std::string mode = "Running"; // PowerOff, Idle (powered, brakes held) or Running
    int lastExecId = 0;           // id of the last accepted move

    std::vector<double> position(double t) const
    {
        // A zero duration means the move is done (s = 1), and the arm sits at `to`; stopJoint
        // relies on this.
        const double s = durationS > 0.0 ? smooth((t - startS) / durationS) : 1.0;
        std::vector<double> q(kJoints);
        for (int j = 0; j < kJoints; ++j)
            q[j] = from[j] + (to[j] - from[j]) * s;
        return q;
    }
    std::vector<double> speed(double t) const
    {
        // A forward difference over 1 ms. Once the move has ended, both samples are clamped to
        // `to`, so the speed is exactly zero.
        const double h = 1e-3;
        const auto a = position(t), b = position(t + h);
        std::vector<double> qd(kJoints);
        for (int j = 0; j < kJoints; ++j)
            qd[j] = (b[j] - a[j]) / h;
        return qd;
    }
    bool steady(double t) const { return t >= startS + durationS; }
    // A toy arm: base rotation, two links in the vertical plane, the wrist angles as orientation.
    static std::vector<double> pose(const std::vector<double> &q)
    {
        // With q all zero, reach is 0.425 + 0.392 = 0.817, so the pose is (0.817, 0, 0.163, 0, 0,
        // 0).
        const double reach = 0.425 * std::cos(q[1]) + 0.392 * std::cos(q[1] + q[2]);
        return {reach * std::cos(q[0]),
                reach * std::sin(q[0]),
                0.163 + 0.425 * std::sin(q[1]) + 0.392 * std::sin(q[1] + q[2]),
                q[3],
                q[4],
                q[5]};
    }
};

struct RobotModel::Registers
{
    // Every register starts zeroed or false until set by RPC or real-time input.
    bool boolIn[kRegisters] = {};
    bool boolOut[kRegisters] = {};
    int intIn[kRegisters] = {};
    int intOut[kRegisters] = {};
    double doubleIn[kRegisters] = {};
    double doubleOut[kRegisters] = {};
};

std::vector<double> RobotModel::armPose(const std::vector<double> &q) { return Arm::pose(q); }

const std::vector<double> &RobotModel::homePosition()
{
    // A function-local static, built once on first use and shared by every Arm's defaults.
    static const std::vector<double> home = {0.0, -0.26, 1.74, 0.43, 1.57, 0.0};
    return home;
}

// Each Arm is created before addArmMethods(i), whose handlers keep a reference to *arms_[i]. The
// unique_ptr keeps that address fixed as arms_ grows. If two robots share a name, the later arm's
// methods replace the earlier ones in methods_.
RobotModel::RobotModel(std::vector<std::string> robots)
    : robots_(std::move(robots)), start_(Clock::now()), registers_(std::make_unique<Registers>())
{
    addControllerMethods();
    for (std::size_t i = 0; i < robots_.size(); ++i) {
        arms_.push_back(std::make_unique<Arm>());
        addArmMethods(i);
    }
}

// Defined here, where Arm and Registers are complete, so their unique_ptrs can delete them.
RobotModel::~RobotModel() = default;

double RobotModel::nowLocked() const
{
    // Seconds since construction plus the advanced offset. The caller must hold mutex_, because
    // offset_ changes under it.
    return std::chrono::duration<double>(Clock::now() - start_ + offset_).count();
}

double RobotModel::now() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return nowLocked();
}

void RobotModel::setPowerOnMode(std::string mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    powerOnMode_ = std::move(mode);
}

void RobotModel::advance(std::chrono::milliseconds by)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Moves the model clock forward for everything: moves in progress jump ahead, and
    // getControlSystemTime and timestamps jump with them.
    offset_ += by;
}

json RobotModel::call(const std::string &method, const json &params)
{
    // at() throws std::out_of_range for a name not in the table.
    const Method &answer = methods_.at(method);
    return answer(params);
}

void RobotModel::install(RpcService &service)
{
    for (const auto &entry : methods_) {
        // The name is copied into each handler. The handlers capture `this`, so the model must
        // outlive any use of the service.
        const std::string name = entry.first;
        // Refused params throw: the service answers them with "Invalid params".
        service.on(name, RpcHandler([this, name](const RpcRequest &request) {
                       try {
                           // A request without params passes null, which param() treats as
                           // missing.
                           return RpcReply::withResult(
                               call(name, request.hasParams ? request.params : json()));
                       } catch (const Refused &refused) {
                           return RpcReply::withError(refused.code, refused.what());
                       }
                   }));
    }
}

void RobotModel::addControllerMethods()
{
    methods_["getRobotNames"] = [this](const json &) { return json(robots_); };
    methods_["SystemInfo.getControlSystemTime"] = [this](const json &) {
        // Milliseconds on the model clock, truncated toward zero.
        return json(static_cast<std::uint64_t>(now() * 1000.0));
    };
    methods_["RuntimeMachine.getStatus"] = [](const json &) { return json("Stopped"); };

    // Registers: one getter and one setter per kind and direction.
    Registers &r = *registers_;
    // Value is deduced from the array's element type, so one generic lambda builds the bool, int
    // and double pairs. Each table pointer points into *registers_, which lives as long as the
    // model.
    const auto addRegister = [this](const std::string &kind, auto *inputs, auto *outputs) {
        using Value = std::remove_pointer_t<decltype(inputs)>;
        for (const bool input : {true, false}) {
            Value *table = input ? inputs : outputs;
            const std::string suffix = kind + (input ? "Input" : "Output");
            methods_["RegisterControl.get" + suffix] = [this, table](const json &p) {
                const std::size_t at = index(p, "address", kRegisters);
                std::lock_guard<std::mutex> lock(mutex_);
                return json(table[at]);
            };
            methods_["RegisterControl.set" + suffix] = [this, table](const json &p) {
                const std::size_t at = index(p, "address", kRegisters);
                const json &value = param(p, "value");
                // Bool tables take only JSON booleans. Int32 tables take only JSON integers within
                // int32, so 2147483648 and 3.0 are refused. Double tables take any number,
                // including integers.
                if constexpr (std::is_same<Value, bool>::value) {
                    if (!value.is_boolean())
                        throw InvalidParams("value of the wrong type");
                } else if constexpr (std::is_same<Value, int>::value) {
                    if (!value.is_number_integer() || value.get<std::int64_t>() < INT32_MIN ||
                        value.get<std::int64_t>() > INT32_MAX)
                        throw InvalidParams("value of the wrong type");
                } else if (!value.is_number()) {
                    throw InvalidParams("value of the wrong type");
                }
                std::lock_guard<std::mutex> lock(mutex_);
                table[at] = value.get<Value>();
                return json(kOk);
            };
        }
    };
    addRegister("Bool", r.boolIn, r.boolOut);
    addRegister("Int32", r.intIn, r.intOut);
    addRegister("Double", r.doubleIn, r.doubleOut);

    // Named values: a getter answers its default until the value is set.
    const auto addNamed = [this](const std::string &kind, bool (json::*isKind)() const noexcept) {
        // Values are stored under "<kind>:<key>", so the same key under Bool and Double names two
        // separate values.
        methods_["RegisterControl.get" + kind] = [this, kind, isKind](const json &p) {
            const json &key = param(p, "key");
            const json &fallback = param(p, "default_value");
            if (!key.is_string() || !(fallback.*isKind)())
                throw InvalidParams("key or default of the wrong type");
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = values_.find(kind + ":" + key.get<std::string>());
            // A missing value answers the caller's default without storing it, so later defaults
            // can differ.
            return found == values_.end() ? fallback : found->second;
        };
        methods_["RegisterControl.set" + kind] = [this, kind, isKind](const json &p) {
            const json &key = param(p, "key");
            const json &value = param(p, "value");
            if (!key.is_string() || !(value.*isKind)())
                throw InvalidParams("key or value of the wrong type");
            const std::string &name = key.get_ref<const std::string &>();
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = values_.find(kind + ":" + name);
            if (found != values_.end()) {
                found->second = value; // a value replaced takes no more room
                return json(kOk);
            }
            // Values are never removed, so the count and keyBytes_ only grow. keyBytes_ counts
            // only the caller's key, not the "<kind>:" prefix. Because a key is added only when it
            // fits, keyBytes_ never passes the limit and the subtraction cannot wrap; a key
            // exactly as long as the bytes left is still accepted.
            if (values_.size() >= limits::kNamedValues ||
                name.size() > limits::kNamedValueKeyBytes - keyBytes_)
                throw Refused(kNoRoom, "no room for another named value: at most " +
                                           std::to_string(limits::kNamedValues) + ", their keys " +
                                           std::to_string(limits::kNamedValueKeyBytes) + " bytes in all");
            values_.emplace(kind + ":" + name, value);
            keyBytes_ += name.size();
            return json(kOk);
        };
    };
    addNamed("Bool", &json::is_boolean);
    addNamed("Int32", &json::is_number_integer);
    addNamed("Double", &json::is_number);
}

void RobotModel::addArmMethods(std::size_t i)
{
    const std::string prefix = robots_[i] + ".";
    // The handlers below keep this reference. It stays valid because the Arm lives on the heap.
    Arm &arm = *arms_[i];
    const auto add = [&](const std::string &name, Method method) {
        methods_[prefix + name] = std::move(method);
    };

    add("RobotState.getJointPositions", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.position(nowLocked()));
    });
    add("RobotState.getJointSpeeds", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.speed(nowLocked()));
    });
    add("RobotState.getTcpPose", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(Arm::pose(arm.position(nowLocked())));
    });
    add("RobotState.isSteady", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.steady(nowLocked()));
    });
    add("RobotState.getRobotModeType", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.mode);
    });
    // Power: poweron holds the brakes (Idle, or the power-on mode set), startup releases them (Running).
    const auto setMode = [this, &arm](const char *mode) {
        return [this, &arm, mode](const json &) {
            std::lock_guard<std::mutex> lock(mutex_);
            arm.mode = mode;
            return json(kOk);
        };
    };
    add("RobotManage.poweron", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        // powerOnMode_ is read at call time, so setPowerOnMode changes only later poweron calls.
        arm.mode = powerOnMode_;
        return json(kOk);
    });
    add("RobotManage.startup", setMode("Running"));
    add("RobotManage.poweroff", setMode("PowerOff"));
    // The id of the move in progress, -1 once the arm stands still.
    add("MotionControl.getExecId", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.steady(nowLocked()) ? -1 : arm.lastExecId);
    });
    add("RobotAlgorithm.forwardKinematics", [](const json &p) {
        const json &q = param(p, "q");
        if (!q.is_array() || q.size() != static_cast<std::size_t>(kJoints))
            return json::array({json::array(), kDimensionError});
        std::vector<double> joints;
        for (const auto &value : q) {
            if (!value.is_number())
                throw InvalidParams("q holds a non-number");
            joints.push_back(value.get<double>());
        }
        return json::array({Arm::pose(joints), kOk});
    });
    add("RobotConfig.getRobotType", [](const json &) { return json("Q6V"); });
    add("RobotConfig.getKinematicsCompensate", [](const json &p) {
        // ref_temperature must be present and numeric, but the table returned does not depend on
        // it.
        number(p, "ref_temperature");
        return json{{"a", {0.0, -0.425, -0.392, 0.0, 0.0, 0.0}},
                    {"d", {0.163, 0.0, 0.0, 0.134, 0.1, 0.1}},
                    {"alpha", {0.0, -M_PI / 2, M_PI, M_PI, -M_PI / 2, M_PI / 2}},
                    {"theta", {0.0, -M_PI / 2, 0.0, -M_PI / 2, 0.0, 0.0}}};
    });

    add("MotionControl.moveJoint", [this, &arm](const json &p) {
        const json &q = param(p, "q");
        // Every scalar param must be present and numeric before anything else is judged, so a
        // missing blend_radius throws even when q has the wrong length.
        const double a = number(p, "a"), v = number(p, "v"), duration = number(p, "duration");
        number(p, "blend_radius");
        if (!q.is_array() || q.size() != static_cast<std::size_t>(kJoints))
            return json(kDimensionError);
        std::vector<double> target;
        for (const auto &value : q) {
            if (!value.is_number())
                throw InvalidParams("q holds a non-number");
            target.push_back(value.get<double>());
        }
        // Written as !(x > 0) so that NaN is refused as well.
        if (!(a > 0.0) || !(v > 0.0) || !(duration >= 0.0) || !std::isfinite(duration))
            return json(kInvalidArgument);
        for (const double joint : target)
            if (!std::isfinite(joint) || std::fabs(joint) > kJointLimit)
                return json(kPositionBoundError);
        std::lock_guard<std::mutex> lock(mutex_);
        const double t = nowLocked();
        // The new move starts from where the arm is now, so a move issued during another continues
        // without a jump.
        arm.from = arm.position(t);
        double span = 0.0;
        for (int j = 0; j < kJoints; ++j)
            span = std::max(span, std::fabs(target[j] - arm.from[j]));
        // The peak speed of the smooth profile is 1.5 times its mean speed.
        const double planned = duration > 0.0 ? duration : 1.5 * span / (v * arm.speedFraction);
        arm.to = target;
        arm.startS = t;
        arm.durationS = std::clamp(planned, kShortestMove, kLongestMove);
        ++arm.lastExecId;
        return json(kOk);
    });
    add("MotionControl.stopJoint", [this, &arm](const json &p) {
        if (!(number(p, "acc") > 0.0))
            return json(kInvalidArgument);
        std::lock_guard<std::mutex> lock(mutex_);
        // Freezes the arm where it is. A zero duration makes steady() true at once, so getExecId
        // answers -1.
        arm.from = arm.to = arm.position(nowLocked());
        arm.durationS = 0.0;
        return json(kOk);
    });
    add("MotionControl.getSpeedFraction", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.speedFraction);
    });
    add("MotionControl.setSpeedFraction", [this, &arm](const json &p) {
        const double fraction = number(p, "fraction");
        // Accepts (0, 1]. Only moves planned later use the new fraction; a move in progress keeps
        // its duration.
        if (!(fraction > 0.0 && fraction <= 1.0))
            return json(kInvalidArgument);
        std::lock_guard<std::mutex> lock(mutex_);
        arm.speedFraction = fraction;
        return json(kOk);
    });

    add("IoControl.getStandardDigitalInputNum", [](const json &) { return json(kDigitalIo); });
    add("IoControl.getStandardDigitalOutputNum", [](const json &) { return json(kDigitalIo); });
    add("IoControl.getStandardAnalogInputNum", [](const json &) { return json(kAnalogIo); });
    add("IoControl.getStandardAnalogOutputNum", [](const json &) { return json(kAnalogIo); });
    add("IoControl.getStandardDigitalInput", [this, &arm](const json &p) {
        const std::size_t at = index(p, "index", kDigitalIo);
        std::lock_guard<std::mutex> lock(mutex_);
        // Bit `at` of the mask; with 0x5, inputs 0 and 2 read true.
        return json(((arm.digitalInputs >> at) & 1u) != 0);
    });
    add("IoControl.getStandardDigitalInputs", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.digitalInputs);
    });
    add("IoControl.getStandardDigitalOutput", [this, &arm](const json &p) {
        const std::size_t at = index(p, "index", kDigitalIo);
        std::lock_guard<std::mutex> lock(mutex_);
        return json(((arm.digitalOutputs >> at) & 1u) != 0);
    });
    add("IoControl.getStandardDigitalOutputs", [this, &arm](const json &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.digitalOutputs);
    });
    add("IoControl.setStandardDigitalOutput", [this, &arm](const json &p) {
        const json &at = param(p, "index");
        const bool value = boolean(p, "value");
        // An out-of-range index gives kInvalidArgument as a result, while the getters throw
        // through index(). The value is read first, so a missing value throws even when the index
        // is bad.
        if (!at.is_number_integer() || at.get<std::int64_t>() < 0 || at.get<std::int64_t>() >= kDigitalIo)
            return json(kInvalidArgument);
        // The shift is within the mask's width because the index is already below kDigitalIo.
        const std::uint32_t bit = 1u << at.get<std::int64_t>();
        std::lock_guard<std::mutex> lock(mutex_);
        arm.digitalOutputs = value ? (arm.digitalOutputs | bit) : (arm.digitalOutputs & ~bit);
        return json(kOk);
    });
    add("IoControl.getStandardAnalogInput", [this, &arm](const json &p) {
        const std::size_t at = index(p, "index", kAnalogIo);
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.analogInputs[at]);
    });
    add("IoControl.getStandardAnalogOutput", [this, &arm](const json &p) {
        const std::size_t at = index(p, "index", kAnalogIo);
        std::lock_guard<std::mutex> lock(mutex_);
        return json(arm.analogOutputs[at]);
    });
    add("IoControl.setStandardAnalogOutput", [this, &arm](const json &p) {
        const json &at = param(p, "index");
        const double value = number(p, "value");
        // Same order as the digital setter: the value must be a number before the index is judged.
        if (!at.is_number_integer() || at.get<std::int64_t>() < 0 || at.get<std::int64_t>() >= kAnalogIo)
            return json(kInvalidArgument);
        std::lock_guard<std::mutex> lock(mutex_);
        arm.analogOutputs[at.get<std::int64_t>()] = value;
        return json(kOk);
    });
}

RobotModel::Arm *RobotModel::armOfField(const std::string &name, std::string &field)
{
    // "R<n>_<field>", n from 1.
    if (name.size() < 3 || name[0] != 'R')
        return nullptr;
    const auto underscore = name.find('_');
    // Only the first underscore counts, so the field may contain underscores. Positions 2 to 4
    // allow one to three digits. For "R1_actual_q", digits "1" select arms_[0] and the field is
    // "actual_q"; "R0_x" gives null.
    if (underscore == std::string::npos || underscore < 2 || underscore > 4)
        return nullptr;
    const std::string digits = name.substr(1, underscore - 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return nullptr;
    const std::size_t n = std::stoul(digits);
    if (n < 1 || n > arms_.size())
        return nullptr;
    field = name.substr(underscore + 1);
    return arms_[n - 1].get();
}

json RobotModel::outputField(const std::string &name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const double t = nowLocked();
    // Seconds as a double, while getControlSystemTime answers integer milliseconds.
    if (name == "timestamp")
        return t;
    std::string field;
    const Arm *arm = armOfField(name, field);
    // An unknown name or arm gives JSON null rather than an error.
    if (!arm)
        return nullptr;
    if (field == "actual_q")
        return arm->position(t);
    // The end of the current move, not the interpolated position.
    if (field == "target_q")
        return arm->to;
    if (field == "actual_qd" || field == "target_qd")
        return arm->speed(t);
    if (field == "actual_TCP_pose")
        return Arm::pose(arm->position(t));
    if (field == "actual_current" || field == "target_current") {
        // A current that follows the joint speed.
        std::vector<double> current = arm->speed(t);
        for (double &value : current)
            value = 0.5 + 2.0 * value;
        return current;
    }
    if (field == "joint_temperatures")
        return std::vector<double>{31.0, 32.0, 33.0, 34.0, 35.0, 36.0};
    if (field == "actual_joint_voltage")
        return std::vector<double>(kJoints, 48.0);
    if (field == "robot_mode")
        return arm->mode;
    if (field == "safety_mode")
        return "Normal";
    if (field == "runtime_state")
        return "Stopped";
    if (field == "speed_fraction")
        return arm->speedFraction;
    if (field == "message")
        return json::array();
    return nullptr;
}

void RobotModel::inputField(const std::string &name, const json &value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Bit n of the integer sets boolIn[n]; for example, 5 sets registers 0 and 2 and clears the
    // rest. A value that is not an integer is ignored.
    if (name == "input_bit_registers0_to_31") {
        if (value.is_number_integer())
            for (std::uint32_t bit = 0; bit < 32; ++bit)
                registers_->boolIn[bit] = ((value.get<std::int64_t>() >> bit) & 1) != 0;
        return;
    }
    // Unknown names, indexes beyond kRegisters and values of the wrong type are all ignored
    // without any answer.
    long at = suffixNumber(name, "input_int_registers_");
    if (at >= 0) {
        if (at < static_cast<long>(kRegisters) && value.is_number_integer())
            registers_->intIn[at] = static_cast<int>(value.get<std::int64_t>());
        return;
    }
    at = suffixNumber(name, "input_double_registers_");
    if (at >= 0) {
        if (at < static_cast<long>(kRegisters) && value.is_number())
            registers_->doubleIn[at] = value.get<double>();
        return;
    }
    std::string field;
    Arm *arm = armOfField(name, field);
    if (!arm)
        return;
    // A fraction outside (0, 1] is dropped, the same range setSpeedFraction accepts.
    if (field == "speed_slider_fraction" && value.is_number() && value.get<double>() > 0.0 &&
        value.get<double>() <= 1.0)
        arm->speedFraction = value.get<double>();
    else if (field == "standard_digital_output" && value.is_number_integer())
        arm->digitalOutputs =
            static_cast<std::uint32_t>(value.get<std::int64_t>()) & ((1u << kDigitalIo) - 1);
}

void RobotModel::inputRecord(const json &record)
{
    // A record is [channel, values...]. Anything without an integer channel first is dropped.
    if (!record.is_array() || record.empty() || !record[0].is_number_integer())
        return;
    const auto channel = record[0].get<std::int64_t>();
    // Channel 100 defines a topic: a recipe with to_server true names a channel and the field
    // names that its records carry, in order.
    if (channel == 100) {
        if (record.size() < 2 || !record[1].is_object())
            return;
        const json &recipe = record[1];
        const json toServer = recipe.value("to_server", json());
        if (!toServer.is_boolean() || !toServer.get<bool>())
            return;
        const json chanel = recipe.value("chanel", json());
        if (!chanel.is_number_integer() || chanel.get<std::int64_t>() < 0 ||
            chanel.get<std::int64_t>() >= limits::kChannels)
            return;
        const json segments = recipe.value("segments", json::array());
        // Too many segments drop the whole recipe and keep the channel's earlier names.
        if (segments.is_array() && segments.size() > limits::kTopicSegments)
            return;
        std::vector<std::string> names;
        if (segments.is_array())
            for (const auto &segment : segments)
                if (segment.is_string())
                    names.push_back(segment.get<std::string>());
        const int at = static_cast<int>(chanel.get<std::int64_t>());
        std::lock_guard<std::mutex> lock(mutex_);
        // An empty list, including one where segments is absent, removes the channel.
        if (names.empty())
            inputTopics_.erase(at); // the topic's removal: nothing to apply
        else
            inputTopics_[at] = std::move(names);
        return;
    }
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = inputTopics_.find(static_cast<int>(channel));
        if (found == inputTopics_.end())
            return;
        names = found->second;
    }
    // Value i + 1 goes to name i, and surplus values or names are ignored. With names
    // {"R1_speed_slider_fraction", "input_int_registers_0"}, the record [7, 0.5, 3] sets the
    // fraction to 0.5 and intIn[0] to 3.
    for (std::size_t i = 0; i < names.size() && i + 1 < record.size(); ++i)
        inputField(names[i], record[i + 1]);
}

} // namespace fake
