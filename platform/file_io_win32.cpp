/*
 * Hands UTF-8 paths to the system as UTF-16 and replaces a file through a temporary one beside it.
 * The first failure stays in err and skips the later steps except the close; the temporary file is
 * then deleted.
 */
#include "platform/file_io.h"
#include "platform/win32_api.h"
#include "platform/win32_text.h"

namespace orv {

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return ::_wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

Status ReplaceFileContents(const std::string& path, std::string_view text) {
    const std::wstring target = Widen(path);
    const std::wstring tmp = target + L".tmp";
    HANDLE file = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FileStatusFromWin32("create " + path + ".tmp", path + ".tmp", ::GetLastError());
    DWORD err = 0;
    for (size_t done = 0; err == 0 && done < text.size();) {
        DWORD n = 0;
        // WriteFile counts in 32 bits, so long text goes in pieces of at most 1 GiB: 2.5 GiB takes
        // three full writes.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
        // Zero bytes written counts as failure, or the loop might never end; err must become
        // nonzero even without a system code.
        if (!::WriteFile(file, text.data() + done, chunk, &n, nullptr) || n == 0)
            err = ::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT;
        done += n;
    }
    if (err == 0 && !::FlushFileBuffers(file)) err = ::GetLastError();
    // Closed before the move, because the handle was opened without sharing.
    if (!::CloseHandle(file) && err == 0) err = ::GetLastError();
    const char* step = "write ";
    if (err == 0 && !::MoveFileExW(tmp.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        err = ::GetLastError();
        step = "replace ";
    }
    if (err == 0) return Status::Ok();
    ::DeleteFileW(tmp.c_str());
    return FileStatusFromWin32(step + path, path, err);
}

}  // namespace orv
