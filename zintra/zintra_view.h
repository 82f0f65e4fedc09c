#pragma once
// What the wireless demo's model asks of its windows. The Qt dialog and the wave view implement
// these; tests record the calls.
//
// Every call is made with the model lock held, from the manager thread (frame handling) or the
// dialog's thread (selection, sweep, logs). An implementation must return at once: it must not
// wait for the GUI thread (the GUI thread waits for the manager thread when it closes the link)
// and must not call back into the model. The Qt dialog records the latest state of what is shown
// (CPendingView) and carries it out on the GUI thread; a box telling the user something waits for
// the dialog's next timer tick.
#include "platform/status.h"
#include "wave/sample_ring.h"
#include "zintra/device_list.h"

namespace orv {

// The icon strip, the wave's group box, the detail fields and the log check boxes.
class IZintraView {
  public:
    virtual ~IZintraView() = default;
    // Appends item as the strip's last icon.
    virtual void InsertDeviceItem(const DeviceItem& item) = 0;
    // Sets text and image of the icon bound to item.addr (state and binding unchanged).
    virtual void UpdateDeviceItem(const DeviceItem& item) = 0;
    // Deletes the icon bound to addr; later icons close up the gap.
    virtual void DeleteDeviceItem(int addr) = 0;
    // addr is now the shown sensor: set the wave group box caption and make its icon the
    // strip's selected one.
    virtual void ShowDevice(int addr, const char* caption) = 0;
    // Refills the five detail fields.
    virtual void ShowDetails(const DeviceDetails& fields) = 0;
    // A log write failed (full disk, removed medium) and the log is closed: untick its check
    // box and tell the user why.
    virtual void LogFailed(int kind, const Status& why) = 0;
};

// The shown sensor's wave (CDrawWaveWnd in its wireless layout shows it), called like
// IZintraView.
class IWaveSink {
  public:
    virtual ~IWaveSink() = default;
    // The n samples of one frame, oldest first.
    virtual void AddSamples(const WaveSample* v, int n) = 0;
    virtual void Clear() = 0;
    // Replaces what is shown by the n samples, oldest first, keeping as many as fit.
    virtual void SetSamples(const WaveSample* samples, int n) = 0;
};

}  // namespace orv
