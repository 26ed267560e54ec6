/* A C program that forks while contexts are open and busy: one logged in, with its real-time
 * callback running and a thread making remote calls on it, one never logged in. Each child does
 * one scenario and exits (exit(), so the library's exit handlers run):
 *   own     creates its own context, logs it in, makes a remote call, receives real-time records,
 *           ends it and uninitialises;
 *   parent  calls on the parent's contexts (wrongly): each call gives 1002, ending them and
 *           uninitialising touch nothing of the parent's.
 * The parent forks several times, waits for each child (a child that hangs is killed and reported),
 * then checks that its own context still works: records arrive, a remote call succeeds.
 *   capi_fork_program <own|parent> <host> <base_port>
 * Exit status 0 when every check held; each failed check is written to the standard error stream.
 */
#define _POSIX_C_SOURCE 200809L

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "capi_program_records.h"
#include "ovra_sdk/legacy/capi.h"

/* The allocator of AddressSanitizer (as the toolchain has it) is not fork-safe: a child inherits
 * its lock held by a thread that was allocating at the fork, and hangs in its first allocation
 * that needs it. Built for it (OVRA_QUIET_FORKS), the parent is quiet at each fork: its calling
 * thread stands still and its context is logged out (its polling thread reads nothing), then logged
 * in again; the fork waits until every other thread is blocked. The other builds fork while both
 * are busy. */
#ifdef OVRA_QUIET_FORKS
#  define QUIET_FORKS 1
#else
#  define QUIET_FORKS 0
#endif

enum
{
    kForks = 6
};

static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static int stop_calls = 0;   /* ends the parent's calling thread */
static int hold_calls = 0;   /* the calling thread stands still while set (QUIET_FORKS) */
static int calls_held = 0;   /* it does */
static int failed_calls = 0; /* remote calls of that thread that did not give 0 */
static int in_child = 0;

static const char *host;
static int port;
static int failures = 0;

/* LeakSanitizer counts the parent's threads in a child, where they do not run, and warns of false
 * leaks: only the parent is checked. */
int __lsan_is_turned_off(void);
int __lsan_is_turned_off(void) { return in_child; }

/* The program's own locks are held across a fork, as an application's must be, so that a child
 * never inherits one held by a thread it does not have (a callback counting a record). */
static void lock_all(void)
{
    pthread_mutex_lock(&records_mutex);
    pthread_mutex_lock(&mutex);
}

static void unlock_all(void)
{
    pthread_mutex_unlock(&mutex);
    pthread_mutex_unlock(&records_mutex);
}

static void check(int held, const char *what, int result)
{
    if (!held) {
        fprintf(stderr, "capi_fork_program: %s: %s gave %d\n", in_child ? "child" : "parent", what, result);
        ++failures;
    }
}

static int get(const int *value)
{
    int v;
    pthread_mutex_lock(&mutex);
    v = *value;
    pthread_mutex_unlock(&mutex);
    return v;
}

static void set(int *flag, int value)
{
    pthread_mutex_lock(&mutex);
    *flag = value;
    pthread_mutex_unlock(&mutex);
}

/* Whether every thread of the process but this one is blocked in a futex wait (a lock, a condition)
 * or a sleep, as the kernel shows it: none is reading, or allocating. */
static int others_blocked(void)
{
    const long self = (long)getpid(); /* the main thread's id, which calls this */
    int blocked = 1;
    DIR *tasks = opendir("/proc/self/task");
    struct dirent *task;
    if (!tasks)
        return 0;
    while (blocked && (task = readdir(tasks)) != NULL) {
        char path[64];
        FILE *file;
        long number = -1;
        const long tid = atol(task->d_name);
        if (tid <= 0 || tid == self)
            continue;
        snprintf(path, sizeof path, "/proc/self/task/%ld/syscall", tid);
        file = fopen(path, "r");
        if (!file)
            continue; /* ended meanwhile */
        if (fscanf(file, "%ld", &number) != 1) /* "running" */
            number = -1;
        fclose(file);
        blocked = number == SYS_futex || number == SYS_clock_nanosleep;
#ifdef SYS_nanosleep
        blocked = blocked || number == SYS_nanosleep;
#endif
    }
    closedir(tasks);
    return blocked;
}

/* Waits up to 10 s until others_blocked() holds. */
static int wait_until_others_blocked(void)
{
    int i;
    for (i = 0; i < 1000; ++i) {
        if (others_blocked())
            return 1;
        pause_ms(10);
    }
    return 0;
}

static int16_t parent_context = -1;
static int16_t idle_context = -1;

static void *keep_calling(void *unused)
{
    rs_wayPoint_S waypoint;
    (void)unused;
    while (!get(&stop_calls)) {
        int result;
        set(&calls_held, get(&hold_calls));
        if (get(&calls_held)) {
            pause_ms(1);
            continue;
        }
        result = rs_get_current_waypoint(parent_context, &waypoint);
        if (result != 0) {
            pthread_mutex_lock(&mutex);
            ++failed_calls;
            pthread_mutex_unlock(&mutex);
        }
    }
    return NULL;
}

