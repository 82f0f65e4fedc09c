// termios2 and <termios.h> cannot be included together, so the custom-rate call lives here.
#include "platform/serial_baud_linux.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace orv {

bool SetCustomBaud(int fd, unsigned baud) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace orv
