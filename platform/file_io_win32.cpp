/*
 * Converts paths to UTF-16 for the wide file calls; a replacement is carried by one ok flag, so
 * the first failure skips the later steps and deletes the temporary file.
 */
#include "platform/file_io.h"
#include "platform/win32_api.h"
#include "platform/win32_text.h"

namespace orv {

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return ::_wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

bool ReplaceFileContents(const std::string& path, std::string_view text) {
    const std::wstring target = Widen(path);
    const std::wstring tmp = target + L".tmp";
    HANDLE file = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        DWORD n = 0;
        // WriteFile counts in a DWORD, so 2.5 GiB goes as chunks of 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
        ok = ::WriteFile(file, text.data() + done, chunk, &n, nullptr) && n > 0;
        done += n;
    }
    ok = ok && ::FlushFileBuffers(file);
    // CloseHandle stands first so that it runs after a failure too; the unshared handle would
    // block the move and the delete.
    ok = ::CloseHandle(file) && ok;
    ok = ok && ::MoveFileExW(tmp.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(tmp.c_str());
    return ok;
}

}  // namespace orv
