#pragma once
// Keeps Qt from printing warnings about the environment that the user did not cause and cannot
// act on: without XDG_RUNTIME_DIR (root in a plain shell, a service) Qt falls back to a folder
// of its own, which is what we want anyway. Every other message passes on unchanged. Call once
// before the application object is made.
namespace orv {

void QuietUncausedQtWarnings();

}  // namespace orv
