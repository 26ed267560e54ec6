#pragma once

// The legacy robot service: the class older applications link against, carried out over the
// robot API (RpcClient, the first robot's RobotInterface) and a real-time client (RtdeClient).
//
// Typical use: construct, robotServiceLogin(host, port, user, password), register the real-time
// callbacks, robotServiceInitGlobalMoveProfile(), then move and query the arm; robotServiceLogout()
// and destroy. Results are legacy codes: 0 success, 10000 and up failure (getErrDescByCode gives
// the text), 30000 not implemented, -1 where a method says so; failures come back as codes, not
// exceptions. A failed remote call writes its text and a line end to the standard error stream.
//
// Orientations (`Ori`) are scaled to unit length before they are used. One that is zero or holds
// NaN or an infinity is no rotation: a conversion gives NaN for it, and an operation that would
// send it to the controller in any form (a pose, an offset, a tool) returns 10002 with nothing sent.

#include <cstdint>
#include <string>
#include <vector>

#include "ovra_sdk/export.h"
#include "ovra_sdk/legacy/records.h"

/// The legacy robot service.
///
/// Copies share one service (links, callbacks, profile); the last copy logs out and disconnects.
/// Any thread may call a service's methods, also while another thread uses it: each kept value or
/// record is read and written whole, and a login while another login of the service runs returns
/// 10003. The registered callbacks run on its real-time polling thread.
///
/// A process that forks while services exist: the child has none of their threads, so it must
/// neither use nor destroy them or their copies (a call would send on the parent's links, the
/// destruction joins threads that are gone), nor let exit() destroy a static one: it execs, ends
/// with _exit() or keeps them. Services the child constructs work as in any process.
class OVRA_SDK_API ServiceInterface
{
public:
    /// The private part, shared by the copies.
    struct Impl;

    /// Creates the JSON-RPC and real-time clients (the real-time polling thread starts); no link
    /// is opened yet.
    ServiceInterface();
    /// Shares `other`'s service.
    ServiceInterface(const ServiceInterface &other);
    /// Shares `other`'s service; the service this object held ends when this was its last copy.
    ServiceInterface &operator=(const ServiceInterface &other);
    /// The last copy stops the real-time client (joining its thread), then logs out and
    /// disconnects the JSON-RPC client.
    ~ServiceInterface();

    // -----------------------------------------------------------------------------------------
    // Login, connection and version.

    /// Connects and logs in: JSON-RPC on port + 4, real-time on port + 10, then registers the
    /// real-time state (50 Hz) and message (200 Hz) topics for the callbacks. Null texts count as
    /// empty. Calling it again with the same host and port on a logged-in or logged-out service
    /// logs in again and replaces the two topics; with another host or port it first closes the
    /// links to the first. Returns the first of these that applies: 10002 for a base port whose
    /// links are no TCP ports (below 0 or above 65525; nothing is connected); 10003 while another
    /// login of the service runs or, for another host or port, while another operation of the
    /// service (on any thread, also one of several remote calls) still runs on the open links:
    /// nothing is changed and that operation ends on the controller it began with; 10003 for a host
    /// that is no numeric address; the code of a failed remote call of the JSON-RPC login; -1 when
    /// the message topic cannot be set, as whenever the real-time link cannot be opened or logged
    /// in ("Set message topic fail!" on the standard output stream): an address where nothing
    /// listens gives -1, not 10003; 10003 when the JSON-RPC link cannot be opened or logged in;
    /// 10004 when the controller names no robot; 10003 when the real-time login was not
    /// acknowledged in time, its topics set all the same; else 0.
    int robotServiceLogin(const char *host, int port, const char *userName, const char *password);
    /// As the first form, then reads the arm's DH parameters and model. Returns the first form's
    /// result when not 0 (outputs untouched); -1 when the DH parameters are incomplete (outputs
    /// untouched); else 0 or the code of a failed remote call. A model text the library does not
    /// know leaves `robotType` as it was.
    int robotServiceLogin(const char *host, int port, const char *userName, const char *password,
                          ovra_robot_namespace::RobotType &robotType,
                          ovra_robot_namespace::RobotDhPara &robotDhPara);
    /// Writes whether the JSON-RPC client is logged in.
    void robotServiceGetConnectStatus(bool &connectStatus);
    /// Logs both clients out; the links and topics stay. Returns 0.
    int robotServiceLogout();
    /// Powers the arm on and, once it is idle, starts it up: up to ten tries a second apart.
    /// With `verbose` true the progress goes to the standard output stream. Returns 0, the
    /// controller's non-zero power-on or start-up result, 10001 when the arm never became idle,
    /// 10004 before a login, or the code of a failed remote call.
    int robotServiceRobotHandShake(bool verbose);
    /// The library's version, "0.22.3".
    std::string getVersion();

    // -----------------------------------------------------------------------------------------
    // Real-time callbacks and log forwarding. A null function keeps the function registered
    // before; each registration returns 0. The functions run on the real-time polling thread, one
    // record at a time, and may call any method of this service or another: a registration made
    // there takes effect from the next record (the current one calls what was registered when it
    // began), and never waits for the record's other functions.

    /// Joint status of the six joints, 50 times a second.
    int robotServiceRegisterRealTimeJointStatusCallback(
        ovra_robot_namespace::RealTimeJointStatusCallback function, void *arg);
    /// The current way point, 50 times a second.
    int
    robotServiceRegisterRealTimeRoadPointCallback(ovra_robot_namespace::RealTimeRoadPointCallback function,
                                                  void *arg);
    /// Stored only: the end speed is never pushed.
    int robotServiceRegisterRealTimeEndSpeedCallback(ovra_robot_namespace::RealTimeEndSpeedCallback function,
                                                     void *arg);
    /// One call per controller message.
    int robotServiceRegisterRobotEventInfoCallback(ovra_robot_namespace::RobotEventCallback function,
                                                   void *arg);
    /// The step number (always 0), 50 times a second.
    int robotServiceRegisterMovepStepNumNotifyCallback(
        ovra_robot_namespace::RealTimeMovepStepNumNotifyCallback function, void *arg);
    /// Forwards the JSON-RPC client's log records, on the thread that makes the call that logs. The
    /// function may call any operation, of this service or another, also while that call reads a
    /// long reply ("Read more ..."): each call gets its own answer. Returns 0, or 10002 for a null
    /// function.
    int robotServiceRegisterLogPrintCallback(ovra_robot_namespace::RobotLogPrintCallback function, void *arg);

    // -----------------------------------------------------------------------------------------
    // Records: initialisers and error texts (usable without a service object).

    /// x, y, z := 0.
    static void initPosDataType(ovra_robot_namespace::Pos &position);
    /// w := 1; x, y, z := 0.
    static void initOriDataType(ovra_robot_namespace::Ori &orientation);
    /// Disabled, no offset, identity orientation.
    static void initMoveRelativeDataType(ovra_robot_namespace::MoveRelative &relative);
    /// Zeroes the joint angles; the pose is left as it is.
    static void initWayPointDataType(ovra_robot_namespace::wayPoint_S &wayPoint);
    /// Zero position, identity orientation.
    static void initToolInEndDescDataType(ovra_robot_namespace::ToolInEndDesc &tool);
    /// Every field zero, then the tool's orientation w := 1.
    static void initCoordCalibrateByJointAngleAndToolDataType(
        ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord);
    /// Six zeros.
    static void initToolInertiaDataType(ovra_robot_namespace::ToolInertia &inertia);
    /// Every field zero.
    static void initToolDynamicsParamDataType(ovra_robot_namespace::ToolDynamicsParam &dynamics);
    /// The text of a result code; empty for a code without text.
    static std::string getErrDescByCode(ovra_robot_namespace::RobotErrorCode code);

