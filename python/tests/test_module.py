"""What the module defines: classes, enumerations, records, the exception and the functions."""

import importlib.machinery
import pickle
import sys

import pytest

import pyovra_sdk

CLASSES = [
    "RuntimeMachine", "SystemInfo", "Math", "Serial", "Socket", "RegisterControl", "RobotInterface",
    "RobotConfig", "MotionControl", "ForceControl", "IoControl", "SyncMove", "RobotAlgorithm",
    "RobotManage", "RobotState", "Trace", "OvraApi", "RpcClient", "RtdeClient", "ScriptClient",
    "ScriptWriter", "InputParser", "OutputBuilder", "RobotMsg", "RtdeRecipe",
]

# name, exported, members in registration order (name, value)
ENUMS = [
    ("OvraErrorCodes", True, [
        ("OVRA_OK", 0), ("OVRA_BAD_STATE", 1), ("OVRA_QUEUE_FULL", 2), ("OVRA_BUSY", 3),
        ("OVRA_TIMEOUT", 4), ("OVRA_INVL_ARGUMENT", 5), ("OVRA_NOT_IMPLETEMENT", 6),
        ("OVRA_NO_ACCESS", 7), ("OVRA_CONN_REFUSED", 8), ("OVRA_CONN_RESET", 9),
        ("OVRA_INPROGRESS", 10), ("OVRA_EIO", 11), ("OVRA_NOBUFFS", 12), ("OVRA_REQUEST_IGNORE", 13),
        ("OVRA_ALGORITHM_PLAN_FAILED", 14), ("OVRA_VERSION_INCOMPAT", 15), ("OVRA_DIMENSION_ERR", 16),
        ("OVRA_SINGULAR_ERR", 17), ("OVRA_POS_BOUND_ERR", 18), ("OVRA_INIT_POS_ERR", 19),
        ("OVRA_ELP_SETTING_ERR", 20), ("OVRA_TRAJ_GEN_FAIL", 21), ("OVRA_TRAJ_SELF_COLLISION", 22),
        ("OVRA_IK_NO_CONVERGE", 23), ("OVRA_IK_OUT_OF_RANGE", 24), ("OVRA_IK_CONFIG_DISMATCH", 25),
        ("OVRA_IK_JACOBIAN_FAILED", 26), ("OVRA_IK_NO_SOLU", 27), ("OVRA_IK_UNKOWN_ERROR", 28),
        ("OVRA_ERR_UNKOWN", 99999)]),
    ("RuntimeState", True, [
        ("Running", 0), ("Retracting", 1), ("Pausing", 2), ("Paused", 3), ("Stepping", 4),
        ("Stopping", 5), ("Stopped", 6), ("Aborting", 7)]),
    ("RobotModeType", True, [
        ("NoController", -1), ("Disconnected", 0), ("ConfirmSafety", 1), ("Booting", 2),
        ("PowerOff", 3), ("PowerOn", 4), ("Idle", 5), ("BrakeReleasing", 6), ("BackDrive", 7),
        ("Running", 8), ("Maintaince", 9), ("Error", 10)]),
    ("SafetyModeType", True, [
        ("Undefined", 0), ("Normal", 1), ("ReducedMode", 2), ("Recovery", 3), ("Violation", 4),
        ("ProtectiveStop", 5), ("SafeguardStop", 6), ("SystemEmergencyStop", 7),
        ("RobotEmergencyStop", 8), ("Fault", 9)]),
    ("OperationalModeType", True, [("Disabled", 0), ("Automatic", 1), ("Manual", 2)]),
    ("RobotControlModeType", True, [
        ("Unknown", 0), ("Position", 1), ("Speed", 2), ("Servo", 3), ("Freedrive", 4), ("Force", 5),
        ("Torque", 6), ("Collision", 7)]),
    ("JointServoModeType", True, [
        ("Unknown", -1), ("Open", 0), ("Current", 1), ("Velocity", 2), ("Position", 3), ("Torque", 4)]),
    ("JointStateType", True, [("Poweroff", 0), ("Idle", 2), ("Fault", 3), ("Running", 4), ("Bootload", 5)]),
    ("StandardOutputRunState", True, [
        ("None", 0), ("StopLow", 1), ("StopHigh", 2), ("RunningHigh", 3), ("PausedHigh", 4),
        ("AtHome", 5), ("Handguiding", 6), ("PowerOn", 7), ("RobotEmergencyStop", 8),
        ("SystemEmergencyStop", 9), ("InternalEmergencyStop", 8), ("ExternalEmergencyStop", 9)]),
    ("StandardInputAction", True, [
        ("Default", 0), ("Handguide", 1), ("GoHome", 2), ("StartProgram", 3), ("StopProgram", 4),
        ("PauseProgram", 5), ("PopupDismiss", 6), ("PowerOn", 7), ("PowerOff", 8),
        ("ResumeProgram", 9), ("SlowDown1", 10), ("SlowDown2", 11), ("SafeStop", 12),
        ("RunningGuard", 13), ("MoveToFirstPoint", 14)]),
    ("SafetyInputAction", True, [
        ("Unassigned", 0), ("EmergencyStop", 1), ("SafeguardStop", 2), ("SafeguardReset", 3),
        ("ThreePositionSwitch", 4), ("OperationalMode", 5), ("HandGuide", 6), ("ReducedMode", 7),
        ("AutomaticModeSafeguardStop", 8), ("AutomaticModeSafeguardReset", 9)]),
    ("SafetyOutputRunState", True, [
        ("Unassigned", 0), ("SystemEmergencyStop", 1), ("NotSystemEmergencyStop", 2),
        ("RobotMoving", 3), ("RobotNotMoving", 4), ("ReducedMode", 5), ("NotReducedMode", 6),
        ("SafeHome", 7), ("RobotNotStopping", 8)]),
    ("TaskFrameType", True, [("NONE", 0), ("POINT_FORCE", 1), ("FRAME_FORCE", 2), ("MOTION_FORCE", 3)]),
    ("TraceLevel", True, [("FATAL", 0), ("ERROR", 1), ("WARNING", 2), ("INFO", 3), ("DEBUG", 4)]),
    ("ForceControlState", False, [("Stopped", 0), ("Starting", 1), ("Stropping", 2), ("Running", 3)]),
    ("RefFrameType", False, [("None", 0), ("Tool", 1), ("Path", 2), ("Base", 3)]),
]


