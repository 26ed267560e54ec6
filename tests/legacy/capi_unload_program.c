/* Loads the shared library at run time, leaves a logged-in context with a callback running and
 * unloads the library: the callbacks go on, and the process exits cleanly without rs_uninitialize.
 *   capi_unload_program <library> <host> <base_port>
 */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capi_program_records.h"
#include "ovra_sdk/legacy/capi.h"

/* The library's function `name`, or NULL. */
static void (*function(void *library, const char *name))(void)
{
    void (*found)(void) = NULL;
    void *symbol = dlsym(library, name);
    if (symbol)
        memcpy(&found, &symbol, sizeof found);
    return found;
}

typedef int (*CreateContext)(int16_t *);
typedef int (*Login)(int16_t, const char *, int);
typedef int (*SetJointStatusCallback)(int16_t, rs_RealTimeJointStatusCallback, void *);

int main(int argc, char **argv)
{
    void *library;
    CreateContext create_context;
    Login login;
    SetJointStatusCallback set_callback;
    int16_t handle = -1;
    int seen;

    if (argc < 4) {
        fprintf(stderr, "usage: %s <library> <host> <base_port>\n", argv[0]);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    create_context = (CreateContext)function(library, "rs_create_context");
    login = (Login)function(library, "rs_login");
    set_callback = (SetJointStatusCallback)function(library, "rs_setcallback_realtime_joint_status");
    if (!create_context || !login || !set_callback) {
        fprintf(stderr, "the flat functions are not exported\n");
        return 1;
    }
    if (create_context(&handle) != 0 || login(handle, argv[2], atoi(argv[3])) != 0 ||
        set_callback(handle, count_record, NULL) != 0) {
        fprintf(stderr, "no logged-in context\n");
        return 1;
    }
    seen = more_records_than(0);
    if (seen < 0) {
        fprintf(stderr, "no joint status record\n");
        return 1;
    }
    if (dlclose(library) != 0) {
        fprintf(stderr, "dlclose: %s\n", dlerror());
        return 1;
    }
    /* The context's polling thread still runs the library's code. */
    if (more_records_than(seen + 2) < 0) {
        fprintf(stderr, "the callbacks stopped after the library was unloaded\n");
        return 1;
    }
    printf("capi_unload_program: the library outlived its unload\n");
    return 0;
}
