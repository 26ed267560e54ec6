/* The legacy flat functions from C: create a context, log in to the controller's base port,
 * receive the joints' real-time status, read the joint angles, move a joint, log out and end the
 * context.
 *   legacy_flat_functions <host> <base_port>
 */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "ovra_sdk/legacy/capi.h"

/* Written by the callback on the context's polling thread, read by main. */
static pthread_mutex_t status_mutex = PTHREAD_MUTEX_INITIALIZER;
static int status_records = 0;
static float joint1_position = 0.0f;

static void on_joint_status(const rs_JointStatus *joints, int count, void *arg)
{
    (void)arg;
    if (count < 1)
        return;
    pthread_mutex_lock(&status_mutex);
    ++status_records;
    joint1_position = joints[0].position;
    pthread_mutex_unlock(&status_mutex);
}

/* Prints the result of a call and tells whether it succeeded. */
static int succeeded(const char *what, int result)
{
    if (result == 0)
        return 1;
    fprintf(stderr, "%s: %d %s\n", what, result, rs_get_error_information_by_errcode(-1, result));
    return 0;
}

int main(int argc, char **argv)
{
    const struct timespec pause = {0, 20 * 1000 * 1000};
    int16_t handle = -1;
    int records = 0;
    int waited;
    int ok = 1;

    if (argc < 3) {
        fprintf(stderr, "usage: %s <host> <base_port>\n", argv[0]);
        return 2;
    }
    rs_initialize();
    if (!succeeded("rs_create_context", rs_create_context(&handle)))
        return 1;
    if (!succeeded("rs_login", rs_login(handle, argv[1], atoi(argv[2])))) {
        rs_destory_context(handle);
        return 1;
    }

    /* The joints' status arrives 50 times a second on the context's polling thread. */
    ok = ok && succeeded("rs_setcallback_realtime_joint_status",
                         rs_setcallback_realtime_joint_status(handle, on_joint_status, NULL));
    for (waited = 0; ok && records < 5 && waited < 500; ++waited) {
        nanosleep(&pause, NULL);
        pthread_mutex_lock(&status_mutex);
        records = status_records;
        pthread_mutex_unlock(&status_mutex);
    }
    pthread_mutex_lock(&status_mutex);
    printf("%d joint status records, joint 1 at %.4f rad\n", status_records, joint1_position);
    pthread_mutex_unlock(&status_mutex);
    ok = ok && records >= 5;

    /* Read the joint angles, then turn joint 6 by 0.1 rad and wait until the arm is there. */
    {
        rs_wayPoint_S current;
        rs_JointVelcAccParam limits;
        double target[6];
        int i;
        ok = ok && succeeded("rs_get_current_waypoint", rs_get_current_waypoint(handle, &current));
        if (ok) {
            printf("joints:");
            for (i = 0; i < 6; ++i) {
                printf(" %.4f", current.joint_angles[i]);
                target[i] = current.joint_angles[i];
                limits.values[i] = 30.0; /* degrees per second (squared) */
            }
            printf(" rad\n");
            target[5] += 0.1;
            ok = succeeded("rs_init_global_move_profile", rs_init_global_move_profile(handle)) &&
                 succeeded("rs_set_global_joint_maxacc", rs_set_global_joint_maxacc(handle, &limits)) &&
                 succeeded("rs_set_global_joint_maxvelc", rs_set_global_joint_maxvelc(handle, &limits)) &&
                 succeeded("rs_move_joint", rs_move_joint(handle, target, true));
        }
        ok = ok && succeeded("rs_get_current_waypoint", rs_get_current_waypoint(handle, &current));
        if (ok)
            printf("joint 6 now at %.4f rad\n", current.joint_angles[5]);
    }

    ok = succeeded("rs_logout", rs_logout(handle)) && ok;
    /* No callback runs once the context has ended. */
    ok = succeeded("rs_destory_context", rs_destory_context(handle)) && ok;
    rs_uninitialize();
    return ok ? 0 : 1;
}