    // -----------------------------------------------------------------------------------------
    // Orientation conversions (usable without a service object and from any thread).

    /// Roll, pitch and yaw of a quaternion, scaled to unit length first, computed in single
    /// precision. A zero quaternion, or one holding NaN or an infinity, gives NaN angles. Returns 0.
    static int quaternionToRPY(const ovra_robot_namespace::Ori &orientation, ovra_robot_namespace::Rpy &rpy);
    /// The quaternion of roll, pitch and yaw (not normalised). Returns 0.
    static int RPYToQuaternion(const ovra_robot_namespace::Rpy &rpy, ovra_robot_namespace::Ori &orientation);
    /// The unit quaternion of a rotation matrix given row by row (nine values). Returns 0 (with
    /// `orientation` untouched for NaN values), or 10002 for a null matrix.
    static int robotServiceOriMatrixToQuaternion(const double *matrix,
                                                 ovra_robot_namespace::Ori &orientation);

    // -----------------------------------------------------------------------------------------
    // Global move profile and way-point list. The limits are read by every later move; the
    // refused values print a notice on the standard output stream and give 10018. The joint limits
    // (also those of MoveProfile_t) are degrees per second and degrees per second squared, sent to
    // the controller in radians (a joint move sends joint 1's, a joint teach the joint's velocity).
    // The end limits are sent as they are: the end-line limits are m/s and m/s²; the end-angle
    // velocity is rad/s, the speed of a rotating teach; the end-angle acceleration is rad/s², the
    // acceleration of a joint teach and of the joint stops (robotServiceTeachStop after a joint
    // teach, robotMoveStop and robotMoveFastStop while no program runs).

    /// Joint limits 25 degrees/s and degrees/s², end-line limits 3.0 m/s and m/s², no blend radius,
    /// no relative offset, empty list; the end-angle limits stay. Returns 0.
    int robotServiceInitGlobalMoveProfile();
    /// Six joint accelerations (degrees/s²) of at most 180 in magnitude; 0 or 10018.
    int robotServiceSetGlobalMoveJointMaxAcc(const ovra_robot_namespace::JointVelcAccParam &acc);
    /// Six joint velocities (degrees/s) of at most 180 in magnitude; 0 or 10018.
    int robotServiceSetGlobalMoveJointMaxVelc(const ovra_robot_namespace::JointVelcAccParam &velc);
    /// The joint accelerations.
    void robotServiceGetGlobalMoveJointMaxAcc(ovra_robot_namespace::JointVelcAccParam &acc);
    /// The joint velocities.
    void robotServiceGetGlobalMoveJointMaxVelc(ovra_robot_namespace::JointVelcAccParam &velc);
    /// End-line acceleration (m/s²) of at most 2 in magnitude; 0 or 10018.
    int robotServiceSetGlobalMoveEndMaxLineAcc(double acc);
    /// End-line velocity (m/s) of at most 2 in magnitude; 0 or 10018.
    int robotServiceSetGlobalMoveEndMaxLineVelc(double velc);
    /// End-angle acceleration (rad/s²) of at most 2 in magnitude; 0 or 10018.
    int robotServiceSetGlobalMoveEndMaxAngleAcc(double acc);
    /// End-angle velocity (rad/s) of at most 2 in magnitude; 0 or 10018.
    int robotServiceSetGlobalMoveEndMaxAngleVelc(double velc);
    /// The end-line acceleration.
    void robotServiceGetGlobalMoveEndMaxLineAcc(double &acc);
    /// The end-line velocity.
    void robotServiceGetGlobalMoveEndMaxLineVelc(double &velc);
    /// The end-angle acceleration.
    void robotServiceGetGlobalMoveEndMaxAngleAcc(double &acc);
    /// The end-angle velocity.
    void robotServiceGetGlobalMoveEndMaxAngleVelc(double &velc);
    /// Stores the jerk ratio; returns 0.
    int robotServiceSetJerkAccRatio(double ratio);
    /// The jerk ratio.
    void robotServiceGetJerkAccRatio(double &ratio);
    /// Empties the way-point list.
    void robotServiceClearGlobalWayPointVector();
    /// Appends a way point; returns 0.
    int robotServiceAddGlobalWayPoint(const ovra_robot_namespace::wayPoint_S &wayPoint);
    /// Appends the way point of six joint angles (the controller's forward kinematics gives its
    /// pose). Returns 0; 10001 when the kinematics fails; 10002 for a null array; 10004 before a
    /// login; or the code of a failed remote call.
    int robotServiceAddGlobalWayPoint(const double *jointAngle);
    /// Replaces `wayPoints` by a copy of the list.
    void robotServiceGetGlobalWayPointVector(std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);
    /// The blend radius.
    float robotServiceGetGlobalBlendRadius();
    /// A blend radius from 0 to 0.05; 0 or 10018.
    int robotServiceSetGlobalBlendRadius(float radius);
    /// The track playback cycle.
    double robotServiceGetTrackPlaybackCycle();
    /// Stores the track playback cycle; returns 0.
    int robotServiceSetTrackPlaybackCycle(double cycle);
    /// The circular loop count.
    int robotServiceGetGlobalCircularLoopTimes();
    /// Stores the circular loop count.
    void robotServiceSetGlobalCircularLoopTimes(int times);
    /// The relative offset of the joint and line moves, in the base frame; returns 0.
    int robotServiceSetMoveRelativeParam(const ovra_robot_namespace::MoveRelative &relative);
    /// The relative offset of the joint and line moves in `coord`; returns 0.
    int
    robotServiceSetMoveRelativeParam(const ovra_robot_namespace::MoveRelative &relative,
                                     const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord);
    /// No arrival ahead; returns 0.
    int robotServiceSetNoArrivalAhead();
    /// Arrival ahead by distance; returns 0.
    int robotServiceSetArrivalAheadDistanceMode(double distance);
    /// Stores the arrival-ahead time; returns 0.
    int robotServiceSetArrivalAheadTimeMode(double time);
    /// Stores the arrival-ahead blend distance; returns 0.
    int robotServiceSetArrivalAheadBlendDistanceMode(double distance);
    /// The coordinate system of the teach moves; returns 0.
    int robotServiceSetTeachCoordinateSystem(
        const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord);
    /// Waits for the end of the motion just commanded: up to four polls 50 ms apart that find no
    /// motion for it to start (a controller message meanwhile ends the wait with -1), then, with
    /// no time limit, until the controller's execution id changes. A query that fails or cannot be
    /// read is no answer: it is asked again 50 ms later. Returns 0; -1; 10004 before a login, when
    /// the link is lost or logged out, or when the context of the flat functions ends; or, when
    /// the queries have failed without a break for 2 s, the code of the failure.
    int waitarrive();