def is_enum(value):
    return isinstance(value, type) and hasattr(value, "__members__") and hasattr(value, "__entries")


def test_the_interpreter_is_the_one_the_module_was_built_for():
    # The import itself ran the version check; the module's file names this interpreter's ABI.
    suffixes = importlib.machinery.EXTENSION_SUFFIXES
    assert any(pyovra_sdk.__file__.endswith(s) for s in suffixes if "cpython" in s)
    assert "cpython-%d%d" % sys.version_info[:2] in pyovra_sdk.__file__


# The built module reached a second time under another name: through a package that holds a link
# to the same file, or a copy of it, imported after or before the plain name. The second import is
# refused, and the first module goes on and the process ends normally.
SECOND_IMPORT = """
import importlib.util, os, shutil, sys
place, first, second, how = sys.argv[1:5]
built = importlib.util.find_spec("pyovra_sdk").origin
os.makedirs(os.path.join(place, "pkg"))
open(os.path.join(place, "pkg", "__init__.py"), "w").close()
(shutil.copy if how == "copy" else os.symlink)(built, os.path.join(place, "pkg", os.path.basename(built)))
sys.path.insert(0, place)
module = __import__(first, fromlist=["RpcClient"])
try:
    __import__(second)
    print("imported twice")
except ImportError as e:
    print(e)
client = module.RpcClient()
client.setLogHandler(lambda *record: None)
print(client.hasConnected(), module.__name__)
"""

SECOND_IMPORTS = [
    ("a link, plain name first", "pyovra_sdk", "pkg.pyovra_sdk", "link"),
    ("a link, package first", "pkg.pyovra_sdk", "pyovra_sdk", "link"),
    ("a copy, plain name first", "pyovra_sdk", "pkg.pyovra_sdk", "copy"),
]


@pytest.mark.parametrize("first,second,how", [c[1:] for c in SECOND_IMPORTS], ids=[c[0] for c in SECOND_IMPORTS])
def test_a_second_import_under_another_name_is_refused(run_isolated, tmp_path, first, second, how):
    result = run_isolated(SECOND_IMPORT, tmp_path / "place", first, second, how)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "pyovra_sdk is already imported in this process as %s: it cannot be imported a second time under "
        "another name" % first,
        "False " + first]


def test_module_has_exactly_the_classes_enumerations_exception_and_functions():
    values = vars(pyovra_sdk)
    classes = [n for n, v in values.items() if isinstance(v, type) and not is_enum(v)
               and not issubclass(v, BaseException)]
    enums = [n for n, v in values.items() if is_enum(v)]
    functions = [n for n, v in values.items() if callable(v) and not isinstance(v, type)]
    assert sorted(classes) == sorted(CLASSES)
    assert enums == [name for name, _, _ in ENUMS]
    assert sorted(functions) == ["errorCode2Str", "returnValue2Str"]
    assert pyovra_sdk.__doc__ is None


@pytest.mark.parametrize("name,exported,members", ENUMS, ids=[e[0] for e in ENUMS])
def test_enumeration_members_and_values(name, exported, members):
    enum = getattr(pyovra_sdk, name)
    assert list(enum.__entries) == [m for m, _ in members]
    for member, value in members:
        item = getattr(enum, member)
        assert int(item) == value and item.value == value
        assert item == enum(value)
        assert pickle.loads(pickle.dumps(item)) == item
        assert hash(item) == hash(enum(value))


