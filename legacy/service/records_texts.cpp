// The record initialisers and the texts of the legacy result codes.

#include <cstring>

#include "legacy/service/result_texts.h"
#include "ovra_sdk/legacy/service_interface.h"

using namespace ovra_robot_namespace;

namespace kest {
namespace legacy {

// Finds the text by a linear scan of the 30 entries and returns the first match. For example,
// 10007 gives "Request timeout.", while a code between the listed ones, such as 10025 or 11000,
// falls through to the empty text.
const char *resultText(int code) noexcept
{
    // A constant table: nothing to initialise at run time, so any thread may read it at once.
    static constexpr struct
    {
        int code;
        const char *text;
    } kTexts[] = {
        {0, "Success."},
        {10000, "Error number base value."},
        {10001, "Failed."},
        {10002, "Parameter error."},
        {10003, "Socket connect failed."},
        {10004, "Socket disconnect."},
        {10005, "Create request failed."},
        {10006, "Internal variable error."},
        {10007, "Request timeout."},
        {10008, "Send request error."},
        {10009, "Response is NULL."},
        {10010, "Resolve response failed."},
        {10011, "forward kin failed."},
        {10012, "inverse kin failed."},
        {10013, "Tool calibration error."},
        {10014, "Tool calibration parameter error."},
        {10015, "Coordinate system calibration error."},
        {10016, "Base coordinate to user coordinate error."},
        {10017, "User coordinate to base coordinate error."},
        {10018, "Motion-related variable error."},
        {10019, "Motion-related request error."},
        {10020, "Motion-related create request error."},
        {10021, "The movement was interrupted by the event."},
        {10022, "Waypoint vector length issue."},
        {10023, "There is an error message in the response."},
        {10024, "Real robotic arm does not exist."},
        {11025, "call slowStop return error."},
        {11026, "call fastStop return error."},
        {11027, "call pause return error."},
        {11028, "call continue return error."},
    };
    for (const auto &entry : kTexts)
        if (entry.code == code)
            return entry.text;
    // String literals have static storage, so this pointer stays valid for as long as any table
    // text does.
    return "";
}

} // namespace legacy
} // namespace kest

// The enum value converts to int for the lookup, and a code without a table entry comes back as an
// empty std::string.
std::string ServiceInterface::getErrDescByCode(RobotErrorCode code) { return kest::legacy::resultText(code); }

void ServiceInterface::initPosDataType(Pos &position) { position = Pos{0.0, 0.0, 0.0}; }

// The leading component is one and the rest zero, so a fresh orientation is a unit quaternion, not
// four zeros.
void ServiceInterface::initOriDataType(Ori &orientation) { orientation = Ori{1.0, 0.0, 0.0, 0.0}; }

void ServiceInterface::initMoveRelativeDataType(MoveRelative &relative)
{
    // The flag and the padding after it: the first four bytes.
    std::memset(static_cast<void *>(&relative), 0, offsetof(MoveRelative, position_offset));
    // The offsets are assigned in a loop after the memset, which covers the array whatever its
    // length.
    for (float &offset : relative.position_offset)
        offset = 0.0f;
    // This is the same unit orientation that initOriDataType gives.
    relative.orientation_offset = Ori{1.0, 0.0, 0.0, 0.0};
}

void ServiceInterface::initWayPointDataType(wayPoint_S &wayPoint)
{
    // Only joint_angles is touched here; anything else the record holds keeps its value.
    for (double &angle : wayPoint.joint_angles)
        angle = 0.0;
}

void ServiceInterface::initToolInEndDescDataType(ToolInEndDesc &tool)
{
    // Position and orientation are assigned separately, with the orientation set to the same unit
    // quaternion as in initOriDataType.
    tool.position = Pos{0.0, 0.0, 0.0};
    tool.orientation = Ori{1.0, 0.0, 0.0, 0.0};
}

void ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(CoordCalibrateByJointAngleAndTool &coord)
{
    // The whole record, with every nested position and orientation, is zeroed byte by byte first.
    // Then only the tool orientation's w is raised to one, so that orientation starts as a unit
    // quaternion.
    std::memset(static_cast<void *>(&coord), 0, sizeof coord);
    coord.tool.orientation.w = 1.0;
}

void ServiceInterface::initToolInertiaDataType(ToolInertia &inertia)
{
    // Only the inertia values are zeroed.
    for (double &value : inertia.values)
        value = 0.0;
}

void ServiceInterface::initToolDynamicsParamDataType(ToolDynamicsParam &dynamics)
{
    // Payload, centre of mass and inertia all become zero, the same values
    // robotServiceSetNoneToolDynamicsParam sends to the controller.
    std::memset(static_cast<void *>(&dynamics), 0, sizeof dynamics);
}
