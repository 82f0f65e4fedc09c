#pragma once
// A pseudo-terminal for tests: the test holds the far end, code under test opens the near end
// by name.
#include <pty.h>
#include <unistd.h>

#include <string>

namespace orv {

struct Pty {
    int master = -1;
    std::string name;
    Pty() {
        int slave = -1;
        char buf[128];
        if (openpty(&master, &slave, buf, nullptr, nullptr) == 0) {
            name = buf;
            ::close(slave);
        }
    }
    ~Pty() { CloseFar(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    void CloseFar() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};

}  // namespace orv
