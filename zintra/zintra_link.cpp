#include "zintra/zintra_link.h"

namespace orv {

// The model records into this object's view and wave, both members constructed before it.
CZintraLink::CZintraLink() : model_(*this, *this) {}

CZintraLink::~CZintraLink() {
    Close();
    // No frame may reach the model once its owner is being taken apart.
    WaitForManager();
}

bool CZintraLink::Open(int port, int baud) {
    generation_.fetch_add(1);
    return OpenComm(port, baud);
}

void CZintraLink::Close() {
    model_.CloseLogs();
    if (IsOpen()) CloseComm();
}

void CZintraLink::CloseKeepingEveryFrame() {
    if (IsOpen()) CloseComm();
    model_.CloseLogs();
    model_.WaitForLogs(-1);
}

void CZintraLink::Take(ViewBatch& batch) {
    // Reset before taking: a change recorded after the take sets the event again.
    wake_.Reset();
    pending_.Take(batch);
    // A loss that comes after the front end closed the link, or opened another, is not this
    // link's.
    if (batch.lost && (batch.lostGeneration != generation_.load() || !IsOpen())) batch.lost = false;
}

void CZintraLink::HandleFrame(const std::uint8_t* frame, int length, Tick arrival) {
    model_.OnFrameReceived(frame, length, arrival);
    if (frameObserver_) frameObserver_(frame, length, arrival);
}

void CZintraLink::OnFrameReceived(const std::uint8_t* frame, std::int32_t length) {
    HandleFrame(frame, length, FrameTime());
}

void CZintraLink::OnCommLost(const Status& reason) {
    Wake(pending_.Lost(generation_.load(), reason));
}

void CZintraLink::Wake(bool woken) {
    if (!woken) return;
    wake_.Set();
    if (wakeCallback_) wakeCallback_();
}

void CZintraLink::InsertDeviceItem(const DeviceItem& item) { Wake(pending_.Insert(item)); }
void CZintraLink::UpdateDeviceItem(const DeviceItem& item) { Wake(pending_.Update(item)); }
void CZintraLink::DeleteDeviceItem(int addr) { Wake(pending_.Delete(addr)); }
void CZintraLink::ShowDevice(int addr, const char* caption) { Wake(pending_.Show(addr, caption)); }
void CZintraLink::ShowDetails(const DeviceDetails& fields) { Wake(pending_.Details(fields)); }
void CZintraLink::LogFailed(int kind, const Status& why) { Wake(pending_.LogFailed(kind, why)); }
void CZintraLink::AddSamples(const WaveSample* v, int n) { Wake(pending_.AddSamples(v, n)); }
void CZintraLink::Clear() { Wake(pending_.ReplaceSamples(nullptr, 0)); }
void CZintraLink::SetSamples(const WaveSample* samples, int n) {
    Wake(pending_.ReplaceSamples(samples, n));
}

}  // namespace orv
