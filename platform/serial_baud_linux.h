#pragma once
// Sets an arbitrary baud rate on a tty descriptor with termios2. Kept apart from the serial line
// because termios2's header clashes with <termios.h>; only the Linux serial code includes this.
namespace orv {

bool SetCustomBaud(int fd, unsigned baud);

}  // namespace orv
