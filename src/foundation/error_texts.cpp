/*
 * Maps numeric codes to display text in two ways. returnValue2Str indexes a dense array by an SDK
 * return code counted from OVRA_OK, and falls back to a fixed text for anything outside that
 * array. errorCode2Str binary-searches a sparse table of controller message codes, sorted by code,
 * and returns the template with its "{}" placeholders still unfilled, or a fixed text when the
 * code is absent. Both functions return pointers to string literals with static storage, so
 * callers may keep them for as long as they like and never free them. Compile-time checks pin the
 * table sizes and the sort order, so an edit that breaks either one stops the build.
 */
#include "foundation/error_texts.h"

#include <algorithm>
#include <iterator>

#include "ovra_sdk/error_codes.h"

namespace kest {
namespace common_interface {

namespace {

// This text is returned for any return code outside kReturnValueTexts, negative codes included, so
// callers always get a non-null string from returnValue2Str.
constexpr const char *kUnknownReturnValue = "Unkown error occurred.";

// Indexed by the return code, OVRA_OK to OVRA_IK_UNKOWN_ERROR. The texts of 7, 9 and 12 are empty
// on purpose: those codes have a text, and it is empty.
constexpr const char *kReturnValueTexts[] = {
    "成功",                                 // OVRA_OK
    "状态错误",                             // OVRA_BAD_STATE
    "规划队列满",                           // OVRA_QUEUE_FULL
    "上一条指令正在执行中",                 // OVRA_BUSY
    "超时",                                 // OVRA_TIMEOUT
    "参数无效",                             // OVRA_INVL_ARGUMENT
    "接口未实现",                           // OVRA_NOT_IMPLETEMENT
    "",                                     // OVRA_NO_ACCESS
    "连接被拒绝",                           // OVRA_CONN_REFUSED
    "",                                     // OVRA_CONN_RESET
    "正在执行中",                           // OVRA_INPROGRESS
    "input/output error",                   // OVRA_EIO
    "",                                     // OVRA_NOBUFFS
    "本次请求被忽略",                       // OVRA_REQUEST_IGNORE
    "运动规划算法错误",                     // OVRA_ALGORITHM_PLAN_FAILED
    "接口版本不匹配",                       // OVRA_VERSION_INCOMPAT
    "输入参数维数不对",                     // OVRA_DIMENSION_ERR
    "输入的配置可能会奇异",                 // OVRA_SINGULAR_ERR
    "输入的位置边界超过极限范围",           // OVRA_POS_BOUND_ERR
    "初始位置输入不合理",                   // OVRA_INIT_POS_ERR
    "包络体设置错误",                       // OVRA_ELP_SETTING_ERR
    "轨迹生成失败",                         // OVRA_TRAJ_GEN_FAIL
    "轨迹自碰撞",                           // OVRA_TRAJ_SELF_COLLISION
    "逆解计算不收敛，计算出错",             // OVRA_IK_NO_CONVERGE
    "逆解计算超出机器人最大限制",           // OVRA_IK_OUT_OF_RANGE
    "逆解输入配置存在错误",                 // OVRA_IK_CONFIG_DISMATCH
    "逆解雅可比矩阵计算失败",               // OVRA_IK_JACOBIAN_FAILED
    "目标点存在解析解，但均不满足选解条件", // OVRA_IK_NO_SOLU
    "逆解返回未知类型错误",                 // OVRA_IK_UNKOWN_ERROR
};

// There are 29 texts, so this assertion holds only while OVRA_IK_UNKOWN_ERROR is 28. It catches a
// return code added without a text, or a text added without a code, but it checks only the count:
// two texts swapped, or enumerators that stop being consecutive, would pass unnoticed while
// indexing by code still assumes each code equals its position.
static_assert(std::size(kReturnValueTexts) == OVRA_IK_UNKOWN_ERROR + 1,
              "one text per return code from OVRA_OK to OVRA_IK_UNKOWN_ERROR");

// Returned by errorCode2Str for any code not in the table, including codes that fall in gaps
// between listed ones, such as 5, 10026 or 30110. It differs from kUnknownReturnValue, so a caller
// can tell which of the two lookups missed.
constexpr const char *kUnknownMessageCode = "Max error code";

// One row of the message table, holding an exact code and its text. It is a plain aggregate, so
// the whole table is a constant array built by the compiler, with no construction at start-up and
// no order-of-initialisation concerns across files.
struct MessageTemplate
{
    // This is the search key; rows must stay in strictly ascending order of it, or lower_bound may
    // stop at the wrong row and report a listed code as unknown.
    int code;
    // A string literal that may contain "{}" placeholders, which errorCode2Str leaves for the
    // caller to fill in order. Some rows hold more than one: 30042 has two, while 30050 and 30091
    // have three each. Rows 1 to 3 are a bare "{}", so their whole message is the argument.
    const char *text;
};

// Sorted by code for a binary search; codes are matched exactly, there is no range rule.
// Code 0 is the controller's debug message; 1 to 3 carry their whole text as the argument.
constexpr MessageTemplate kMessageTemplates[] = {
    {0, "Debug message {}"},
    {1, "{}"},
    {2, "{}"},
    {3, "{}"},
    {4, "Invalid arguments."},
    {10001, "joint{} error: over current"},
    {10002, "joint{} error: over voltage"},
    {10003, "joint{} error: low voltage"},
    {10004, "joint{} error: over temperature"},
    {10005, "joint{} error: hall"},
    {10006, "joint{} error: encoder"},
    {10007, "joint{} error: abs encoder"},
    {10008, "joint{} error: detect current"},
    {10009, "joint{} error: encoder pollustion"},
    {10010, "joint{} error: enocder z signal"},
    {10011, "joint{} error: encoder calibrate"},
    {10012, "joint{} error: IMU sensor"},
    {10013, "joint{} error: TEMP sensor"},
    {10014, "joint{} error: can bus error"},
    {10015, "joint{} error: system current error"},
    {10016, "joint{} error: system position error"},
    {10017, "joint{} error: over speed"},
    {10018, "joint{} error: over accelerate"},
    {10019, "joint{} error: trace accuracy"},
    {10020, "joint{} error: target position out of range"},
    {10021, "joint{} error: target speed out of range"},
    {10022, "joint{} error: collision"},
    {10023, "joint{} error: unkown error. Check communication with joint."},
    {10024, "joint{} error: switch servo mode timeout."},
    {10025, "joint{} error: motor stucked."},
    {20001, "robot error type! 机械臂类型错误"},
    {20002, "adxl sensor error! 加速度计芯片错误"},
    {20003, "encoder line error! 编码器线数错误"},
    {20004, "robot enter hdg mode! 进入拖动示教模式错误"},
    {20005, "robot exit hdg mode! 退出拖动示教模式错误"},
    {20006, "mac data break! MAC数据中断错误"},
    {20007, "driver firmware version error! 驱动器版本错误（关节固件版本不一致）"},
    {20008, "driver enable failed! 机械臂初始化使能驱动器失败"},
    {20009, "driver enable auto back failed! 机械臂初始化使能自动回应失败"},
    {20010, "driver enable current loop failed! 机械臂初始化使能电流环失败"},
    {20011, "driver set target current failed! 机械臂初始化设置目标电流失败"},
    {20012, "driver release brake failed! 机械臂初始化释放刹车失败"},
    {20013, "driver enable postion loop failed! 机械臂初始化使能位置环失败"},
    {20014, "set max accelerate failed! 机械臂初始化设置最大加速度失败"},
    {20015, "protection stop timeout! 机械臂保护停止超时"},
    {20016, "reduced mode timeout! 机械臂减速模式超时"},
    {20017, "robot system error:mcu communication error!"},
    {20018, "robot system error:RS485 communication error!"},
    {20019, "Interface board may be disconnected. Please check connection between IPC and Interface board."},
    {20020, "Payload error."},
    {30001, "Something is pulling the robot."},
    {30002, "Protective Stop: Elbow position close to safety plane limits."},
    {30003, "Protective Stop: Exceeding user safety settings for stopping time."},
    {30004, "Protective Stop: Exceeding user safety settings for stopping distance."},
    {30005, "Protective Stop: Danger of clamping between the Robot’s lower arm and tool."},
    {30006, "Protective Stop: Position close to joint limits"},
    {30007, "Protective Stop: Tool orientation close to limits"},
    {30008, "Protective Stop: Position close to safety plane limits"},
    {30009, "Protective Stop: Position deviates from path"},
    {30010,
     "Joint {}: Check payload, center of gravity and acceleration settings. Log screen may contain additional information."},
    {30011, "Protective Stop: Position in singularity."},
    {30012, "Protective Stop: Robot cannot maintain its position, check if payload is correct"},
    {30013,
     "Protective Stop: Wrong payload or mounting detected, or something is pushing the robot when entering Freedrive mode"},
    {30014, "Protective Stop: Collision detected by joint {}"},
    {30015, "Protective stop: The robot was powered off last time due to a joint position disagreement."},
    {30016, "Target joint speed exceed limits"},
    {30017, "Sudden change in target position"},
    {30018, "Sudden stop."},
    {30019, "Robot has not stopped in the allowed reaction and braking time"},
    {30020, "Robot program resulted in invalid setpoint."},
    {30021, "Blending failed and resulted in an invalid setpoint."},
    {30022, "Robot approaching singularity – Acceleration threshold failed."},
    {30023, "Target speed does not match target position"},
    {30024, "Inconsistency between target position and speed"},
    {30025, "Target joint speed does not match target joint position change – Joint {}"},
    {30026, "Fieldbus input disconnected."},
    {30027, "Operational mode changed: {}"},
    {30028, "No Kinematic Calibration found (calibration.conf file is either corrupt or missing)."},
    {30029, "Kinematic Calibration for the robot does not match the joint(s)."},
    {30030, "Kinematic Calibration does not match the robot."},
    {30031,
     "Large movement of the robot detected while it was powered off. The joints were moved while it was powered off, or the encoders do not function"},
    {30032, "Change in offset is too high"},
    {30033, "Close to joint speed safety limit."},
    {30034, "Close to tool speed safety limit."},
    {30035, "Close to momentum safety limit."},
    {30036, "Robot is moving when in Stop Mode"},
    {30037, "Hand protection: Tool is too close to the lower arm: {} meter."},
    {30038, "Wrong safety mode: {}"},
    {30039, "Safety mode changed: {}"},
    {30040, "Close to joint acceleration safety limit"},
    {30041, "Close to tool acceleration safety limit"},
    {30042, "Joint {} temperature too high(>{}℃)"},
    {30043, "Control box temperature too high(>{}℃)"},
    {30044, "Robot emergency stop"},
    {30045, "Robot mode changed: {}"},
    {30046, "Wrong robot mode: {}"},
    {30047, "Target pose [{}] out of reach"},
    {30048, "Trajectory plan FAILED."},
    {30049, "Start force control failed, because force sensor does not exist."},
    {30050, "{} axis exceeds the safety plane limit (Move_type:{} id:{})."},
    {30051, "Failed to power on because the robot safety mode is in violation"},
    {30052, "Failed to power on because the robot safety mode is in system emergency stop"},
    {30053, "Failed to power on because the robot safety mode is in robot emergency stop"},
    {30054, "Failed to power on because the robot safety mode is in fault"},
    {30055, "Failed to startup because the robot safety mode is in violation"},
    {30056, "Failed to startup because the robot safety mode is in system emergency stop"},
    {30057, "Failed to startup because the robot safety mode is in robot emergency stop"},
    {30058, "Failed to startup because the robot safety mode is in fault"},
    {30059, "Failed to backdrive because the robot safety mode is in violation"},
    {30060, "Failed to backdrive because the robot safety mode is in system emergency stop"},
    {30061, "Failed to backdrive because the robot safety mode is in robot emergency stop"},
    {30062, "Failed to backdrive because the robot safety mode is in fault"},
    {30063, "Switch sim mode failed because the robot safety mode is in violation"},
    {30064, "Switch sim mode failed because the robot safety mode is in system emergency stop"},
    {30065, "Switch sim mode failed because the robot safety mode is in robot emergency stop"},
    {30066, "Switch sim mode failed because the robot safety mode is in fault"},
    {30067, "Enable handguide mode failed because the robot safety mode is in violation"},
    {30068, "Enable handguide mode failed because the robot safety mode is in system emergency stop"},
    {30069, "Enable handguide mode failed because the robot safety mode is in robot emergency stop"},
    {30070, "Enable handguide mode failed because the robot safety mode is in fault"},
    {30071, "Firmware update failed because the robot safety mode is in violation"},
    {30072, "Firmware update failed because the robot safety mode is in system emergency stop"},
    {30073, "Firmware update failed because the robot safety mode is in robot emergency stop"},
    {30074, "Firmware update failed because the robot safety mode is in fault"},
    {30075, "Set persistent parameter failed because the robot safety mode is in violation"},
    {30076, "Set persistent parameter failed because the robot safety mode is in system emergency stop"},
    {30077, "Set persistent parameter failed because the robot safety mode is in robot emergency stop"},
    {30078, "Set persistent parameter failed because the robot safety mode is in fault"},
    {30079, "Set persistent parameter failed"},
    {30080, "Robot cable not connected"},
    {30081, "The generated trajectory is ignored because it is too short"},
    {30082,
     "Inverse kinematics solution failed. The target pose may be in a singular position or exceed the joint limits"},
    {30083, "Freedrive status changed to {}"},
    {30084, "Inverse kinematics solution failed. Reference angle [{}] exceeds joint limit [{}]."},
    {30085,
     "Inverse kinematics solution failed. The reference angle [{}] and the target angle [{}] are used as parameters. there is no solution in the calculation of the inverse solution process."},
    {30086, "Switch servo mode failed because the robot safety mode is in violation"},
    {30087, "Switch servo mode failed because the robot safety mode is in system emergency stop"},
    {30088, "Switch servo mode failed because the robot safety mode is in robot emergency stop"},
    {30089, "Switch servo mode failed because the robot safety mode is in fault"},
    {30090, "Enable handguide mode failed because the robot mode type is {}(not running)"},
    {30091,
     "The state of the running machine is {}, not {}. {} function execution failed because the state is wrong."},
    {30092, "Cannot resume from joint position [{}].\\nToo far away from paused point [{}]."},
    {30093, "The payload setting is too small!"},
    {30094, "The payload setting is too large!"},
    {30095, "This motion does not support the pause function. The motion is stopping."},
    {30096, "The planning failed because the three waypoints of the arc were determined to coincide."},
    {30097, "Switch servo mode failed because the robot safety mode is in {}."},
    {30098, "Set persistent parameter failed because the robot safety mode is in {}"},
    {30099, "Set Kinematics Compensate parameters failed because the robot safety mode is in {}"},
    {30100, "Set current joint angles to zero failed because the robot safety mode is in {}"},
    {30101, "Firmware update failed because the robot safety mode is in {}"},
    {30102, "Failed to power on because the robot safety mode is in {}"},
    {30103, "Failed to startup because the robot safety mode is in {}"},
    {30104, "Failed to backdrive because the robot safety mode is in system emergency stop"},
    {30105, "Switch sim mode failed because the robot safety mode is in violation"},
    {30106, "Enable handguide mode failed because the robot safety mode is in wrong safety mode: {}"},
    {30107,
     "Inverse kinematics solution failed. The target point and the current point are in different robot configuration spaces."},
    {30108, "Run program {} failed."},
    {30109, "Enable handguide mode failed because the running machine state is {}(not stopped or paused)."},
    {30200, "Robot type changed to '{}', and robot subtype changed to '{}'"},
    {30201, "Link mode changed to {}"},
    {30301, "Detect risk of robot self collision"},
    {30302,
     "Joint torque constants are invalid. HandGuide will be disabled and may cause accidental collision"},
    {30303, "Gravity is invalid. Handguide will be disabled and may cause accidental collision"},
    {30304,
     "Robot dynamics parameters are invalid. HandGuide will be disabled and may cause accidental collision"},
    {30305,
     "Joint friction parameters are invalid. HandGuide will be disabled and may cause accidental collision"},
    {30306,
     "Robot type of {} function under development. HandGuide will be disabled and may cause accidental collision"},
    {40001, "Flash write verify failed"},
    {40002, "Program flash checksum failed during bootloading"},
    {40003, "Program flash checksum failed at runtime"},
    {40004, "Tool ID is undefined"},
    {40005, "Illegal bootloader command"},
    {40006, "Wrong firmware at the joint"},
    {40007, "Invalid hardware revision"},
    {40011, "Short circuit detected on Digital Output: {} high side"},
    {40012, "Short circuit detected on Digital Output: {} low side"},
    {40013, "10 second Average tool IO Current of {} A is outside of the allowed range."},
    {40014, "Current of {} A on the POWER pin is outside of the allowed range."},
    {40015, "Current of {} A on the Digital Output pins is outside of the allowed range."},
    {40016, "Current of {} A on the ground pin is outside of the allowed range."},
    {40021, "RX framing error"},
    {40022, "RX Parity error"},
    {40031, "48V input is too low"},
    {40032, "48V input is too high"},
    {50001, "Lost package from pedstral"},
    {60001, "Setup of Interface Board failed"},
    {60002, "Packet counter disagreements"},
    {60003, "Connection to Interface Board lost"},
    {60004, "Package lost from Interface Board"},
    {60005, "Ethernet connection initialization with Interface Board failed"},
    {60006, "Lost package from joint  {}"},
    {60007, "Lost package from tool"},
    {60008, "Packet counter disagreement in packet from joint {}"},
    {60009, "Packet counter disagreement in packet from tool"},
    {60011, "{} joint entered the Fault State"},
    {60012, "{} joint entered the Violation State"},
    {60013, "Teach Pendant entered the Fault State"},
    {60014, "Teach Pendant entered the Violation State"},
    {60021, "{} joint moved too far before robot entered RUNNING State"},
    {60022, "Joint Not stopping fast enough"},
    {60023, "Joint moved more than allowable limit"},
    {60024, "Force-Torque Sensor data invalid"},
    {60025, "Force-Torque sensor is expected, but it cannot be detected"},
    {60026, "Force-Torque sensor is detected but not calibrated"},
    {60030, "Robot was not able to brake release, see log for details"},
    {60040, "Overcurrent shutdown"},
    {60050, "Energy surplus shutdown"},
    {60060, "Idle power consumption to high"},
    {60071, "Enter collision stop procedure timeout"},
    {60072, "Poweron robot timeout"},
    {60073, "No network cards found."},
    {60074, "No Interface Board found."},
    {60075, "Interface Board in bootloader mode. Update firmware firstly."},
    {60076, "No Tool Board found."},
    {60077, "No Base Board found."},
    {60078, "Poweron robot timeout"},
};

// A constexpr loop, so the sort check runs inside the compiler and costs nothing at run time. It
// compares each row only with the next one: codes 0, 1, 2 pass, while 3 followed by 3, or 10002
// placed before 10001, fail. Checking adjacent pairs is enough, because strict ordering is
// transitive.
constexpr bool strictlyAscending(const MessageTemplate *first, const MessageTemplate *last)
{
    // `it != last` ends the loop at once on an empty range, where first equals last. `it + 1 !=
    // last` stops before the final row, so `it + 1` never points past the end; with a single row
    // the body never runs and the answer is true.
    for (const MessageTemplate *it = first; it != last && it + 1 != last; ++it) {
        // The comparison is strict less-than, so an equal pair fails too; this is what rejects a
        // repeated code.
        if (!(it->code < (it + 1)->code))
            return false;
    }
    // Reached only when every adjacent pair is in ascending order.
    return true;
}

// A misplaced or repeated entry would make the binary search miss codes silently.
static_assert(strictlyAscending(std::begin(kMessageTemplates), std::end(kMessageTemplates)),
              "message templates must be sorted by code without repeats");
// Any row added or removed must change this count as well, so a row lost or duplicated during an
// edit stops the build even when the order still holds.
static_assert(std::size(kMessageTemplates) == 216, "the debug message and 215 controller codes");

} // namespace

// A direct array index, with no search, because return codes are dense from 0. For example, 4
// gives the text at index 4, 7 gives an empty string rather than the unknown text, and 29 or -1
// give kUnknownReturnValue.
const char *returnValue2Str(int code)
{
    // The `code >= 0` test keeps negatives from indexing before the array. The cast makes both
    // sides signed, avoiding a signed-unsigned comparison.
    if (code >= 0 && code < static_cast<int>(std::size(kReturnValueTexts)))
        return kReturnValueTexts[code];
    return kUnknownReturnValue; // OVRA_ERR_UNKOWN and everything unlisted
}

// Binary search over the 216 sorted rows takes at most eight comparisons, since 2 to the 8th power
// is 256. The template comes back unformatted: 10001 gives "joint{} error: over current", and 1
// gives "{}".
const char *errorCode2Str(int code)
{
    // Pointers into the static table; `last` is one past the end and is compared against but never
    // dereferenced.
    const auto *first = std::begin(kMessageTemplates);
    const auto *last = std::end(kMessageTemplates);
    // lower_bound with a comparator of row against int finds the first row whose code is not below
    // `code`. That row equals `code` only when the code is listed: 10026 lands on the 20001 row,
    // and 0 lands on the first row.
    const auto *it = std::lower_bound(first, last, code,
                                      [](const MessageTemplate &entry, int key) { return entry.code < key; });
    // Both tests are needed. A code above every row, such as 70000, leaves `it` at `last`, which
    // must not be read, while a code in a gap lands on the next larger row, whose code differs.
    return it != last && it->code == code ? it->text : kUnknownMessageCode;
}

} // namespace common_interface
} // namespace kest