    // -----------------------------------------------------------------------------------------
    // Blocking moves (these and the relative, target-position, rotation and track moves below,
    // with isBlock true): while the links are up, once a motion command was accepted, or went
    // unanswered (its time-out) or answered unreadably (the controller may have taken it), the
    // call returns only when the arm stands: the motion has ended (waitarrive), or for the line
    // move with a profile the joints have arrived or stood still (moving slower than about
    // 2.5e-4 rad/s) for 2 s. The waits have no time limit while the controller reports the
    // motion running or the joints move. A step that fails after the motion, also by a time-out, gives its code after the
    // wait; a motion command that timed out gives 10004 after it. A reading of a wait that fails,
    // times out or has the wrong shape is read again: only readings failing without a break for
    // 2 s end the wait, with their code (10010 for the wrong shape); the line move with a profile
    // searches for the joints it waits for as part of its wait. What ends such a call while
    // the arm may still move: the link lost or logged out (robotServiceLogout on another thread),
    // as nothing can watch the arm then (10004, or the code of the first failure); and a
    // controller message while the motion starts (-1).
    //
    // Joint and line moves. A target is given as joint angles (a way point's pose is not read);
    // the global relative offset applies when enabled. A blocking move returns once the motion
    // has ended (waitarrive). Results: 0; 10001 when the controller refuses the motion; 10011
    // when the forward kinematics of the target fails; 21104 when no joint target is found for an
    // offset target; 10010 for a short answer; 10002 for a null array or an offset orientation
    // that is no rotation; 10004 before a login; or the code of a failed remote call.

    /// Moves the joints to the way point's joint angles with the first joint's limits (in radians).
    int robotServiceJointMove(const ovra_robot_namespace::wayPoint_S &wayPoint, bool isBlock);
    /// As the way-point form for six joint angles.
    int robotServiceJointMove(const double *jointAngle, bool isBlock);
    /// Stores the profile's joint limits, blend radius and tool for later moves, then moves the
    /// joints, with those limits and blend radius (whatever another thread sets meanwhile), to the
    /// angles with the profile's offset: composed after the pose for the flange frame
    /// (`frame_type` 1), else applied by the controller's path offset, which is disabled again on
    /// every way out once enabled, before the wait, also when the enable's answer came late, was
    /// lost or could not be read (the controller may have enabled it). A refused path-offset call
    /// gives 10001, with no motion when it is the enable or the set, after the wait when it is the
    /// disable.
    int robotServiceJointMove(const ovra_robot_namespace::MoveProfile_t &moveProfile,
                              const double *jointAngle, bool isBlock);
    /// Moves the flange along a line to the forward kinematics of the way point's joint angles.
    int robotServiceLineMove(const ovra_robot_namespace::wayPoint_S &wayPoint, bool isBlock);
    /// As the way-point form for six joint angles.
    int robotServiceLineMove(const double *jointAngle, bool isBlock);
    /// Stores the profile's line limits, blend radius and tool for later moves, then moves along a
    /// line, with those limits and blend radius, to the pose of the angles plus the profile's
    /// offset (value by value). A blocking move waits for the joints to come within 1e-4 of that
    /// pose's joint target: 10021 when they have stood still short of it for 2 s (joints that
    /// move, also away from it as a line's may, are never cut short); when no joint target is
    /// found for it the motion is stopped (robotMoveStop) and waited for (waitarrive), and the
    /// result is 21104; likewise, with their code, when the search's readings fail for 2 s.
    int robotServiceLineMove(const ovra_robot_namespace::MoveProfile_t &moveProfile, const double *jointAngle,
                             bool isBlock);
    /// Follows the six joint angles; returns the controller's result, 10002 for a null array,
    /// 10004 before a login, or the code of a failed remote call.
    int robotServiceFollowModeJointMove(const double *jointAngle);

    // -----------------------------------------------------------------------------------------
    // Relative and target-position moves.
    // The relative moves shift the arm from the pose it stands at by `relative` (its `enabled` is
    // not read) given in the user frame of `coord`'s calibration points (the base frame when they
    // make none), applied by the controller's path offset, which is disabled again on every way
    // out once enabled (also after an enable answered late or unreadably). A blocking move returns once the motion has ended (waitarrive). Results:
    // 0; 10001 when a path-offset call is refused; 10019 when the motion is refused; 10002 when
    // the offset's orientation is no rotation; for the joint move, 21104 when no joint target is
    // found and 10010 for a short one (no motion); 10004 before a login; or the code of a failed
    // remote call or of the wait.

    /// Moves along a line by the offset.
    int robotMoveLineToTargetPositionByRelative(
        const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
        const ovra_robot_namespace::MoveRelative &relative, bool isBlock);
    /// Moves the joints by the offset.
    int robotMoveJointToTargetPositionByRelative(
        const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
        const ovra_robot_namespace::MoveRelative &relative, bool isBlock);
    /// The six joint angles of the way-point form of getJointAngleByTargetPositionKeepCurrentOri;
    /// returns its result (the angles untouched when not 0), or 10002 for a null array.
    int getJointAngleByTargetPositionKeepCurrentOri(
        const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
        const ovra_robot_namespace::Pos &toolEndPosition, const ovra_robot_namespace::ToolInEndDesc &tool,
        double *jointAngle);
    /// A line move (robotServiceLineMove) to the way point that brings the tool end to
    /// `toolEndPosition` keeping the current orientation; the way point's non-zero result first.
    int robotMoveLineToTargetPosition(const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                                      const ovra_robot_namespace::Pos &toolEndPosition,
                                      const ovra_robot_namespace::ToolInEndDesc &tool, bool isBlock);
    /// As robotMoveLineToTargetPosition with a joint move (robotServiceJointMove).
    int robotMoveJointToTargetPosition(const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                                       const ovra_robot_namespace::Pos &toolEndPosition,
                                       const ovra_robot_namespace::ToolInEndDesc &tool, bool isBlock);

    // -----------------------------------------------------------------------------------------
    // Teach mode, move control, offline track and Tcp2Canbus.

    /// Jogs one joint (modes 1 to 6, at its velocity limit) or along (7 to 9, end-line velocity)
    /// or about (10 to 12, end-angle velocity) one axis of the teach frame, in the positive
    /// `direction` when true, until robotServiceTeachStop. Other modes send zero speeds with the
    /// command of the previous teach kind. Returns the controller's result; for a teach frame
    /// that cannot be converted, "Failed to set teaching coordinate system" on the standard error
    /// stream and the conversion's code (nothing sent); 10004 before a login; or the code of a
    /// failed remote call.
    int robotServiceTeachStart(ovra_robot_namespace::teach_mode mode, bool direction);
    /// Stops the jog of the last teach start; returns the controller's result.
    int robotServiceTeachStop();

