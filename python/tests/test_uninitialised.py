"""Objects made by __new__ alone hold no native object: every function of the module that is
handed one (as `self` or as another argument) raises TypeError before it converts or calls
anything. Each row runs in its own interpreter, so that a crash fails the row, not the run."""

import pytest

# Calls every function of the class on an object made by __new__ alone: every method, property
# accessor and static function found in its dictionary and its bases' in the module (the slots
# Python itself fills, such as the clients' empty __del__, are none of the module's), with the
# object as the only argument (so the check must come before the arguments are matched). Then the
# row's own calls with real arguments. Prints one line per call that did not raise the TypeError.
SCRIPT = """
import types, pyovra_sdk
klass = KLASS
o = klass.__new__(klass)
def functions():
    for base in klass.__mro__:
        if base.__module__ != "pyovra_sdk":
            continue
        for name, value in vars(base).items():
            if isinstance(value, property):
                yield name + ".fget", lambda: value.fget(o)
                if value.fset is not None:
                    yield name + ".fset", lambda: value.fset(o, None)
            elif callable(value) and not isinstance(value, types.WrapperDescriptorType) \\
                    and name not in ("__init__", "__new__", "__setstate__"):
                yield name, lambda: value(o)
def refused(name, call):
    try:
        call()
    except TypeError as e:
        if "object is not initialised: it was made by __new__ without __init__" in str(e):
            return True
        print(name, "raised", repr(e))
        return False
    except BaseException as e:
        print(name, "raised", repr(e))
        return False
    print(name, "returned")
    return False
counted = sum(refused(name, call) for name, call in functions())
CALLS
print("refused", counted)
"""

# class: calls with real arguments (each must be refused too)
ROWS = {
    "RpcClient": ["o.setLogHandler(print)", "o.hasConnected()", "o.connect('127.0.0.1', 1)",
                  "o.login('u', 'p')", "o.setRequestTimeout(10)", "o.getRobotNames()",
                  "o.getRobotInterface('rob1')"],
    "RtdeClient": ["o.setLogHandler(print)", "o.hasConnected()", "o.hasLogined()",
                   "o.hasConnected1(print)", "o.subscribe(1, print)", "o.publish(1, print)",
                   "o.setTopic(False, ['timestamp'], 10.0, 0)"],
    "ScriptClient": ["o.subscribeScriptError(print)", "o.subscribeScriptError2(print)",
                     "o.subscribeVariableUpdate(print)", "o.hasConnected()", "o.sendString('x')",
                     "o.send('n', lambda writer: 0)", "o.connect('127.0.0.1', 1)"],
    "OvraApi": ["o.getRobotNames()", "o.getMath()", "o.getRobotInterface('rob1')"],
    "RuntimeMachine": ["o.getStatus()", "o.loadProgram('p')"],
    "SystemInfo": ["o.getInterfaceVersionCode()"],
    "Math": ["o.poseAdd([0.0] * 6, [0.0] * 6)"],
    "Serial": ["o.serialClose('s')"],
    "Socket": ["o.socketClose('s')"],
    "RegisterControl": ["o.getBoolInput(0)"],
    "RobotInterface": ["o.getRobotState()", "o.getMotionControl()"],
    "RobotConfig": ["o.getName()", "o.getDof()"],
    "MotionControl": ["o.stopJoint(1.0)", "o.getSpeedFraction()"],
    "ForceControl": ["o.fcDisable()", "o.isFcEnabled()"],
    "IoControl": ["o.getStandardDigitalInputNum()", "o.setStandardDigitalOutput(0, True)"],
    "SyncMove": ["o.sync()", "o.syncMoveOn('s', {'rob1'})"],
    "RobotAlgorithm": ["o.forwardKinematics([0.0] * 6)"],
    "RobotManage": ["o.poweron()", "o.poweroff()"],
    "RobotState": ["o.getRobotModeType()", "o.getJointPositions()"],
    "Trace": ["o.peek(1, 0)"],
    "InputParser": ["o.popInt32()", "o.popVectorDouble()", "o.popRobotMsgVector()"],
    "OutputBuilder": ["o.push(1)", "o.push([1.0])", "o.push('text')"],
    "ScriptWriter": ["o.end()", "o.append('x')", "o.append('x', 1)"],
    "RobotMsg": ["o.code", "o.args", "o.source", "setattr(o, 'code', 1)", "setattr(o, 'args', ['a'])"],
    "RtdeRecipe": ["o.segments", "o.chanel", "setattr(o, 'segments', ['a'])"],
    "TraceLevel": ["int(o)", "o.name", "o.value", "o == pyovra_sdk.FATAL", "hash(o)", "repr(o)"],
    "JointStateType": ["int(o)", "o.name", "o != pyovra_sdk.JointStateType.Idle"],
    "RefFrameType": ["int(o)", "str(o)"],
    # A Python subclass made by __new__ alone, its base's methods and its own.
    "type('Sub', (pyovra_sdk.RtdeClient,), {'own': lambda self: self.hasLogined()})":
        ["o.hasLogined()", "o.own()", "o.subscribe(1, print)"],
}


def calls_refused(calls):
    return "\n".join("counted += refused(%r, lambda: %s)" % (call, call) for call in calls)


@pytest.mark.parametrize("klass", sorted(ROWS))
def test_every_function_refuses_an_object_made_by_new_alone(run_isolated, klass):
    calls = ROWS[klass]
    expression = klass if "(" in klass else "pyovra_sdk." + klass
    result = run_isolated(SCRIPT.replace("KLASS", expression).replace("CALLS", calls_refused(calls)),
                          timeout=30)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[:-1] == []
    assert lines[-1].startswith("refused ")
    assert int(lines[-1].split()[1]) >= len(calls) + 1


# An initialised object handed an uninitialised one as another argument, and an object made by
# __new__ that __init__ then initialises (pickling an enumeration member goes that way).
ARGUMENTS = """
import pickle, pyovra_sdk
level = pyovra_sdk.TraceLevel.__new__(pyovra_sdk.TraceLevel)
msg = pyovra_sdk.RobotMsg()
results = []
for call in (lambda: pyovra_sdk.FATAL == level, lambda: setattr(msg, "level", level),
             lambda: pyovra_sdk.TraceLevel.__int__(level)):
    try:
        results.append(repr(call()))
    except TypeError as e:
        results.append("TypeError" if "not initialised" in str(e) else repr(e))
client = pyovra_sdk.RpcClient.__new__(pyovra_sdk.RpcClient)
client.__init__()
member = pyovra_sdk.TraceLevel.__new__(pyovra_sdk.TraceLevel)
member.__setstate__(2)
print(results, msg.level.name, client.hasConnected(), member.name,
      pickle.loads(pickle.dumps(pyovra_sdk.DEBUG)).name)
"""


def test_an_uninitialised_argument_is_refused_and_init_still_initialises(run_isolated):
    result = run_isolated(ARGUMENTS, timeout=30)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "['TypeError', 'TypeError', 'TypeError'] FATAL False WARNING DEBUG"
