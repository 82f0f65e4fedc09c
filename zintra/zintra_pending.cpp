/*
 * Merges changes from the model and the link into one latest state, which Take hands to the front
 * end in a batch. Each recording call returns true only if it is the first change since the last
 * Take, and its caller then sends the wake-up. Strip and detail texts stay after a Take as the
 * basis for spotting later changes, while samples are handed over once. One mutex covers it all.
 */
#include "zintra/zintra_pending.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "zintra/log_file.h"

namespace orv {
namespace {

bool SameFields(const DeviceDetails& a, const DeviceDetails& b) {
    return std::strcmp(a.addr, b.addr) == 0 && std::strcmp(a.interval, b.interval) == 0 &&
           std::strcmp(a.rateText, b.rateText) == 0 && std::strcmp(a.gain, b.gain) == 0 &&
           std::strcmp(a.battery, b.battery) == 0;
}

}  // namespace

CPendingView::CPendingView() {
    state_.strip.reserve(CDeviceTable::kMaxDevices);
    state_.wave.reserve(SampleRing::kCapacity);
}

// Needs mutex_ held. Of three changes between two Takes, the first finds wakeOwed_ false and
// returns true; the other two return false.
bool CPendingView::Changed() { return !std::exchange(wakeOwed_, true); }

// Needs mutex_ held; the pointer is good until the strip is next changed.
PendingItem* CPendingView::Find(int addr) {
    auto it = std::find_if(state_.strip.begin(), state_.strip.end(),
                           [addr](const PendingItem& p) { return p.item.addr == addr; });
    return it == state_.strip.end() ? nullptr : &*it;
}

bool CPendingView::Insert(const DeviceItem& item) {
    std::lock_guard lock(mutex_);
    // A fresh serial tells a sensor deleted and inserted again between two Takes from its earlier
    // icon, though the address is the same.
    state_.strip.push_back({item, nextSerial_++, true, true});
    state_.stripChanged = true;
    state_.orderChanged = true;
    return Changed();
}

bool CPendingView::Update(const DeviceItem& item) {
    std::lock_guard lock(mutex_);
    PendingItem* p = Find(item.addr);
    if (p == nullptr) return false;
    const bool text = std::strcmp(p->item.text, item.text) != 0;
    const bool image = p->item.image != item.image;
    if (!text && !image) return false;
    p->item = item;
    // Flags add up until taken: an image change followed by a text change leaves both set,
    // although the second call saw only one.
    p->textChanged = p->textChanged || text;
    p->imageChanged = p->imageChanged || image;
    state_.stripChanged = true;
    return Changed();
}

bool CPendingView::Delete(int addr) {
    std::lock_guard lock(mutex_);
    const PendingItem* p = Find(addr);
    if (p == nullptr) return false;
    state_.strip.erase(state_.strip.begin() + (p - state_.strip.data()));
    state_.stripChanged = true;
    state_.orderChanged = true;
    return Changed();
}

bool CPendingView::Show(int addr, const char* caption) {
    std::lock_guard lock(mutex_);
    state_.show = true;
    state_.showAddr = addr;
    // Copies the caption, cut to the array's size if longer, so the caller's buffer may go
    // afterwards.
    std::snprintf(state_.caption, sizeof state_.caption, "%s", caption);
    return Changed();
}

bool CPendingView::Details(const DeviceDetails& fields) {
    std::lock_guard lock(mutex_);
    // Until the first call state_.fields holds nothing that was shown, so fieldsKnown_ lets that
    // call through even if the texts match.
    if (fieldsKnown_ && SameFields(fields, state_.fields)) return false;
    fieldsKnown_ = true;
    state_.details = true;
    state_.fields = fields;
    return Changed();
}

bool CPendingView::LogFailed(int kind, const Status& why) {
    // Slot 0 is the data log, slot 1 the protocol log; a later failure of the same log overwrites
    // the reason.
    const size_t k = kind == kProtocolLog ? 1 : 0;
    std::lock_guard lock(mutex_);
    state_.logFailed[k] = true;
    state_.logFailure[k] = why;
    return Changed();
}

bool CPendingView::AddSamples(const WaveSample* v, int n) {
    if (n <= 0) return false;
    std::lock_guard lock(mutex_);
    std::vector<WaveSample>& wave = state_.wave;
    // A GUI held up for long gets the newest ring's worth, as the view itself would keep; the
    // room made first keeps the vector within what it reserved.
    const auto capacity = static_cast<size_t>(SampleRing::kCapacity);
    auto count = static_cast<size_t>(n);
    if (count > capacity) {
        v += count - capacity;
        count = capacity;
    }
    // Drops just enough of the oldest samples. Were the capacity 1000, with 990 held and 30
    // arriving, the first 20 would go.
    if (wave.size() + count > capacity)
        wave.erase(wave.begin(),
                   wave.begin() + static_cast<std::ptrdiff_t>(wave.size() + count - capacity));
    wave.insert(wave.end(), v, v + count);
    return Changed();
}

bool CPendingView::ReplaceSamples(const WaveSample* v, int n) {
    std::lock_guard lock(mutex_);
    const int kept = std::clamp(n, 0, SampleRing::kCapacity);
    // Samples not yet taken are discarded, as they belong to the wave being replaced. Those added
    // before the next Take extend the new wave, and the flag still stands for the whole.
    state_.waveReplaced = true;
    state_.wave.assign(v + (n - kept), v + n);
    return Changed();
}

bool CPendingView::Lost(int generation, const Status& why) {
    std::lock_guard lock(mutex_);
    state_.lost = true;
    // Kept with the loss so that the taker can tell which link it came from.
    state_.lostGeneration = generation;
    state_.lostReason = why;
    return Changed();
}

void CPendingView::Take(ViewBatch& batch) {
    std::lock_guard lock(mutex_);
    // Cleared under the lock that covers the copying, so a change is either in this batch or
    // causes a new wake-up.
    wakeOwed_ = false;
    batch.stripChanged = std::exchange(state_.stripChanged, false);
    batch.orderChanged = std::exchange(state_.orderChanged, false);
    if (batch.stripChanged) {
        // Copied, not moved, because Update compares against the kept strip. The flags are cleared
        // after the copy, so the batch still carries them. With no strip change, batch.strip keeps
        // its former content.
        batch.strip.assign(state_.strip.begin(), state_.strip.end());
        for (PendingItem& p : state_.strip) p.textChanged = p.imageChanged = false;
    }
    batch.show = std::exchange(state_.show, false);
    batch.showAddr = state_.showAddr;
    std::memcpy(batch.caption, state_.caption, sizeof batch.caption);
    batch.details = std::exchange(state_.details, false);
    batch.fields = state_.fields;
    batch.waveReplaced = std::exchange(state_.waveReplaced, false);
    // Copying and clearing, unlike a swap, leaves state_.wave its reserved room.
    batch.wave.assign(state_.wave.begin(), state_.wave.end());
    state_.wave.clear();
    for (size_t k = 0; k < 2; ++k) {
        batch.logFailed[k] = std::exchange(state_.logFailed[k], false);
        if (batch.logFailed[k]) batch.logFailure[k] = state_.logFailure[k];
    }
    batch.lost = std::exchange(state_.lost, false);
    batch.lostGeneration = state_.lostGeneration;
    if (batch.lost) batch.lostReason = state_.lostReason;
}

}  // namespace orv
