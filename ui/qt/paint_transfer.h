#pragma once
// How painted pixels reach an X server. Qt puts them through shared memory by default, and the
// server answers every such put with a completion event: Qt's X event thread wakes to read it and
// wakes the GUI thread in turn, two wake-ups per paint (about 100 a second for a wave painted 30
// times a second). The strips a wave view repaints are a few kilobytes, cheaper to send over the
// connection than those wake-ups. No effect on other platforms (offscreen, Wayland).

namespace orv {

// Call before the QApplication exists: paints then go over the X connection. A
// QT_XCB_NO_MITSHM the user set is left as it is.
void SendPaintsOverTheXConnection();

}  // namespace orv
