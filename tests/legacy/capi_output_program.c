/* A C program whose standard output is a pipe of the test (output_sink_test.cpp), for what the
 * legacy notices do there:
 *   stuck  fills the pipe (the test does not read it yet), lets a thread's notice block in its
 *          write, writes "notice stuck" to the standard error stream, then forks: it writes
 *          "fork returned after <ms> ms" there, and ends once the test has drained the pipe. The
 *          child checks that it finds the standard output's lock free.
 *   lines  two threads write notices and a third the application's own lines, kLines each.
 *   capi_output_program <stuck|lines>
 * Exit status 0 when every check held; each failed check is written to the standard error stream.
 */
#define _GNU_SOURCE /* syscall(SYS_gettid) */

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "capi_program_records.h"
#include "ovra_sdk/legacy/capi.h"

enum
{
    kLines = 500
};

static int16_t context = -1;
static int failures = 0;

static void check(int held, const char *what, long value)
{
    if (!held) {
        fprintf(stderr, "capi_output_program: %s: %ld\n", what, value);
        ++failures;
    }
}

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* Writes dots to the standard output until the pipe takes no more: 0, or -1 when it is no pipe. */
static int fill_output(void)
{
    char dots[4096];
    struct stat output;
    int flags;
    if (fstat(1, &output) != 0 || !S_ISFIFO(output.st_mode)) {
        check(0, "the standard output is no pipe", 0);
        return -1;
    }
    flags = fcntl(1, F_GETFL);
    memset(dots, '.', sizeof dots);
    check(flags >= 0 && fcntl(1, F_SETFL, flags | O_NONBLOCK) == 0, "making the output non-blocking", errno);
    while (write(1, dots, sizeof dots) > 0) {
    }
    check(errno == EAGAIN || errno == EWOULDBLOCK, "filling the output", errno);
    check(fcntl(1, F_SETFL, flags) == 0, "making the output blocking again", errno);
    return 0;
}

static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static long notice_thread = 0; /* its kernel thread id, once it runs */

static void *refuse_acc(void *result)
{
    pthread_mutex_lock(&mutex);
    notice_thread = syscall(SYS_gettid);
    pthread_mutex_unlock(&mutex);
    *(int *)result = rs_set_global_end_max_line_acc(context, 3.0); /* "moveMaxAcc is greater..." */
    return NULL;
}

/* Whether thread `tid` waits in a write to the standard output: the kernel shows the call it is
 * blocked in, and the only write there is the notice's. */
static int blocked_in_output_write(long tid)
{
    char path[64], text[256];
    long call = -1;
    unsigned long fd = 0;
    ssize_t length;
    int file;
    snprintf(path, sizeof path, "/proc/self/task/%ld/syscall", tid);
    file = open(path, O_RDONLY);
    if (file < 0)
        return 0;
    length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    return sscanf(text, "%ld %lx", &call, &fd) == 2 && call == SYS_write && fd == 1;
}

static void stuck(void)
{
    pthread_t notice;
    int result = 0, status = -1, i;
    long tid = 0;
    pid_t child;
    double before, after;

    if (fill_output() != 0)
        return;
    check(pthread_create(&notice, NULL, refuse_acc, &result) == 0, "pthread_create", 0);
    /* Up to 60 s for the notice to be stuck: slow under the sanitizers, with every core busy. */
    for (i = 0; i < 60000; ++i) {
        pthread_mutex_lock(&mutex);
        tid = notice_thread;
        pthread_mutex_unlock(&mutex);
        if (tid != 0 && blocked_in_output_write(tid))
            break;
        pause_ms(1);
    }
    check(i < 60000, "the notice never blocked in its write, thread", tid);
    fprintf(stderr, "notice stuck\n");

    before = now_ms();
    child = fork();
    if (child == 0)
        _exit(ftrylockfile(stdout) == 0 ? 0 : 3);
    after = now_ms();
    fprintf(stderr, "fork returned after %.3f ms\n", after - before);
    check(child > 0, "fork", errno);
    if (child > 0) {
        check(waitpid(child, &status, 0) == child, "waitpid", errno);
        check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
              "the child found the standard output's lock held, status", status);
    }

    pthread_join(notice, NULL); /* once the test drains the pipe */
    check(result == RS_ERR_MOTION_VARIABLE, "rs_set_global_end_max_line_acc gave", result);
}

static void *acc_notices(void *unused)
{
    int i;
    (void)unused;
    for (i = 0; i < kLines; ++i)
        rs_set_global_end_max_line_acc(context, 3.0);
    return NULL;
}

static void *velc_notices(void *unused)
{
    int i;
    (void)unused;
    for (i = 0; i < kLines; ++i)
        rs_set_global_end_max_line_velc(context, 3.0);
    return NULL;
}

static void *application_lines(void *unused)
{
    int i;
    (void)unused;
    for (i = 0; i < kLines; ++i)
        fputs("application line\n", stdout);
    return NULL;
}

static void lines(void)
{
    void *(*const bodies[])(void *) = {acc_notices, velc_notices, application_lines};
    pthread_t threads[3];
    int i;
    for (i = 0; i < 3; ++i)
        check(pthread_create(&threads[i], NULL, bodies[i], NULL) == 0, "pthread_create", i);
    for (i = 0; i < 3; ++i)
        pthread_join(threads[i], NULL);
}

int main(int argc, char **argv)
{
    if (argc < 2 || (strcmp(argv[1], "stuck") != 0 && strcmp(argv[1], "lines") != 0)) {
        fprintf(stderr, "usage: %s <stuck|lines>\n", argv[0]);
        return 2;
    }
    if (rs_create_context(&context) != 0) {
        fprintf(stderr, "capi_output_program: no context\n");
        return 1;
    }
    if (strcmp(argv[1], "stuck") == 0)
        stuck();
    else
        lines();
    check(rs_uninitialize() == 0, "rs_uninitialize", 0);
    fflush(stdout);
    return failures == 0 ? 0 : 1;
}
