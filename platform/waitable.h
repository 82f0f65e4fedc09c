#pragma once
// Something a thread or a front end waits on until it is signalled: a file descriptor on Linux
// (poll it for reading), an event or other waitable handle on Windows (wait for it, or let the
// message loop wait for it). Headers hand this out instead of a raw descriptor or handle, so that
// they compile unchanged on both systems; only the system's own files look inside.
//
// A plain value: copying it copies the reference, never the thing it refers to.
#include <cstdint>

namespace orv {

class Waitable {
  public:
    constexpr Waitable() = default;
    static constexpr Waitable FromFd(int fd) { return Waitable(fd); }
    static Waitable FromHandle(void* handle) {
        return handle ? Waitable(reinterpret_cast<std::intptr_t>(handle)) : Waitable();
    }

    // Whether it refers to anything at all.
    explicit operator bool() const { return value_ != kNone; }
    // Linux: the descriptor, -1 for none.
    int Fd() const { return static_cast<int>(value_); }
    // Windows: the handle, null for none.
    void* Handle() const { return value_ == kNone ? nullptr : reinterpret_cast<void*>(value_); }

    bool operator==(const Waitable&) const = default;

  private:
    static constexpr std::intptr_t kNone = -1;
    constexpr explicit Waitable(std::intptr_t value) : value_(value < 0 ? kNone : value) {}
    std::intptr_t value_ = kNone;
};

}  // namespace orv
