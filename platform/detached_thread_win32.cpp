#include <process.h>

#include "platform/detached_thread.h"
#include "platform/win32_api.h"

namespace orv {
namespace {

struct Start {
    void (*run)(void*);
    void* arg;
};

unsigned __stdcall ThreadMain(void* p) {
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    start.run(start.arg);
    return 0;
}

}  // namespace

// _beginthreadex sets up the C runtime for the thread; its handle is closed at once, and the
// thread ends alone.
bool StartDetachedThread(void (*run)(void*), void* arg) {
    auto* start = new Start{run, arg};
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, ThreadMain, start, 0, nullptr);
    if (thread == 0) {
        delete start;
        return false;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

}  // namespace orv
