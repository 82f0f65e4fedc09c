#pragma once
// Test support for the zintra dialog: prompts that record messages and answer save dialogs, a
// dialog whose frame callback tests may call, and event-loop helpers. GUI thread only, except
// TestZintraDlg::Feed, which may run on any thread like the manager thread's callback.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QThread>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "tests/ui/qt/qt_app.h"
#include "wireless/engine/frame_assembly.h"
#include "zintra/qt/zintra_dlg.h"
#include "zintra/zintra_layout.h"

namespace orv::test {

// A whole frame: F0 C0 addr gain battery 00 n samples checksum.
inline std::vector<std::uint8_t> SensorFrame(int addr, int gain, int battery,
                                             const std::vector<std::uint8_t>& samples) {
    std::vector<std::uint8_t> f;
    f.reserve(samples.size() + 8);
    for (int b : {0xF0, 0xC0, addr, gain, battery, 0, static_cast<int>(samples.size())})
        f.push_back(static_cast<std::uint8_t>(b));
    for (std::uint8_t s : samples) f.push_back(s);
    f.push_back(CheckSum(f.data(), static_cast<int>(f.size())));
    return f;
}

// Message boxes are recorded; save dialogs take their answers from a queue (empty: cancel).
// While a box is "up", onMessage runs, as the world goes on behind a modal box.
class FakePrompts : public IPrompts {
  public:
    void MessageBox(const std::string& text) override {
        messages.push_back(text);
        if (onMessage) onMessage();
    }
    void MessageBoxDetail(const std::string& text, const std::string& detail) override {
        messages.push_back(text);
        details.push_back(detail);
        if (onMessage) onMessage();
    }
    std::optional<std::string> AskSavePath(const SaveFileRequest& request) override {
        asked.push_back(request.defaultName);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> messages;
    std::vector<std::string> details;
    std::vector<std::string> asked;
    std::deque<std::optional<std::string>> answers;
    std::function<void()> onMessage;
};

// The dialog with its link's frame handler reachable, as the manager thread calls it.
class TestZintraDlg : public CZintraDlg {
  public:
    using CZintraDlg::CZintraDlg;
    void Feed(const std::vector<std::uint8_t>& frame) {
        Link().HandleFrame(frame.data(), static_cast<int>(frame.size()), timeGetTime());
    }

    QString Text(int id) const {
        QWidget* w = Item(id);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
        if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
        return w->property("text").toString();
    }
    QAbstractButton* Button(int id) const { return static_cast<QAbstractButton*>(Item(id)); }
    QComboBox* Combo(int id) const { return static_cast<QComboBox*>(Item(id)); }
    // The strip's item texts, left to right.
    std::vector<QString> Items() const {
        std::vector<QString> texts;
        for (int i = 0; i < DeviceList().count(); ++i)
            texts.push_back(DeviceList().item(i)->text());
        return texts;
    }
    // The address bound to the strip's current item, -1 for none.
    int CurrentItemAddr() const {
        const QListWidgetItem* item = DeviceList().currentItem();
        return item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
    }
};

// Runs the event loop for ms of real time (at least one pass). By default long enough for the
// widget work the dialog takes at most every 33 ms to reach the widgets.
inline void Pump(int ms = 40) {
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (ms > 0) QThread::msleep(2);
    } while (t.elapsed() < ms);
}

// Runs the event loop until done() holds or timeoutMs passes; returns done().
template <class Done>
bool PumpUntil(Done done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

}  // namespace orv::test
