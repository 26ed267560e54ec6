/* The flat functions from a C program: contexts, login, callbacks and the functions that only
 * check the handle, against a controller at <host> <base_port>. It returns from main with a second
 * context still logged in and its callbacks running, so its exit status also tells whether a
 * process ends cleanly without rs_uninitialize. Exit status 0 when every check held.
 *   capi_c_program <host> <base_port>
 */
#define _POSIX_C_SOURCE 200809L

#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "ovra_sdk/legacy/capi.h"

static int failures = 0;

#define CHECK(condition)                                                                                     \
  do {                                                                                                       \
    if (!(condition)) {                                                                                      \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                          \
      ++failures;                                                                                            \
    }                                                                                                        \
  } while (0)

/* What the callbacks of one context saw, written on its polling thread. */
typedef struct Seen
{
    pthread_mutex_t mutex;
    int joint_records;
    int joint_count;
    int way_points;
    double first_joint;
} Seen;

static void on_joint_status(const rs_JointStatus *joints, int count, void *arg)
{
    Seen *seen = (Seen *)arg;
    pthread_mutex_lock(&seen->mutex);
    ++seen->joint_records;
    seen->joint_count = count;
    seen->first_joint = joints[0].position;
    pthread_mutex_unlock(&seen->mutex);
}

static void on_way_point(const rs_wayPoint_S *way_point, void *arg)
{
    Seen *seen = (Seen *)arg;
    pthread_mutex_lock(&seen->mutex);
    ++seen->way_points;
    (void)way_point;
    pthread_mutex_unlock(&seen->mutex);
}

static void on_log(rs_LOG_LEVEL level, const char *message, void *arg)
{
    (void)level;
    (void)message;
    (void)arg;
}

static int records_of(Seen *seen)
{
    int records;
    pthread_mutex_lock(&seen->mutex);
    records = seen->joint_records < seen->way_points ? seen->joint_records : seen->way_points;
    pthread_mutex_unlock(&seen->mutex);
    return records;
}

/* Waits up to 10 s for `count` records on both callbacks. */
static int wait_for_records(Seen *seen, int count)
{
    const struct timespec pause = {0, 10 * 1000 * 1000};
    int i;
    for (i = 0; i < 1000; ++i) {
        if (records_of(seen) >= count)
            return 1;
        nanosleep(&pause, NULL);
    }
    return 0;
}

static Seen seen_first = {PTHREAD_MUTEX_INITIALIZER, 0, 0, 0, 0.0};
static Seen seen_open = {PTHREAD_MUTEX_INITIALIZER, 0, 0, 0, 0.0};

