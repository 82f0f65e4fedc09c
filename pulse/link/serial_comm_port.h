#pragma once
// The pulse demo's port on a real serial line: COM n is the device the port map gives for n.
// Used on the dialog's thread only.
#include <cstdint>

#include "platform/serial_line.h"
#include "pulse/link/comm_port.h"

namespace orv {

// Reads "%d,n,8,1"-style settings text: baud, parity letter, data bits, stop bits.
// False when the text is not of that form.
bool ParseCommSettings(const std::string& text, LineSettings& out);

class CSerialCommPort : public ICommPort {
  public:
    Status Open(const CommSettings& settings) override;
    bool IsOpen() const override { return line_.IsOpen(); }
    void Close() override;
    CommEvent PollEvent() override;
    int InBufferCount() override;
    int Input(std::uint8_t* buf, int max) override;
    Status Output(const std::uint8_t* data, int n) override;
    Waitable Notify() const override { return line_.Input(); }

  private:
    CSerialLine line_;
    bool hungUp_ = false;
    // A byte read while telling a wake-up with data from a hang-up, handed out first.
    int stash_ = -1;
    int inBufferSize_ = 2048;
};

}  // namespace orv
