#pragma once
// Keeps Qt from printing warnings about the environment that the user did not cause and cannot
// act on:
//  - under the plain C or POSIX locale (LANG=C, or no locale at all) Qt 6.8 switches the
//    character type to UTF-8 and warns that it did; the start here chooses C.UTF-8 for it
//    beforehand, through the environment Qt reads, so there is nothing to warn about (any other
//    locale that is not UTF-8 is the user's choice, and Qt's warning about it stays);
//  - without XDG_RUNTIME_DIR (root in a plain shell, a service) Qt falls back to a folder of its
//    own, which is what we want anyway.
// Every other message passes on unchanged. Call once before the application object is made.
namespace orv {

void QuietUncausedQtWarnings();

}  // namespace orv
