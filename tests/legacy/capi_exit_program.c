/* A C program that exits while another of its threads is inside the library: in a login, in a
 * blocking move, or in a callback on a polling thread. An exit handler registered before the
 * library is used waits for that thread, so the library's own exit handlers have run by the time
 * the thread goes on: nothing the thread uses may be gone (a sanitizer build reports it if it is).
 * Or a callback ends its own context and then exits the program itself (end-and-exit).
 * Against a controller at <host> <base_port> whose robot names come late (login) and whose arm
 * moves (move). The test sends SIGUSR1 once its controller has the request that shows the thread
 * inside the library (the thread's login asks for the robot names, its move is sent): the program
 * exits then.
 *   capi_exit_program <login|move|callback|end-and-exit> <host> <base_port>
 * Exit status 0 when the thread finished and nothing was reported.
 */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "ovra_sdk/legacy/capi.h"

static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static int worker_inside = 0;  /* the thread is in the library (or about to be) */
static int worker_done = 0;    /* the thread has left the library for good */
static int exiting = 0;        /* exit() has been called */
static int calls_after_exit = 0;

static int16_t handle = -1;
static const char *host;
static int port;
static volatile sig_atomic_t go = 0; /* the test's SIGUSR1 came */

static void set(int *flag, int value)
{
    pthread_mutex_lock(&mutex);
    *flag = value;
    pthread_mutex_unlock(&mutex);
}

static int get(const int *flag)
{
    int value;
    pthread_mutex_lock(&mutex);
    value = *flag;
    pthread_mutex_unlock(&mutex);
    return value;
}

static void pause_ms(long ms)
{
    const struct timespec pause = {ms / 1000, (ms % 1000) * 1000 * 1000};
    nanosleep(&pause, NULL);
}

/* Waits up to 20 s for `flag` to reach `value`. */
static int wait_for(const int *flag, int value)
{
    int i;
    for (i = 0; i < 2000; ++i) {
        if (get(flag) >= value)
            return 1;
        pause_ms(10);
    }
    return 0;
}

static void on_go(int signal_number)
{
    (void)signal_number;
    go = 1;
}

/* Waits up to 20 s for the test's SIGUSR1. */
static int wait_for_go(void)
{
    int i;
    for (i = 0; i < 2000 && !go; ++i)
        pause_ms(10);
    if (!go)
        fprintf(stderr, "capi_exit_program: no go from the test\n");
    return go;
}

/* Registered first, so it runs after the library's exit handlers. */
static void wait_for_worker(void)
{
    if (!wait_for(&worker_done, 1))
        fprintf(stderr, "capi_exit_program: the thread did not finish\n");
}

static void *log_in(void *unused)
{
    int result;
    (void)unused;
    set(&worker_inside, 1);
    result = rs_login(handle, host, port); /* waits for the robot names */
    fprintf(stderr, "capi_exit_program: login during exit: %d\n", result);
    set(&worker_done, 1);
    return NULL;
}

static void *move(void *unused)
{
    rs_wayPoint_S current;
    double target[6];
    int i, result;
    (void)unused;
    set(&worker_inside, 1);
    result = rs_get_current_waypoint(handle, &current);
    for (i = 0; i < 6; ++i)
        target[i] = current.joint_angles[i];
    target[5] += 0.2;
    if (result == 0)
        result = rs_move_joint(handle, target, true);
    fprintf(stderr, "capi_exit_program: move during exit: %d\n", result);
    set(&worker_done, 1);
    return NULL;
}

/* The first call once the program is about to exit stays inside for a while; a few more calls
 * after the exit began end the wait. */
static void on_joint_status(const rs_JointStatus *joints, int count, void *arg)
{
    (void)joints;
    (void)count;
    (void)arg;
    if (get(&worker_inside) == 1 && !get(&exiting)) {
        set(&worker_inside, 2);
        while (!get(&exiting))
            pause_ms(1);
        pause_ms(100);
    }
    if (get(&exiting)) {
        pthread_mutex_lock(&mutex);
        if (++calls_after_exit >= 3)
            worker_done = 1;
        pthread_mutex_unlock(&mutex);
    }
}

/* Ends its own context, whose destruction then waits for this thread, and exits the program. */
static void end_and_exit(const rs_JointStatus *joints, int count, void *arg)
{
    (void)joints;
    (void)count;
    (void)arg;
    if (rs_destory_context(handle) != 0)
        fprintf(stderr, "capi_exit_program: the end of the context failed\n");
    pause_ms(100); /* the reaper is joining this thread by now */
    set(&worker_done, 1);
    exit(0);
}

int main(int argc, char **argv)
{
    pthread_t worker;
    const char *scenario;

    if (argc < 4) {
        fprintf(stderr, "usage: %s <login|move|callback|end-and-exit> <host> <base_port>\n", argv[0]);
        return 2;
    }
    scenario = argv[1];
    host = argv[2];
    port = atoi(argv[3]);
    if (atexit(wait_for_worker) != 0)
        return 2;
    {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = on_go;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGUSR1, &action, NULL) != 0)
            return 2;
    }

    /* The first login makes the statics a login uses: their exit handlers run before ours. */
    if (rs_create_context(&handle) != 0 || rs_login(handle, host, port) != 0 ||
        rs_init_global_move_profile(handle) != 0) {
        fprintf(stderr, "capi_exit_program: no login\n");
        return 1;
    }
    if (strcmp(scenario, "login") == 0) {
        if (pthread_create(&worker, NULL, log_in, NULL) != 0 || pthread_detach(worker) != 0)
            return 2;
        wait_for(&worker_inside, 1);
        wait_for_go(); /* inside the login, waiting for the robot names */
    } else if (strcmp(scenario, "move") == 0) {
        if (pthread_create(&worker, NULL, move, NULL) != 0 || pthread_detach(worker) != 0)
            return 2;
        wait_for(&worker_inside, 1);
        wait_for_go(); /* the arm moves, the move waits for its end */
    } else if (strcmp(scenario, "callback") == 0) {
        if (rs_setcallback_realtime_joint_status(handle, on_joint_status, NULL) != 0)
            return 1;
        set(&worker_inside, 1);
        if (!wait_for(&worker_inside, 2))
            return 1;
    } else if (strcmp(scenario, "end-and-exit") == 0) {
        if (rs_setcallback_realtime_joint_status(handle, end_and_exit, NULL) != 0)
            return 1;
        wait_for(&worker_done, 1);
        pause_ms(20000); /* the callback's exit ends the program */
        fprintf(stderr, "capi_exit_program: the callback did not exit\n");
        return 1;
    } else {
        fprintf(stderr, "capi_exit_program: unknown scenario %s\n", scenario);
        return 2;
    }
    set(&exiting, 1);
    exit(0);
}
