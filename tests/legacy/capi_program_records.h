/* For the C test programs: the real-time records of a context, counted by a callback. */
#ifndef OVRA_TESTS_LEGACY_CAPI_PROGRAM_RECORDS_H
#define OVRA_TESTS_LEGACY_CAPI_PROGRAM_RECORDS_H

#include <pthread.h>
#include <time.h>

#include "ovra_sdk/legacy/capi.h"

static pthread_mutex_t records_mutex = PTHREAD_MUTEX_INITIALIZER;
static int records = 0;

static inline void pause_ms(long ms)
{
    const struct timespec pause = {ms / 1000, (ms % 1000) * 1000 * 1000};
    nanosleep(&pause, NULL);
}

/* The joint-status callback that counts the records. */
static inline void count_record(const rs_JointStatus *joints, int count, void *arg)
{
    (void)joints;
    (void)count;
    (void)arg;
    pthread_mutex_lock(&records_mutex);
    ++records;
    pthread_mutex_unlock(&records_mutex);
}

static inline int records_seen(void)
{
    int seen;
    pthread_mutex_lock(&records_mutex);
    seen = records;
    pthread_mutex_unlock(&records_mutex);
    return seen;
}

/* Waits up to 10 s until more than `count` records arrived: their number then, else -1. */
static inline int more_records_than(int count)
{
    int i, seen = 0;
    for (i = 0; i < 1000; ++i) {
        seen = records_seen();
        if (seen > count)
            return seen;
        pause_ms(10);
    }
    return -1;
}

#endif /* OVRA_TESTS_LEGACY_CAPI_PROGRAM_RECORDS_H */
