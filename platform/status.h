#pragma once
// The one small error type of the platform layer: what went wrong and the system's reason.
#include <string>
#include <utility>

namespace orv {

class Status {
  public:
    enum class Kind { Ok, BadArgument, System, NotSupported };

    Status() = default;
    static Status Ok() { return {}; }
    static Status BadArgument(std::string what) { return {Kind::BadArgument, 0, std::move(what)}; }
    static Status NotSupported(std::string what) {
        return {Kind::NotSupported, 0, std::move(what)};
    }
    // A failed system call: what was attempted, errno, and the system's text for it.
    static Status FromErrno(std::string what, int err);
    // A failed system call whose error has a text of its own (a Windows error code).
    static Status FromSystem(std::string what, int err, const std::string& reason);

    bool ok() const { return kind_ == Kind::Ok; }
    explicit operator bool() const { return ok(); }
    Kind kind() const { return kind_; }
    int error() const { return error_; }
    const std::string& message() const { return message_; }

  private:
    Status(Kind kind, int error, std::string message)
        : kind_(kind), error_(error), message_(std::move(message)) {}

    Kind kind_ = Kind::Ok;
    int error_ = 0;
    std::string message_;
};

}  // namespace orv
