#pragma once
// What the engine's threads ask of the system for themselves, one file per system: a name that
// per-thread figures show, and a priority above normal. Both are wishes: where the system
// refuses, the thread runs as it is.
namespace orv {

// Names the calling thread (up to 15 characters).
void NameCurrentThread(const char* name);
// Raises the calling thread two steps above normal.
void RaiseCurrentThread();

}  // namespace orv
