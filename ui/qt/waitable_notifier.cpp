/*
 * Wraps a descriptor in a QSocketNotifier whose signal runs the stored function.
 */
#include "ui/qt/waitable_notifier.h"

#include <QSocketNotifier>

namespace orv {

CWaitableNotifier::CWaitableNotifier(Waitable what, std::function<void()> onSignalled)
    : watched_(what) {
    // notifier_ then stays null, which SetEnabled allows for.
    if (!what) return;
    notifier_ = std::make_unique<QSocketNotifier>(what.Fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [f = std::move(onSignalled)] { f(); });
}

// Defined here because unique_ptr needs the complete QSocketNotifier.
CWaitableNotifier::~CWaitableNotifier() = default;

void CWaitableNotifier::SetEnabled(bool enabled) {
    if (notifier_) notifier_->setEnabled(enabled);
}

}  // namespace orv
