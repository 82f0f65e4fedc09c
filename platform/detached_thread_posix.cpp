/*
 * Starts the work on a detached std::thread and turns the library's std::system_error into false.
 */
#include <system_error>
#include <thread>

#include "platform/detached_thread.h"

namespace orv {

bool StartDetachedThread(void (*run)(void*), void* arg) {
    try {
        std::thread([run, arg] { run(arg); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace orv
