/*
 * Gives a program without a standard output handle its parent's console for stdout and stderr, as
 * UTF-8.
 */
#include "ui/win32/console.h"

#include <cstdio>

#include "ui/win32/win32.h"

namespace orv {

void UseParentConsole() {
    if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr) return;  // redirected: keep it
    // Fails when the parent has no console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::FILE* ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace orv