    /// Appends way points to the offline track; returns 0.
    int
    robotServiceOfflineTrackWaypointAppend(const std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);
    /// Appends the way points of a text file: one line of six joint angles (radians) each,
    /// separated by one character such as a comma, blanks around it allowed; blank lines are
    /// skipped. Returns 0; 10001 when the file holds no way point; 10002 when a line is malformed
    /// (nothing appended) or the file cannot be opened ("sdk log: file not exist." on the standard
    /// output stream).
    int robotServiceOfflineTrackWaypointAppend(const char *fileName);
    /// Empties the offline track and frees the controller's path buffer; returns the controller's
    /// result of the freeing, 10004 before a login, or the code of a failed remote call.
    int robotServiceOfflineTrackWaypointClear();
    /// Loads the offline track into the controller's path buffer and plays it (the track stays).
    /// Returns 0; the controller's first non-zero result (nothing played); 10019 when the buffer
    /// is not valid after 2000 checks 5 ms apart; 10021 when a stop (robotMoveStop,
    /// robotMoveFastStop) was made while it loaded (nothing played); 10004 before a login; or the
    /// code of a failed remote call. The argument is not used.
    int robotServiceOfflineTrackMoveStartup(bool unused);
    /// Stops the offline track; returns robotMoveStop's result.
    int robotServiceOfflineTrackMoveStop();
    /// Enters the Tcp2Canbus mode; returns 0.
    int robotServiceEnterTcp2CanbusMode();
    /// Leaves the Tcp2Canbus mode (also from another thread, ending a list being sent); returns 0.
    int robotServiceLeaveTcp2CanbusMode();
    /// Sends six joint angles as a servo target; returns the controller's result, -1 for a null
    /// array, 10004 before a login, or the code of a failed remote call.
    int robotServiceSetRobotPosData2Canbus(const double *jointAngle);
    /// Sends the way points' joint angles in turn until the list ends, one is refused (its result)
    /// or the mode has been left ("Leave Tcp2Canbus Mode!" on the standard output stream, 0). A
    /// stop (robotMoveStop, robotMoveFastStop) made while it runs ends it: 10021, nothing sent
    /// after the stop.
    int robotServiceSetRobotPosData2Canbus(const std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);
    /// Not carried out: prints a notice; returns 30000.
    int startupOfflineExcitTrajService(const char *trajFile,
                                       ovra_robot_namespace::Robot_Dyn_identify_traj traj, int index,
                                       bool dir);
    /// Not carried out: prints a notice; returns 30000 with `results` unchanged.
    int getDynIdentifyResultsService(std::vector<int> &results);

    /// Stops (0), pauses (1) or resumes (2) the controller's program; returns the controller's
    /// result, 10002 for another command (nothing sent), 10004 before a login, or the code of a
    /// failed remote call.
    int rootServiceRobotMoveControl(ovra_robot_namespace::RobotMoveControlCommand command);
    /// Stops the motion: the program when it runs, else the joints (end-angle acceleration); when
    /// whether the program runs cannot be read (the controller's error, no answer in time, an
    /// answer that is no JSON-RPC reply) or the answer names no state it knows (an unknown or
    /// empty text, a number, null, an array: the program may run), both, the program first.
    /// Returns the stop's result (after a failed reading: 0 when the controller accepted either
    /// stop, else the reading's code, 10010 for a state it does not know), 10004 before a login,
    /// or the code of a failed remote call. getStatus of the runtime keeps its own reading (an
    /// unknown answer reads as Running).
    ///
    /// The calls of this service that move the arm (the moves, the follow-mode move, the teach
    /// start, the Tcp2Canbus data, the offline track's start-up) send no motion after it:
    /// - a call that has not sent its motion yet, still preparing it (kinematics, offsets, frames,
    ///   the conversion of a list, loading), gives 10021 with nothing sent;
    /// - a call that sends several motions in turn (tracks, the Tcp2Canbus list, the offline
    ///   track's start-up) ends at the stop whenever it comes: 10021, once the arm stands when
    ///   blocking;
    /// - a call of one motion whose motion went out before the stop goes on waiting for its end.
    /// A call that the stop ended gives 10021 whatever its remaining steps would give and whatever
    /// its request in flight brings (an answer, the controller's error, an answer late or of the
    /// wrong shape), writes no failure text and sends no further request of its preparation: it
    /// returns as soon as its request in flight ends. Only the undoing of a path offset it enabled
    /// still goes out (after the stop's requests if need be, never refused as busy). A wait of a
    /// blocking call counts no reading refused behind the stop's requests as failed: it reads
    /// again once they are done.
    ///
    /// While the links are up it is never refused because another call of this service holds the
    /// JSON-RPC link (a wait's reading, a list's step, the offline track's loading, another stop),
    /// as other requests are after 100 ms: it waits for the requests before it to end, by their
    /// answers or their time-outs, and goes out before that call's next request. Stops made at once
    /// go out one after another, each with its own requests.
    int robotMoveStop();
    /// As robotMoveStop, aborting a running program instead of stopping it.
    int robotMoveFastStop();

    // -----------------------------------------------------------------------------------------
    // Kinematics and coordinate calibration. A way point holds the flange pose; the controller's
    // kinematics work on the pose of its configured tool-centre point, which these convert.
    // An answer of the controller that holds fewer values than are read gives 10010.

    /// The way point of six joint angles (`size` must be 6): the flange pose of the controller's
    /// forward kinematics and the angles. Returns 0; 10002 for another size or a null array (no
    /// remote call); 10011 when the kinematics fails (the way point untouched); 10004 before a
    /// login; or the code of a failed remote call.
    int robotServiceRobotFk(const double *jointAngle, int size, ovra_robot_namespace::wayPoint_S &wayPoint);
    /// The joint angles nearest to six start angles that put the flange at `position` and
    /// `orientation`: the way point gets those angles and the given pose. Returns the controller's
    /// inverse-kinematics code (0 solved), 10002 for a null array or an orientation that is zero
    /// or not finite (nothing sent), 10004 before a login, or the code of a failed remote call.
    int robotServiceRobotIk(const double *startPointJointAngle, const ovra_robot_namespace::Pos &position,
                            const ovra_robot_namespace::Ori &orientation,
                            ovra_robot_namespace::wayPoint_S &wayPoint);
    /// Every inverse-kinematics solution for the flange pose: `wayPoints` is resized to their
    /// number and entry i gets solution i with the given pose. Results as the one-solution form.
    int robotServiceRobotIk(const ovra_robot_namespace::Pos &position,
                            const ovra_robot_namespace::Ori &orientation,
                            std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);
    /// The tool at the flange identified by the controller from up to 24 flange way points
    /// touching one point; `method` is not used. Returns the controller's identification code,
    /// 10022 for more than 24 way points, 10002 when an orientation is no rotation (no remote call
    /// for either), 10010 for a short answer; a failed remote call throws its OvraException.
    int robotServiceToolCalibration(const std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints,
                                    char method, ovra_robot_namespace::ToolInEndDesc &tool);
    /// As the first form with the positions of up to 6 `positions` paired with the orientations
    /// of `orientations`; 10022 for more than 6 orientations or fewer positions than
    /// orientations. `method` is not used.
    int robotServiceToolCalibration(const std::vector<ovra_robot_namespace::wayPoint_S> &positions,
                                    const std::vector<ovra_robot_namespace::wayPoint_S> &orientations,
                                    ovra_robot_namespace::ToolKinematicsOriCalibrateMathod method,
                                    ovra_robot_namespace::ToolInEndDesc &tool);
    /// The pose [x, y, z, rx, ry, rz] in the base frame of the user frame (`frame_type` 2) of
    /// three calibration points taken with `coord.tool`. Returns 0; 10002 for another frame type
    /// (no remote call); 10011 when a forward kinematics fails; 10015 for points too close or on
    /// one line (`pose` untouched); 10004 before a login; or the code of a failed remote call.
    int calculate_Feature_Poses(const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                                std::vector<double> &pose);
    /// The result of calculate_Feature_Poses for `coord`.
    int robotServiceCheckUserCoordinate(const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord);
    /// The user frame of `coord`: the base origin in the user frame (3 values), the base
    /// orientation in the user frame as a rotation matrix row by row (9) and the user frame's
    /// origin in the base frame (3). Results as calculate_Feature_Poses (arrays untouched on
    /// failure); 10002 for a null array.
    int robotServiceUserCoordinateCalibration(
        const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord, double baseOriginInUser[3],
        double baseRotationInUser[9], double userOriginInBase[3]);

    // -----------------------------------------------------------------------------------------
    // Frame conversions, circle points and target positions. A coordinate system's `frame_type`
    // is 0 for the base frame, 1 for the flange frame and 2 for the user frame of its three
    // calibration points; a tool is given at the flange.

