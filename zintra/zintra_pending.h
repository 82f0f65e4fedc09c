#pragma once
// The widget work the model asks for, held as the latest state of each thing shown until the
// GUI thread takes it: the strip's items, the shown sensor, its wave, the detail fields, log
// failures and a lost link. However many frames arrive while the GUI thread is busy (a modal box, a
// slow paint), what waits is one state per item, never one request per frame, and the GUI thread is
// woken once per batch.
//
// Threads: the recording calls run on any thread (the model calls them under its lock); Take
// runs on the GUI thread. All state is guarded by the object's own mutex.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/status.h"
#include "wave/sample_ring.h"
#include "zintra/device_list.h"

namespace orv {

// One icon of the strip as it should look. serial tells a re-inserted sensor's new icon from
// its old one; the dirty flags say what changed since the GUI thread last took the strip.
struct PendingItem {
    DeviceItem item;
    std::uint32_t serial = 0;
    bool textChanged = false;
    bool imageChanged = false;
};

// What the GUI thread carries out in one go. Reused from batch to batch, so taking work
// allocates nothing once the strip has been seen at its largest.
struct ViewBatch {
    // The whole strip in order when stripChanged; items added or removed when orderChanged.
    std::vector<PendingItem> strip;
    bool stripChanged = false;
    bool orderChanged = false;
    bool show = false;  // select showAddr's icon and set the caption
    int showAddr = 0;
    char caption[64] = {};
    bool details = false;
    DeviceDetails fields;
    // The shown sensor's wave: replace what is shown by wave when waveReplaced, else append
    // wave to it. At most a sample ring's worth, the newest.
    bool waveReplaced = false;
    std::vector<WaveSample> wave;
    // Per log kind: the log failed and why.
    std::array<bool, 2> logFailed{};
    std::array<Status, 2> logFailure;
    bool lost = false;  // the link of linkGeneration died on its own
    int lostGeneration = 0;
    Status lostReason;
};

class CPendingView {
  public:
    CPendingView();
    CPendingView(const CPendingView&) = delete;
    CPendingView& operator=(const CPendingView&) = delete;

    // Each records a change and returns true when the GUI thread must be woken for it: the
    // first change since the last Take. A request that changes nothing returns false.
    bool Insert(const DeviceItem& item);
    bool Update(const DeviceItem& item);
    bool Delete(int addr);
    bool Show(int addr, const char* caption);
    bool Details(const DeviceDetails& fields);
    bool LogFailed(int kind, const Status& why);
    // The shown sensor's wave: n new samples, or everything shown replaced by n samples.
    bool AddSamples(const WaveSample* v, int n);
    bool ReplaceSamples(const WaveSample* v, int n);
    bool Lost(int generation, const Status& why);

    // Moves everything recorded into batch (GUI thread) and clears the change flags.
    void Take(ViewBatch& batch);

  private:
    bool Changed();  // mutex held: true when a wake-up is owed
    PendingItem* Find(int addr);

    std::mutex mutex_;
    ViewBatch state_;  // the strip as it should be, and what is waiting
    bool wakeOwed_ = false;
    std::uint32_t nextSerial_ = 1;
    bool fieldsKnown_ = false;  // state_.fields holds texts asked for
};

}  // namespace orv
