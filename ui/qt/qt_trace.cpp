/*
 * Passes trace text on to a Qt logging category, testing the category first so that switched-off
 * tracing skips the UTF-8 conversion.
 */
#include "ui/qt/qt_trace.h"

#include <QLoggingCategory>

#include "platform/trace.h"

namespace orv {
namespace {
Q_LOGGING_CATEGORY(lcTrace, "orv.trace", QtWarningMsg)
}  // namespace

void InstallQtTraceSink() {
    SetTraceSink([](std::string_view text) {
        if (lcTrace().isDebugEnabled())
            qCDebug(lcTrace).noquote()
                << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    });
}

}  // namespace orv