    /// Appends to `result` the x, y, z of the middle of the arc from p1 to p3 that does not pass
    /// through p2 (each point: its first three values). Returns false, `result` untouched, for
    /// points that make no circle: fewer than three values, p2 or p3 on p1, or on one line.
    bool circleFourthPoint(const std::vector<double> &p1, const std::vector<double> &p2,
                           const std::vector<double> &p3, std::vector<double> &result);
    /// The tool end in the frame of `coord` of the flange pose `flangePosition`, `flangeOrientation`
    /// in the base frame. Returns 0; 10002 when the flange's or the tool's orientation is no
    /// rotation (base or user frame); for a user frame the results of calculate_Feature_Poses
    /// (outputs untouched when not 0).
    int baseToUserCoordinate(const ovra_robot_namespace::Pos &flangePosition,
                             const ovra_robot_namespace::Ori &flangeOrientation,
                             const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                             const ovra_robot_namespace::ToolInEndDesc &tool,
                             ovra_robot_namespace::Pos &toolEndPosition,
                             ovra_robot_namespace::Ori &toolEndOrientation);
    /// The tool end in the base frame of a flange pose in the base frame. Returns 0.
    int baseToBaseAdditionalTool(const ovra_robot_namespace::Pos &flangePosition,
                                 const ovra_robot_namespace::Ori &flangeOrientation,
                                 const ovra_robot_namespace::ToolInEndDesc &tool,
                                 ovra_robot_namespace::Pos &toolEndPosition,
                                 ovra_robot_namespace::Ori &toolEndOrientation);
    /// The flange pose in the base frame that puts the tool end at `toolEndPosition`,
    /// `toolEndOrientation` in the frame of `coord` (base or user frame). Returns 0; 10002 for
    /// another frame type or an orientation that is no rotation; for a user frame the results of
    /// calculate_Feature_Poses (outputs untouched when not 0).
    int userToBaseCoordinate(const ovra_robot_namespace::Pos &toolEndPosition,
                             const ovra_robot_namespace::Ori &toolEndOrientation,
                             const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                             const ovra_robot_namespace::ToolInEndDesc &tool,
                             ovra_robot_namespace::Pos &flangePosition,
                             ovra_robot_namespace::Ori &flangeOrientation);
    /// A point of the user frame of `coord`'s calibration points (no tool; `frame_type` not
    /// looked at) in the base frame, converted by the controller. Returns 0; 10011, 10015 or
    /// 10010 when the frame cannot be computed or the answer is short (`basePoint` untouched,
    /// nothing more sent); 10004 before a login. A failed remote call throws its OvraException.
    int userCoordPointToBasePoint(const ovra_robot_namespace::Pos &userPoint,
                                  const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                                  ovra_robot_namespace::Pos &basePoint);
    /// The tool orientation of a flange orientation, the tool turned by `toolInFlange`. Returns 0.
    static int endOrientation2ToolOrientation(ovra_robot_namespace::Ori &toolInFlange,
                                              const ovra_robot_namespace::Ori &flangeOrientation,
                                              ovra_robot_namespace::Ori &toolOrientation);
    /// The flange orientation of a tool orientation, the tool turned by `toolInFlange`. Returns 0.
    static int toolOrientation2EndOrientation(ovra_robot_namespace::Ori &toolInFlange,
                                              const ovra_robot_namespace::Ori &toolOrientation,
                                              ovra_robot_namespace::Ori &flangeOrientation);
    /// The way point that brings the tool end to `toolEndPosition` in the frame of `coord` (base
    /// or user frame) keeping the source way point's flange orientation, solved near its joint
    /// angles; the tool end keeps the orientation it has at the source. Returns the inverse
    /// kinematics' result, 10002 for another frame type, or the code of a failed conversion (10002
    /// when the source's or the tool's orientation is no rotation; nothing sent).
    int getTargetWaypointByPosition(const ovra_robot_namespace::wayPoint_S &source,
                                    const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                                    const ovra_robot_namespace::Pos &toolEndPosition,
                                    const ovra_robot_namespace::ToolInEndDesc &tool,
                                    ovra_robot_namespace::wayPoint_S &target);
    /// As getTargetWaypointByPosition from the arm's current pose and joint angles. Returns its
    /// results; 10010 for a short answer; 10002 (nothing sent) when the tool's orientation is no
    /// rotation; 10004 before a login. A failed remote call reading the current pose throws its
    /// OvraException.
    int getJointAngleByTargetPositionKeepCurrentOri(
        const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
        const ovra_robot_namespace::Pos &toolEndPosition, const ovra_robot_namespace::ToolInEndDesc &tool,
        ovra_robot_namespace::wayPoint_S &target);

    // -----------------------------------------------------------------------------------------
    // Robot control, power, start-up, status and parameters. Each needs a login (10004 before
    // it); a failed remote call gives its legacy code. Lists from the controller shorter than a
    // record needs give 10010, as do values that do not fit an integer field.

