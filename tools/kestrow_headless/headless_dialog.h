#pragma once
// What the headless driver needs of a kestrow dialog, whatever draws it: the user's clicks and
// selections, the controls' texts and states, the core and the wave view's state, and a wait
// that keeps the dialog's events flowing. The Qt and the Win32 dialogs each have a binding.
// Dialog thread only.
#include <functional>
#include <string>

#include "kestrow/kestrow_core.h"
#include "wave/wave_sweep.h"

namespace orv {

class IHeadlessDialog {
  public:
    virtual ~IHeadlessDialog() = default;
    // The user picks entry index of list id.
    virtual void Select(int id, int index) = 0;
    // The user clicks button or check box id (nothing when it is disabled).
    virtual void Click(int id) = 0;
    virtual bool IsChecked(int id) const = 0;
    virtual std::string ItemText(int id) const = 0;
    virtual CKestrowCore& Core() = 0;
    virtual WaveSweep WaveSnapshot() const = 0;
    // Runs the dialog's events until done() holds or timeoutMs pass; true when it held.
    virtual bool WaitFor(const std::function<bool()>& done, int timeoutMs) = 0;
    // The same as a modal prompt's own loop runs them, for a prompt that is answered late.
    virtual bool WaitInPrompt(const std::function<bool()>& done, int timeoutMs) = 0;
};

}  // namespace orv
