#pragma once
// The far end of a serial line played by a program: the sensor simulator holds the master side
// and offers the slave's name as the port. A descriptor of the slave stays open here, so the
// master never reads as hung up while no program has the port open; the slave is raw from the
// start, so nothing is echoed or translated before a program configures it.
//
// Threads: one thread owns the object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/status.h"
#include "platform/waitable.h"

namespace orv {

class CPseudoTerminal {
  public:
    CPseudoTerminal() = default;
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    Status Open();
    void Close();

    bool IsOpen() const { return master_ >= 0; }
    // Non-blocking; readable when the program wrote something, writable while there is room.
    Waitable Master() const { return Waitable::FromFd(master_); }
    // The device a program opens, e.g. /dev/pts/4.
    const std::string& SlaveName() const { return slaveName_; }

    // What the program wrote, at most n bytes, without blocking: the count, 0 when nothing waits.
    size_t ReadSome(std::uint8_t* buf, size_t n);
    // Writes what fits now without blocking and returns how much that was.
    size_t WriteSome(const std::uint8_t* data, size_t n);
    // Bytes written here that no program has read from the port yet.
    size_t UnreadByPort() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

}  // namespace orv