    /// Releases the brakes (0), powers off (1), switches force control off (4) or on (5), sets
    /// (8, 12) or clears (9, 13) a start-up flag; the other values up to 15 do nothing. Returns 0,
    /// the controller's non-zero result, or -1 for a command above 15.
    int rootServiceRobotControl(ovra_robot_namespace::RobotControlCommand command);
    /// Powers the arm on or off; returns the controller's result.
    int robotServicePowerControl(bool on);
    /// Releases the brakes; returns the controller's result.
    int robotServiceReleaseBrake();
    /// Powers on, releases the brakes and waits up to 5000 polls (1 ms apart) for the arm to run:
    /// about 5 s of pauses plus the 5000 answers, each within the request time-out (1 s; a request
    /// that fails ends the call with its code). Then sets the tool dynamics, the collision class,
    /// the start-up members and the global move profile, and reports the arm's state in `state`
    /// (some modes print a notice instead). Returns 0, or 10001 when the brakes stay on or the arm
    /// never runs.
    int rootServiceRobotStartup(const ovra_robot_namespace::ToolDynamicsParam &toolDynamics,
                                std::uint8_t collisionClass, bool flag1, bool flag2, std::int32_t value,
                                ovra_robot_namespace::ROBOT_SERVICE_STATE &state, bool unused);
    /// Stops the program and powers off; with `wait`, polls up to 10000 times (1 ms apart) for
    /// the power to be off. Returns 0.
    int robotServiceRobotShutdown(bool wait);
    /// Sends a tool of no mass; the stored dynamics stay. Returns the controller's result.
    int robotServiceSetNoneToolDynamicsParam();
    /// Stores and sends the tool dynamics; returns the controller's result.
    int robotServiceSetToolDynamicsParam(const ovra_robot_namespace::ToolDynamicsParam &toolDynamics);
    /// The tool dynamics last stored; returns 0.
    int robotServiceGetToolDynamicsParam(ovra_robot_namespace::ToolDynamicsParam &toolDynamics);
    /// Sends a tool offset of zero; the stored tool stays. Returns the controller's result.
    int robotServiceSetNoneToolKinematicsParam();
    /// Sends the tool as an offset, stores it, and polls up to 7 times (5 ms apart) for the
    /// controller to confirm it. Returns 0, -1 without a confirmation, or 10002 (nothing sent or
    /// stored) when the tool's orientation is no rotation.
    int robotServiceSetToolKinematicsParam(const ovra_robot_namespace::ToolInEndDesc &tool);
    /// The tool last stored; returns 0.
    int robotServiceGetToolKinematicsParam(ovra_robot_namespace::ToolInEndDesc &tool);
    /// Whether the arm is simulated (0) or real (1); returns 0.
    int robotServiceGetRobotWorkMode(ovra_robot_namespace::RobotWorkMode &mode);
    /// Simulates the arm (0) or drives the real one (1); other values make no call. Returns 0 or
    /// the controller's non-zero result.
    int robotServiceSetRobotWorkMode(ovra_robot_namespace::RobotWorkMode mode);
    /// Reads and stores the collision class; returns 0.
    int robotServiceGetRobotCollisionCurrentService(int &collisionClass);
    /// Stores and sends the collision class; returns 0 or the controller's non-zero result.
    int robotServiceSetRobotCollisionClass(int collisionClass);
    /// Recovers from a collision stop; returns the controller's result.
    int robotServiceCollisionRecover();
    /// The version numbers of the joints and the tool as texts; returns 0.
    int robotServiceGetRobotDevInfoService(ovra_robot_namespace::RobotDevInfo &info);
    /// The run state of the controller's program (other states leave `state`); returns 0.
    int robotServiceGetRobotCurrentState(ovra_robot_namespace::RobotState &state);
    /// Always true; returns 0.
    int robotServiceGetMacCommunicationStatus(bool &status);
    /// Whether the controller reports an arm (any mode but Disconnected); returns 0.
    int robotServiceGetIsRealRobotExist(bool &exist);
    /// Whether the stored range of joint 6 is exactly -180 to 180; returns 0.
    int robotServiceGetJoint6Rotate360EnableFlag(bool &enabled);
    /// Fills `count` joint statuses as the controller reads them (no scaling; error codes stay).
    /// Returns 0; -1 for a null array; 10010 when a list holds fewer than `count` values, a whole
    /// number lies beyond 64 bits or a value cannot be held by its float field (beyond the float
    /// range, NaN or an infinity): the joints before the first such one are written, the rest stay.
    int robotServiceGetRobotJointStatus(ovra_robot_namespace::JointStatus *jointStatus, int count);
    /// Current, voltage, temperature, emergency stops, power and whether the arm runs, each written
    /// as soon as it is read; the reserved bytes and end_speed stay. Returns 0, or 10010 when the
    /// current or voltage cannot be held by a float (beyond its range, NaN or an infinity) or the
    /// temperature lies beyond 64 bits: the fields read before it are written, the rest stay.
    int robotServiceGetRobotDiagnosisInfo(ovra_robot_namespace::RobotDiagnosis &diagnosis);
    /// The six joint angles; returns 0.
    int robotServiceGetJointAngleInfo(ovra_robot_namespace::JointParam &jointParam);
    /// The way point of the current joint angles: their forward kinematics' result, or 10006 (with
    /// "get joint angle error!" on standard output) when the angles cannot be read.
    int robotServiceGetCurrentWaypointInfo(ovra_robot_namespace::wayPoint_S &wayPoint);
    /// The six values of the tool's force sensor; returns 0.
    int robotServerGetToolForceSensorData(ovra_robot_namespace::ForceSensorData &data);
    /// Stores the six joint ranges; returns 0.
    int robotServiceSetJointRangeOfMotion(const ovra_robot_namespace::JointRangeOfMotion &range);
    /// The joint ranges last stored; returns 0.
    int robotServiceGetJointRangeOfMotion(ovra_robot_namespace::JointRangeOfMotion &range);
    /// The controller's joint position limits; returns 0.
    int robotServiceGetJointPositionLimit(ovra_robot_namespace::JointRangeOfMotion &range);
    /// Pauses the controller's program; returns the controller's result.
    int robotServiceSetRobotTesqPause(std::uint8_t unused);
    /// Starts (0) or stops (1) the controller's program; returns the controller's result, or -1
    /// for another command.
    int robotServiceSetRobotTesqStop(std::uint8_t command);

    // -----------------------------------------------------------------------------------------
    // Board and tool IO. Board IO is named by kind (RobotIoType) and either by name (the names
    // the list readers give: SI00, CI10, LI02, F3, U_DO_12, VI0, CO1, VO0, ...) or by address. A
    // name that does not fit its kind, a kind that is not served and an address beyond the count
    // give 10002. Each needs a login (10004 before it); a failed remote call gives its code.

    /// Appends every IO of the kinds in `types` with value -1.0 and an empty io_id. Returns 0, or
    /// 10002 when a kind is not served or a count exceeds 256 (the other kinds are still listed).
    /// A count that cannot be read ends the listing with its code, as any failed remote call
    /// does; the entries appended before it stay.
    int robotServiceGetBoardIOConfig(const std::vector<ovra_robot_namespace::RobotIoType> &types,
                                     std::vector<ovra_robot_namespace::RobotIoDesc> &configs);
    /// As robotServiceGetBoardIOConfig, with each IO's value as read by name (0.0 when the name is
    /// refused). A value that cannot be read ends the listing with its code, as a count does; the
    /// entries appended before it stay.
    int robotServiceGetBoardIOStatus(std::vector<ovra_robot_namespace::RobotIoType> types,
                                     std::vector<ovra_robot_namespace::RobotIoDesc> &statuses);
    /// Drives the standard digital (5) or analog (7) output of that name; returns the result of
    /// the address form, or 10002.
    int robotServiceSetBoardIOStatus(ovra_robot_namespace::RobotIoType type, std::string name, double value);
    /// Drives the standard digital (5, any value but 0.0 is high) or analog (7) output at
    /// `address`; returns the controller's result, or 10002 for another kind.
    int robotServiceSetBoardIOStatus(ovra_robot_namespace::RobotIoType type, int address, double value);
    /// Reads the IO of that name; returns the result of the address form, or 10002.
    int robotServiceGetBoardIOStatus(ovra_robot_namespace::RobotIoType type, std::string name, double &value);
    /// Reads the IO at `address` (digital IO as 1.0 or 0.0). Returns 0, or 10002 for a kind not
    /// served or an address beyond the count; a configurable or link address beyond both counts
    /// leaves `value` and returns 0.
    int robotServiceGetBoardIOStatus(ovra_robot_namespace::RobotIoType type, int address, double &value);
    /// Whether link input CI00 is high; returns 0 or the reader's code (then `online` is false).
    int robotServiceIsOnlineMode(bool &online);
    /// Whether link input CI01 is high; returns 0 or the reader's code (then `master` is untouched).
    int robotServiceIsOnlineMasterMode(bool &master);
    /// Supplies the tool with 0, 12 or 24 V; returns the controller's result.
    int robotServiceSetToolPowerVoltageType(ovra_robot_namespace::ToolPowerType type);
    /// The tool's supply; returns 0.
    int robotServiceGetToolPowerVoltageType(ovra_robot_namespace::ToolPowerType &type);
    /// The tool's supply in volts; returns 0.
    int robotServiceGetToolPowerVoltageStatus(double &voltage);
    /// Sets the supply and the four tool IO directions; returns 30000.
    int robotServiceSetToolPowerTypeAndDigitalIOType(ovra_robot_namespace::ToolPowerType type,
                                                     ovra_robot_namespace::ToolIOType io0,
                                                     ovra_robot_namespace::ToolIOType io1,
                                                     ovra_robot_namespace::ToolIOType io2,
                                                     ovra_robot_namespace::ToolIOType io3);
    /// Makes the tool IO an input (0) or an output; returns 0 or the controller's non-zero
    /// result.
    int robotServiceSetToolDigitalIOType(ovra_robot_namespace::ToolDigitalIOAddr address,
                                         ovra_robot_namespace::ToolIOType type);
    /// Appends the four tool digital IO with their direction and input value; returns 0.
    int robotServiceGetAllToolDigitalIOStatus(std::vector<ovra_robot_namespace::RobotIoDesc> &statuses);
    /// Drives the tool output high (0) or low (other); returns the controller's result.
    int robotServiceSetToolDOStatus(ovra_robot_namespace::ToolDigitalIOAddr address,
                                    ovra_robot_namespace::IO_STATUS status);
    /// As the address form for T_DI/O_00 .. T_DI/O_03; 10002 for another name.
    int robotServiceSetToolDOStatus(std::string name, ovra_robot_namespace::IO_STATUS status);
    /// The tool digital input of a 9-character name (T_DI/O_00 ..) as 1.0 or 0.0; returns 0, or
    /// 10002 for a name of another length.
    int robotServiceGetToolIoStatus(std::string name, double &value);
    /// Appends the two tool analog inputs with their values; returns 0.
    int robotServiceGetAllToolAIStatus(std::vector<ovra_robot_namespace::RobotIoDesc> &statuses);