static void own_context(void)
{
    int16_t handle = -1;
    rs_wayPoint_S waypoint;
    int result;
    result = rs_create_context(&handle);
    check(result == 0, "rs_create_context", result);
    check(handle != parent_context && handle != idle_context, "the new handle", handle);
    result = rs_login(handle, host, port);
    check(result == 0, "rs_login", result);
    result = rs_get_current_waypoint(handle, &waypoint);
    check(result == 0, "rs_get_current_waypoint", result);
    result = rs_setcallback_realtime_joint_status(handle, count_record, NULL);
    check(result == 0, "rs_setcallback_realtime_joint_status", result);
    /* Counted by the child's own context from here: the parent's callback has no thread here. */
    check(more_records_than(records_seen() + 2) >= 0, "waiting for real-time records", records_seen());
    result = rs_destory_context(handle);
    check(result == 0, "rs_destory_context", result);
    result = rs_uninitialize();
    check(result == 0, "rs_uninitialize", result);
}

static void parents_contexts(void)
{
    rs_wayPoint_S waypoint;
    bool connected = false;
    int result;
    result = rs_get_current_waypoint(parent_context, &waypoint);
    check(result == 1002, "rs_get_current_waypoint on the parent's context", result);
    result = rs_get_login_status(parent_context, &connected);
    check(result == 1002, "rs_get_login_status on the parent's context", result);
    result = rs_setcallback_realtime_joint_status(parent_context, count_record, NULL);
    check(result == 1002, "rs_setcallback_realtime_joint_status on the parent's context", result);
    result = rs_logout(parent_context);
    check(result == 1002, "rs_logout on the parent's context", result);
    result = rs_destory_context(parent_context);
    check(result == 1002, "rs_destory_context of the parent's context", result);
    result = rs_destory_context(idle_context);
    check(result == 1002, "rs_destory_context of the parent's idle context", result);
    result = rs_uninitialize();
    check(result == 0, "rs_uninitialize", result);
}

/* Waits up to 60 s for the child; kills it after that. */
static void wait_for_child(pid_t child, int index)
{
    int status = 0, i;
    for (i = 0; i < 6000; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        pause_ms(10);
    }
    if (i == 6000) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        check(0, "a child that did not finish (killed), number", index);
    } else if (WIFSIGNALED(status)) {
        check(0, "a child ended by a signal, number", WTERMSIG(status));
    } else {
        check(WEXITSTATUS(status) == 0, "a child's exit status", WEXITSTATUS(status));
    }
}

int main(int argc, char **argv)
{
    pthread_t caller;
    const char *scenario;
    rs_wayPoint_S waypoint;
    int i, result;

    if (argc < 4 || (strcmp(argv[1], "own") != 0 && strcmp(argv[1], "parent") != 0)) {
        fprintf(stderr, "usage: %s <own|parent> <host> <base_port>\n", argv[0]);
        return 2;
    }
    scenario = argv[1];
    host = argv[2];
    port = atoi(argv[3]);
    if (pthread_atfork(lock_all, unlock_all, unlock_all) != 0)
        return 2;

    if (rs_create_context(&parent_context) != 0 || rs_create_context(&idle_context) != 0 ||
        rs_login(parent_context, host, port) != 0 ||
        rs_setcallback_realtime_joint_status(parent_context, count_record, NULL) != 0 ||
        more_records_than(0) < 0) {
        fprintf(stderr, "capi_fork_program: no login\n");
        return 1;
    }
    if (pthread_create(&caller, NULL, keep_calling, NULL) != 0)
        return 2;

    for (i = 0; i < kForks; ++i) {
        pid_t child;
        fflush(stderr);
        if (QUIET_FORKS) {
            set(&hold_calls, 1);
            while (!get(&calls_held))
                pause_ms(1);
            result = rs_logout(parent_context);
            check(result == 0, "rs_logout before a fork", result);
            /* The polling thread's read comes back within 100 ms, and it waits then. */
            check(wait_until_others_blocked(), "waiting for the other threads to stand still", 0);
        }
        child = fork();
        if (child < 0) {
            check(0, "fork", -1);
            break;
        }
        if (child == 0) {
            in_child = 1;
            failures = 0;
            if (strcmp(scenario, "own") == 0)
                own_context();
            else
                parents_contexts();
            exit(failures == 0 ? 0 : 1);
        }
        if (QUIET_FORKS) {
            result = rs_login(parent_context, host, port);
            check(result == 0, "rs_login after a fork", result);
        }
        set(&hold_calls, 0);
        wait_for_child(child, i);
        pause_ms(20);
    }

    pthread_mutex_lock(&mutex);
    stop_calls = 1;
    pthread_mutex_unlock(&mutex);
    pthread_join(caller, NULL);
    check(get(&failed_calls) == 0, "remote calls during the forks that did not give 0, in number",
          get(&failed_calls));

    /* The parent's context is as it was. Its calling thread has ended: a call of this thread meanwhile
     * could find the link busy with one of that thread's. */
    check(more_records_than(records_seen() + 3) >= 0, "waiting for real-time records after the forks",
          records_seen());
    result = rs_get_current_waypoint(parent_context, &waypoint);
    check(result == 0, "rs_get_current_waypoint after the forks", result);
    result = rs_uninitialize();
    check(result == 0, "rs_uninitialize", result);
    return failures == 0 ? 0 : 1;
}
