#pragma once
// Waiting with the event loop running. GUI thread only.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace orv {

// Processes events until done() holds or timeoutMs pass; true when it held.
template <class Pred>
bool WaitFor(Pred done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace orv