    // -----------------------------------------------------------------------------------------
    // Safety configuration, firmware, joint parameters and speed regulation. Each remote one
    // needs a login (10004 before it); a failed remote call gives its code.

    /// Sends the joint speed, tool speed and force, momentum and power limits as the first set
    /// of safety limits, then the operational mode (1 automatic, 2 manual, else disabled).
    /// Returns 0, or 10001 when the controller refuses either.
    int robotServiceSetRobotSafetyConfig(const ovra_robot_namespace::RobotSafetyConfig &config);
    /// Starts a firmware update of the board (the arguments are not used); returns the
    /// controller's result.
    int robotServiceUpdateRobotBoardFirmware(ovra_robot_namespace::update_board_firmware_cmd command,
                                             void *data, std::uint16_t length);
    /// Whether the controller answers a firmware update with a non-zero result; returns 0.
    int robotServiceGetBoardFirmwareUpdateResultService(bool &result);
    /// The controller's software version number as decimal text; returns 0.
    int robotServiceGetServerVersionInfo(std::string &version);
    /// Stores the record; returns 0.
    int robotServiceSetRobotRecognitionParam(const ovra_robot_namespace::RobotRecongnitionParam &param);
    /// The record last stored; returns 0.
    int robotServiceGetRobotRecognitionParam(int unused, ovra_robot_namespace::RobotRecongnitionParam &param);
    /// Stores the record; returns 0.
    int robotServiceSetSeamTrackingParameters(const ovra_robot_namespace::SeamTracking &param);
    /// The record last stored; returns 0.
    int robotServiceGetSeamTrackingParameters(ovra_robot_namespace::SeamTracking &param);
    /// Fills `count` joints' currents, temperatures, servo modes, targets and limits as read
    /// (truncated, keeping the bits that fit each field). Returns 30000 (also for a count below
    /// 1), -1 for a null array, 10010 when a list is shorter than the count.
    int robotServiceGetJointCommonData(ovra_robot_namespace::JointCommonData *data, int count);
    /// Stores the record; returns 30000.
    int robotServiceSetRobotBaseParameters(const ovra_robot_namespace::RobotBaseParameters &param);
    /// The record last stored; returns 0.
    int robotServiceGetRobotBaseParameters(ovra_robot_namespace::RobotBaseParameters &param);
    /// Stores the record, whose reference speed the speed regulation uses; returns 0.
    int
    robotServiceSetRegulateSpeedModeParam(const ovra_robot_namespace::RegulateSpeedModeParamConfig_t &param);
    /// The record last stored; returns 0.
    int robotServiceGetRegulateSpeedModeParam(ovra_robot_namespace::RegulateSpeedModeParamConfig_t &param);
    /// Stores the record; returns 0.
    int robotServiceSetRobotJointsParameter(const ovra_robot_namespace::RobotJointsParameter &param);
    /// The record last stored; returns 0.
    int robotServiceGetRobotJointsParameter(ovra_robot_namespace::RobotJointsParameter &param);
    /// With `enable`, sets the speed fraction to the first joint's speed over the reference
    /// speed. Returns 0 (also without `enable`), or 10002 when the speed exceeds the reference,
    /// the reference is not a number above 0 or no joint speed is read.
    int robotServiceEnableRegulateSpeedMode(bool enable);

    // -----------------------------------------------------------------------------------------
    // Rotation and track moves.
    // The moves use the profile's line limits and blend radius; a blocking move returns once the
    // motion has ended (waitarrive). 10004 before a login; a failed remote call gives its code.

    /// Turns the tool about `rotateAxis` (three values, any length but 0; in the frame of `coord`)
    /// through the tool-centre point by `rotateAngle` radians; `coord` becomes the frame of the
    /// relative offset. Returns 0, the controller's non-zero result, 10002 for a zero or
    /// non-finite axis or angle (nothing changed), or the code of a user frame that cannot be built.
    int robotServiceRotateMove(const ovra_robot_namespace::CoordCalibrateByJointAngleAndTool &coord,
                               const double *rotateAxis, double rotateAngle, bool isBlock);
    /// robotServiceLineMove of a copy of the way point.
    int robotServiceRotateMoveToWaypoint(const ovra_robot_namespace::wayPoint_S &wayPoint, bool isBlock);
    /// The origin with its orientation fields holding the angle (w) and the axis (x, y, z), not a
    /// quaternion. Returns 0, or 10002 for a null axis.
    int robotServiceGetRotateTargetWaypiont(const ovra_robot_namespace::wayPoint_S &origin,
                                            const double *rotateAxis, double rotateAngle,
                                            ovra_robot_namespace::wayPoint_S &target);
    /// The axis turned by the (normalised) orientation. Returns 0, or 10002 for an orientation that
    /// is no rotation or a null array (`baseAxis` untouched).
    int robotServiceGetRotateAxisUserToBase(const ovra_robot_namespace::Ori &ori, const double *userAxis,
                                            double *baseAxis);
    /// Runs the global way points as lines (3), one spline (10), an arc through three (11) or a
    /// full circle through three (12). Returns 0; 30000 for another kind or an empty spline;
    /// 10002 for a count other than 3 (arc, circle), three points that make no circle or a way
    /// point whose orientation is no rotation (nothing sent); 21007 when the arm does not stand at
    /// the first way point; 21104 when no joint target is found for it; 10010 when the current
    /// joints are not as many as its joint target; the first refused line (the others are still
    /// sent), the result of a failed wait between lines (nothing is sent after it), or the first
    /// non-zero result of a spline or arc command (nothing after it; when blocking, given after
    /// the wait for what was accepted before it); 10021 when a stop (robotMoveStop,
    /// robotMoveFastStop) was made while it ran (nothing sent after the stop; when blocking, given
    /// once the arm stands).
    int robotServiceTrackMove(ovra_robot_namespace::move_track subMoveMode, bool isBlock);

    // -----------------------------------------------------------------------------------------
    // Operations kept for older applications that do nothing: they read no argument, touch no
    // state and return 0, 30000 (not implemented) or false.

