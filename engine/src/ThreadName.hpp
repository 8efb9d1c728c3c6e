#pragma once

// Names the calling thread as tools show it (top -H, /proc/PID/task/TID/comm, a debugger):
// at most 15 characters on Linux.
#if defined(__linux__)
#include <pthread.h>
#endif

namespace eng::detail {

inline void nameThisThread(const char* name) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), name);
#else
    (void)name;
#endif
}

} // namespace eng::detail
