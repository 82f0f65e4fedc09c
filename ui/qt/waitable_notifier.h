#pragma once
// Calls a function on the GUI thread whenever a Waitable is signalled: what the plain libraries
// hand out (a port's input, a device monitor, a wake-up event) turned into a Qt notifier. On
// Linux it watches the descriptor for reading.
//
// Threads: made, used and destroyed on the GUI thread.
#include <functional>
#include <memory>

#include "platform/waitable.h"

class QSocketNotifier;

namespace orv {

class CWaitableNotifier {
  public:
    // Calls onSignalled each time the event loop sees what is signalled; a Waitable that
    // refers to nothing is never seen.
    CWaitableNotifier(Waitable what, std::function<void()> onSignalled);
    ~CWaitableNotifier();
    CWaitableNotifier(const CWaitableNotifier&) = delete;
    CWaitableNotifier& operator=(const CWaitableNotifier&) = delete;

    Waitable Watched() const { return watched_; }
    // A disabled notifier ignores the Waitable until enabled again.
    void SetEnabled(bool enabled);

  private:
    Waitable watched_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orv