    /// Returns 0.
    int robotServiceClearReducedModeError(std::uint8_t value);
    /// Returns 0.
    int robotServiceClearSystemEmergencyStop(std::uint8_t value);
    /// Returns 0; `name` is left as it is.
    int robotServiceGetRobotEthernetDeviceName(std::string &name);
    /// Returns 0.
    int robotServiceRobotSafetyguardResetSucc(std::uint8_t value);
    /// Returns 0.
    int robotServiceSetRealTimeEndSpeedPush(bool enable);
    /// Returns 0.
    int robotServiceSetRealTimeJointStatusPush(bool enable);
    /// Returns 0.
    int robotServiceSetRealTimeRoadPointPush(bool enable);
    /// Returns 0.
    int robotServiceSetRobotMaxACC(int acc);
    /// Returns 0.
    int robotServiceSetRobotTesqError(std::uint8_t *errors, int count);
    /// Returns 0.
    int robotServiceSetRobotProjectStartup();
    /// Returns 0.
    int robotServiceSetRobotProjectStop();
    /// Returns 0.
    int robotSetReducePara(double ratio, double *values, int count);

    /// Returns 30000.
    int HandlePosesFromFile(const char *path, const double *jointAngles,
                            ovra_robot_namespace::ToolInEndDesc &tool,
                            std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);
    /// Returns 30000.
    int belmorRoadPointHandle(const char *path, const double *jointAngles,
                              ovra_robot_namespace::ToolInEndDesc &tool,
                              ovra_robot_namespace::wayPoint_S &wayPoint);
    /// Returns 30000.
    int moveCacheTrack();
    /// Returns 30000.
    int moveBelmorTrack();
    /// Returns 30000.
    int parseFileAsRoadpointCollection(const char *path, ovra_robot_namespace::POSITION_ORIENTATION_TYPE type,
                                       const double *jointAngles,
                                       const ovra_robot_namespace::ToolInEndDesc &tool,
                                       std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);
    /// Returns 30000.
    int
    parsePoseListeAsRoadpointCollection(const double *jointAngles,
                                        const ovra_robot_namespace::ToolInEndDesc &tool,
                                        const std::vector<ovra_robot_namespace::PositionAndQuaternion> &poses,
                                        std::vector<ovra_robot_namespace::wayPoint_S> &wayPoints);
    /// Returns 30000.
    int parseRoadPointFileAndCacheResult(const char *path, const double *jointAngles,
                                         ovra_robot_namespace::ToolInEndDesc &tool,
                                         ovra_robot_namespace::wayPoint_S &wayPoint);
    /// Returns 30000.
    int robotServicEnableForceControlModeService(bool enable);
    /// Returns 30000.
    int robotServiceAppendObject2ConveyorTrackQueue(const ovra_robot_namespace::Pos &position,
                                                    const ovra_robot_namespace::Ori &orientation,
                                                    std::uint32_t timestamp);
    /// Returns 30000.
    int robotServiceEnableConveyorTrack();
    /// Returns 30000.
    int robotServiceEnableForceControlPlan(bool enable);
    /// Returns 30000.
    int robotServiceForceControlCalibrationZero();
    /// Returns 30000.
    int robotServiceGetConveyorEncoderVal(int &value);
    /// Returns 30000.
    int robotServiceGetForceControlModeAdmittancePatam(ovra_robot_namespace::AdmittancePatam_t &parameters);
    /// Returns 30000.
    int robotServiceGetForceControlModeExploreForceParam(double &force, double &distance);
    /// Returns 30000.
    int robotServiceGetTesqSafetyStatus(ovra_robot_namespace::TesqSafetyStatus &status);
    /// Returns 30000.
    int robotServiceGetRealtimeForceData(double *forces);
    /// Returns 30000.
    int robotServiceGetRobotGravityComponent(ovra_robot_namespace::RobotGravityComponent &component);
    /// Returns 30000.
    int robotServiceGetRobotSafetyConfig(ovra_robot_namespace::RobotSafetyConfig &config);
    /// Returns 30000.
    int robotServiceJointPosRecover(bool enable);
    /// Returns 30000.
    int robotServiceJointSaveDataFlash(int joint);
    /// Returns 30000.
    int robotServiceRefreshRobotArmParamter();
    /// Returns 30000.
    int robotServiceSetConveyorDir(int direction);
    /// Returns 30000.
    int robotServiceSetConveyorEncoderReset();
    /// Returns 30000.
    int robotServiceSetConveyorStartup();
    /// Returns 30000.
    int robotServiceSetConveyorStop();
    /// Returns 30000.
    int robotServiceSetConveyorTrackDownstream(double distance);
    /// Returns 30000.
    int robotServiceSetConveyorVelc(double velc);
    /// Returns 30000.
    int robotServiceSetEnableForceTeachWhenProjectIsRunning(bool enable);
    /// Returns 30000.
    int robotServiceSetEncoderValPerMeter(const std::uint32_t &value);
    /// Returns 30000.
    int robotServiceSetForceControlDamp(double *values);
    /// Returns 30000.
    int robotServiceSetForceControlMass(double *values);
    /// Returns 30000.
    int
    robotServiceSetForceControlModeAdmittancePatam(const ovra_robot_namespace::AdmittancePatam_t &parameters);
    /// Returns 30000.
    int robotServiceSetForceControlModeExploreForceParam(double force, double distance);
    /// Returns 30000.
    int robotServiceSetForceControlStiffness(double *values);
    /// Returns 30000.
    int robotServiceSetForceDeviation(double *values);
    /// Returns 30000.
    int robotServiceSetForceMaxValue(double *values);
    /// Returns 30000.
    int robotServiceSetJointParam_CurrentID(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_CurrentII(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_CurrentIP(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_PosD(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_PosDS(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_PosI(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_PosP(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_SpeedD(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_SpeedDS(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_SpeedI(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetJointParam_SpeedP(int joint, std::uint16_t value);
    /// Returns 30000.
    int robotServiceSetRobotAtOriginPose();
    /// Returns 30000.
    int robotServiceSetRobotCameraCalib(const ovra_robot_namespace::ToolInEndDesc &calibration);
    /// Returns 30000.
    int robotServiceSetRobotConveyorSystemDelay(double delay);
    /// Returns 30000.
    int robotServiceSetRobotConveyorTrackMaxAcc(double acc);
    /// Returns 30000.
    int robotServiceSetRobotConveyorTrackMaxVelc(double velc);
    /// Returns 30000.
    int robotServiceSetRobotJointOffset(ovra_robot_namespace::RobotJointOffset &offset);
    /// Returns 30000.
    int robotServiceSetRobotTool(const ovra_robot_namespace::ToolInEndDesc &tool);
    /// Returns 30000.
    int robotServiceSetStartWindowDownstream(double distance);
    /// Returns 30000.
    int robotServiceSetStartWindowUpstream(double distance);
    /// Returns 30000.
    int robotServiceSetWeaveMoveParameters(const ovra_robot_namespace::WeaveMove &weave);

    /// Returns false.
    bool robotServiceEnterRobotReduceMode();
    /// Returns false.
    bool robotServiceExitRobotReduceMode();

private:
    Impl *d_;
};

/// Does nothing.
OVRA_SDK_API void print_move_relative_offset(const ovra_robot_namespace::MoveRelative &relative);
/// Does nothing.
OVRA_SDK_API void print_plan(const ovra_robot_namespace::MoveProfile_t &profile);
/// Does nothing.
OVRA_SDK_API void print_tool_dynamics(const ovra_robot_namespace::ToolDynamicsParam &dynamics);
/// Does nothing.
OVRA_SDK_API void print_waypoint(const ovra_robot_namespace::wayPoint_S &wayPoint);