int main(int argc, char **argv)
{
    const int16_t unknown = -1;
    int16_t handle = unknown;
    int16_t open_handle = unknown;
    bool connected = false;
    bool socket = false;
    int port;

    if (argc < 3) {
        fprintf(stderr, "usage: %s <host> <base_port>\n", argv[0]);
        return 2;
    }
    port = atoi(argv[2]);

    CHECK(rs_initialize() == 0);
    CHECK(strcmp(rs_get_error_information_by_errcode(unknown, RS_ERR_PARAMETER), "Parameter error.") == 0);
    CHECK(strcmp(rs_get_error_information_by_errcode(unknown, 12345), "") == 0);
    CHECK(rs_set_login_credential("") == 1002);
    CHECK(rs_set_login_credential(NULL) == 1002);
    CHECK(rs_set_login_credential("KVTQ7R") == 0);

    CHECK(rs_create_context(&handle) == 0);
    CHECK(rs_create_context(&open_handle) == 0);
    CHECK(open_handle == handle + 1);
    CHECK(rs_create_context(NULL) == 1002);

    /* Log in; the functions that only check the handle. */
    CHECK(rs_login(handle, argv[1], port) == 0);
    CHECK(rs_get_login_status(handle, &connected) == 0 && connected);
    CHECK(rs_get_socket_status(handle, &socket) == 0 && socket);
    CHECK(rs_enable_push_realtime_joint_status(handle, true) == 0);
    CHECK(rs_enable_push_realtime_roadpoint(handle, true) == 0);
    CHECK(rs_enable_push_realtime_end_speed(handle, false) == 0);
    CHECK(rs_set_reduce_para(handle, 0.5, NULL, 0) == 0);
    CHECK(rs_get_robot_safety_status(handle) == RS_ERR_NOT_IMPLEMENTED);
    CHECK(rs_move_cached_track(handle) == RS_ERR_NOT_IMPLEMENTED);
    CHECK(rs_enter_reduce_mode(handle) == false);
    CHECK(rs_exit_reduce_mode(handle) == false);

    /* Unknown handles: 1002, or true for the bool functions; outputs untouched. */
    connected = false;
    CHECK(rs_get_login_status(unknown, &connected) == 1002 && !connected);
    CHECK(rs_logout(unknown) == 1002);
    CHECK(rs_setcallback_realtime_joint_status(unknown, on_joint_status, &seen_first) == 1002);
    CHECK(rs_get_gravity_component(unknown) == 1002);
    CHECK(rs_enter_reduce_mode(unknown) == true);

    /* Callbacks on the polling thread. */
    CHECK(rs_setcallback_robot_loginfo(handle, on_log, NULL) == 0);
    CHECK(rs_setcallback_robot_loginfo(handle, NULL, NULL) == RS_ERR_PARAMETER);
    CHECK(rs_setcallback_realtime_joint_status(handle, on_joint_status, &seen_first) == 0);
    CHECK(rs_setcallback_realtime_roadpoint(handle, on_way_point, &seen_first) == 0);
    CHECK(wait_for_records(&seen_first, 3));
    pthread_mutex_lock(&seen_first.mutex);
    CHECK(seen_first.joint_count == 6);
    pthread_mutex_unlock(&seen_first.mutex);

    /* Read the arm and move it: joint 6 by 0.1 rad, blocking until it is there. */
    {
        rs_wayPoint_S current;
        rs_JointStatus joints[6];
        rs_JointVelcAccParam limits;
        double target[6];
        int i;
        CHECK(rs_get_current_waypoint(handle, &current) == 0);
        CHECK(rs_get_joint_status(handle, joints) == 0);
        CHECK(rs_get_joint_status(handle, NULL) == 1002);
        for (i = 0; i < 6; ++i) {
            target[i] = current.joint_angles[i];
            limits.values[i] = 30.0;
        }
        target[5] += 0.1;
        CHECK(rs_init_global_move_profile(handle) == 0);
        CHECK(rs_set_global_joint_maxacc(handle, &limits) == 0);
        CHECK(rs_set_global_joint_maxvelc(handle, &limits) == 0);
        CHECK(rs_move_joint(handle, target, true) == 0);
        CHECK(rs_get_current_waypoint(handle, &current) == 0);
        CHECK(fabs(current.joint_angles[5] - target[5]) < 1e-3);
        CHECK(rs_move_joint(handle, NULL, true) == 1002);
    }

    /* End the first context: no callback afterwards, the handle is gone. */
    CHECK(rs_logout(handle) == 0);
    CHECK(rs_destory_context(handle) == 0);
    {
        const int records = records_of(&seen_first);
        const struct timespec pause = {0, 100 * 1000 * 1000};
        nanosleep(&pause, NULL);
        CHECK(records_of(&seen_first) == records);
    }
    CHECK(rs_destory_context(handle) == 1002);
    CHECK(rs_get_socket_status(handle, &socket) == 1002);

    /* The second context stays logged in, its callbacks running, when main returns. */
    CHECK(rs_login(open_handle, argv[1], port) == 0);
    CHECK(rs_setcallback_realtime_joint_status(open_handle, on_joint_status, &seen_open) == 0);
    CHECK(rs_setcallback_realtime_roadpoint(open_handle, on_way_point, &seen_open) == 0);
    CHECK(wait_for_records(&seen_open, 2));

    if (failures) {
        fprintf(stderr, "capi_c_program: %d checks failed\n", failures);
        return 1;
    }
    printf("capi_c_program: every check held\n");
    return 0;
}
