// The offline track: joint-angle way points gathered from the application or a text file, played
// back by the controller as one path buffer.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <locale>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/service/guard.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/sent_motions.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/time_seam.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::legacy::Stream;
using kest::legacy::withRobot;
using kest::legacy::writeLine;

namespace {

// Name and type of the controller path buffer the track is loaded into. The clear frees the buffer
// by the same name.
const char *const kBufferName = "rec";
constexpr int kBufferType = 2;
// Way points go 10 per pathBufferAppend request. A file is inserted into the local track 2000 at a
// time, each batch under its own lock.
constexpr std::size_t kAppendBatch = 10;
constexpr std::size_t kFileBatch = 2000;
constexpr double kEvalInterval = 0.005;
// Validity is polled at most 2000 times. The 2000th failure returns before pausing, so there are
// 1999 pauses of 5 ms, about 10 s in all.
constexpr int kValidityChecks = 2000;
constexpr std::chrono::milliseconds kValidityPoll{5};
const char *const kFileMissing = "sdk log: file not exist.";
const char *const kNotValid = "pathBufferValid ";
const char *const kBlanks = " \t\r\v\f";

// '\0' is excluded because strchr would match the string's terminator and call it blank.
bool isBlank(char c) { return c != '\0' && std::strchr(kBlanks, c) != nullptr; }
// Characters a number may begin with, which therefore cannot separate two numbers.
bool beginsNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// One line of six joint angles, separated by one character that is neither blank nor part of a
// number, blanks allowed around the numbers. False for anything else.
bool parseAngles(const std::string &line, double (&angles)[6])
{
    std::istringstream in(line);
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            while (isBlank(static_cast<char>(in.peek())))
                in.get();
            // Exactly one separator is allowed between numbers. "1, 2" passes. "1 2" fails because
            // the separator read is '2', which begins a number. "1,,2" fails because the second
            // comma cannot be read as a number.
            const int separator = in.get();
            if (separator == std::char_traits<char>::eof() || isBlank(static_cast<char>(separator)) ||
                beginsNumber(static_cast<char>(separator)))
                return false;
        }
        if (!(in >> angles[i]))
            return false;
    }
    // Only blanks may follow the sixth number, so a line with seven values fails.
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get())
        if (!isBlank(static_cast<char>(c)))
            return false;
    return true;
}

bool isBlankLine(const std::string &line) { return line.find_first_not_of(kBlanks) == std::string::npos; }

} // namespace

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(const std::vector<wayPoint_S> &wayPoints)
{
    Impl &d = *d_;
    std::lock_guard<std::mutex> lock(d.offline_track_mutex);
    d.offline_track.insert(d.offline_track.end(), wayPoints.begin(), wayPoints.end());
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(const char *fileName)
{
    std::ifstream file;
    // A null name leaves the stream closed, and it is reported like a missing file.
    if (fileName != nullptr)
        file.open(fileName);
    if (!file.is_open()) {
        writeLine(Stream::Out, kFileMissing);
        return ERR_PARAMETER;
    }
    // The whole file is read before anything is appended: a bad line refuses all of it.
    std::vector<wayPoint_S> wayPoints;
    std::string line;
    while (std::getline(file, line)) {
        if (isBlankLine(line))
            continue;
        wayPoint_S w{};
        if (!parseAngles(line, w.joint_angles))
            return ERR_PARAMETER;
        wayPoints.push_back(w);
    }
    // bad() reports a read error; reaching end of file alone ends the loop without setting it.
    if (file.bad())
        return ERR_PARAMETER;
    // A file holding only blank lines appends nothing and gives ERR_FAILED rather than
    // ERR_PARAMETER.
    if (wayPoints.empty())
        return ERR_FAILED;
    Impl &d = *d_;
    // For example, 4500 way points are inserted as batches of 2000, 2000 and 500.
    for (std::size_t at = 0; at < wayPoints.size(); at += kFileBatch) {
        const auto end =
            wayPoints.begin() + static_cast<std::ptrdiff_t>(std::min(at + kFileBatch, wayPoints.size()));
        std::lock_guard<std::mutex> lock(d.offline_track_mutex);
        d.offline_track.insert(d.offline_track.end(), wayPoints.begin() + static_cast<std::ptrdiff_t>(at),
                               end);
    }
    return ERR_SUCCESS;
}

int ServiceInterface::robotServiceOfflineTrackWaypointClear()
{
    Impl &d = *d_;
    return withRobot(d.robot, [&](RobotInterface &robot) {
        // The local list is cleared before the controller's buffer is freed. The result returned
        // is pathBufferFree's.
        std::lock_guard<std::mutex> lock(d.offline_track_mutex);
        d.offline_track.clear();
        return robot.getMotionControl()->pathBufferFree(kBufferName);
    });
}

int ServiceInterface::robotServiceOfflineTrackMoveStartup(bool)
{
    Impl &d = *d_;
    // This flag is set before loading begins; robotServiceOfflineTrackMoveStop clears it.
    d.offline_track_running = true;
    // A stop made on the service while the track loads ends the start-up: the track is not played.
    kest::legacy::SentMotions sent(*this, true);
    const int r = withRobot(d.robot, [&](RobotInterface &robot) {
        std::lock_guard<std::mutex> lock(d.offline_track_mutex);
        const auto motion = robot.getMotionControl();
        // Each step must succeed before the next: a partly loaded buffer is never played.
        int step =
            motion->pathBufferAlloc(kBufferName, kBufferType, static_cast<int>(d.offline_track.size()));
        if (step != 0)
            return step;
        std::vector<std::vector<double>> batch;
        for (std::size_t i = 0; i < d.offline_track.size(); ++i) {
            const auto &angles = d.offline_track[i].joint_angles;
            batch.emplace_back(std::begin(angles), std::end(angles));
            // A batch is sent at each 10th point and at the last point, so 25 points go as 10, 10
            // and 5. A stop is checked before each append.
            if (batch.size() == kAppendBatch || i + 1 == d.offline_track.size()) {
                if (sent.stopped())
                    return static_cast<int>(ERR_MOTION_INTERRUPTED);
                step = motion->pathBufferAppend(kBufferName, batch);
                if (step != 0)
                    return step;
                batch.clear();
            }
        }
        if (sent.stopped())
            return static_cast<int>(ERR_MOTION_INTERRUPTED);
        // Evaluation happens only after every append succeeded.
        step = motion->pathBufferEval(kBufferName, {}, {}, kEvalInterval);
        if (step != 0)
            return step;
        // Each failed check prints kNotValid. The 2000th failure gives ERR_MOTION_REQUEST before a
        // stop is checked.
        for (int checks = 1; !motion->pathBufferValid(kBufferName); ++checks) {
            writeLine(Stream::Out, kNotValid);
            if (checks == kValidityChecks)
                return static_cast<int>(ERR_MOTION_REQUEST);
            if (sent.stopped())
                return static_cast<int>(ERR_MOTION_INTERRUPTED);
            kest::legacy::sleepFor(kValidityPoll);
        }
        // The buffer is played only after all the checks above passed. The result reaches
        // sent.finish as r.
        return sent.send([&] { return motion->movePathBuffer(kBufferName); });
    });
    return sent.finish(r, false);
}

int ServiceInterface::robotServiceOfflineTrackMoveStop()
{
    // The flag is cleared before robotMoveStop, which stops the program when it runs and otherwise
    // the joints.
    d_->offline_track_running = false;
    return robotMoveStop();
}
