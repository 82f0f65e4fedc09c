#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "wireless/engine/worker_thread_system.h"

namespace orv {

void NameCurrentThread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

// An unprivileged user may not raise priority (EPERM), and then the thread runs at normal
// priority.
void RaiseCurrentThread() { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -2); }

}  // namespace orv