# The module attribute each exported member name ends up as: the enumeration exported last wins.
EXPORTED_NAMES = [
    ("OVRA_ERR_UNKOWN", "OvraErrorCodes", 99999),
    ("Running", "JointStateType", 4),
    ("PowerOn", "StandardInputAction", 7),
    ("PowerOff", "StandardInputAction", 8),
    ("ReducedMode", "SafetyOutputRunState", 5),
    ("SystemEmergencyStop", "SafetyOutputRunState", 1),
    ("Unknown", "JointServoModeType", -1),
    ("Idle", "JointStateType", 2),
    ("Stopped", "RuntimeState", 6),
    ("Position", "JointServoModeType", 3),
    ("Torque", "JointServoModeType", 4),
    ("None", "StandardOutputRunState", 0),
    ("Unassigned", "SafetyOutputRunState", 0),
    ("SafeguardStop", "SafetyInputAction", 2),
    ("RobotEmergencyStop", "StandardOutputRunState", 8),
    ("FATAL", "TraceLevel", 0),
    ("NONE", "TaskFrameType", 0),
]


@pytest.mark.parametrize("name,enum,value", EXPORTED_NAMES, ids=[e[0] for e in EXPORTED_NAMES])
def test_exported_member_names(name, enum, value):
    item = getattr(pyovra_sdk, name)
    assert type(item) is getattr(pyovra_sdk, enum)
    assert int(item) == value


def test_unexported_enumerations_leave_the_module_alone():
    for name in ("Starting", "Stropping", "Tool", "Path", "Base"):
        assert not hasattr(pyovra_sdk, name)


def test_every_exported_member_is_in_the_module():
    for name, exported, members in ENUMS:
        if exported:
            for member, _ in members:
                assert hasattr(pyovra_sdk, member), member


def test_enumeration_oddities():
    assert pyovra_sdk.JointStateType.Idle.value == 2
    assert 1 not in [int(m) for m in pyovra_sdk.JointStateType.__members__.values()]
    assert pyovra_sdk.StandardOutputRunState.InternalEmergencyStop == pyovra_sdk.StandardOutputRunState.RobotEmergencyStop
    assert pyovra_sdk.StandardOutputRunState.ExternalEmergencyStop == pyovra_sdk.StandardOutputRunState.SystemEmergencyStop
    assert pyovra_sdk.RobotModeType.NoController.value == -1
    assert pyovra_sdk.OVRA_IK_UNKOWN_ERROR.name == "OVRA_IK_UNKOWN_ERROR"


def test_records_start_empty():
    msg = pyovra_sdk.RobotMsg()
    assert (msg.timestamp, msg.code, msg.source, msg.args, msg.level) == (0, 0, "", [], pyovra_sdk.TraceLevel.FATAL)
    recipe = pyovra_sdk.RtdeRecipe()
    assert (recipe.to_server, recipe.chanel, recipe.frequency, recipe.trigger, recipe.segments) == (False, 0, 0.0, 0, [])


def test_record_properties_read_and_write():
    msg = pyovra_sdk.RobotMsg()
    msg.timestamp = 2**64 - 1
    msg.code = -7
    msg.source = "joint 3"
    msg.level = pyovra_sdk.TraceLevel.WARNING
    assert (msg.timestamp, msg.code, msg.source, msg.level) == (2**64 - 1, -7, "joint 3", pyovra_sdk.TraceLevel.WARNING)
    with pytest.raises(TypeError):
        msg.timestamp = -1
    with pytest.raises(TypeError):
        msg.level = 2  # an int is not an enumeration member
    recipe = pyovra_sdk.RtdeRecipe()
    recipe.to_server, recipe.chanel, recipe.frequency, recipe.trigger = True, 5, 200.0, 1
    assert (recipe.to_server, recipe.chanel, recipe.frequency, recipe.trigger) == (True, 5, 200.0, 1)


@pytest.mark.parametrize("record,field", [("RobotMsg", "args"), ("RtdeRecipe", "segments")])
def test_list_properties_are_copies(record, field):
    obj = getattr(pyovra_sdk, record)()
    setattr(obj, field, ["a", "b"])
    assert getattr(obj, field) == ["a", "b"]
    read = getattr(obj, field)
    read.append("c")
    assert getattr(obj, field) == ["a", "b"]  # changing the copy leaves the record
    assert getattr(obj, field) is not getattr(obj, field)
    setattr(obj, field, read)
    assert getattr(obj, field) == ["a", "b", "c"]


def test_exception_type():
    exc = pyovra_sdk.OvraException
    assert issubclass(exc, Exception)
    assert exc.__module__ == "pyovra_sdk" and exc.__name__ == "OvraException"


FUNCTION_CASES = [
    ("errorCode2Str", 0, "Debug message {}"),
    ("returnValue2Str", 99999, "Unkown error occurred."),
    ("returnValue2Str", -3, "Unkown error occurred."),
    ("returnValue2Str", 11, "input/output error"),
]


@pytest.mark.parametrize("function,code,text", FUNCTION_CASES)
def test_text_functions(function, code, text):
    assert getattr(pyovra_sdk, function)(code) == text


def test_text_function_docstrings_and_arguments():
    assert pyovra_sdk.errorCode2Str.__doc__ == "Convert error code to string"
    assert pyovra_sdk.returnValue2Str.__doc__ == "Convert return value to string"
    with pytest.raises(TypeError):
        pyovra_sdk.returnValue2Str("1")
    with pytest.raises(TypeError):
        pyovra_sdk.errorCode2Str(code=0)  # positional only
