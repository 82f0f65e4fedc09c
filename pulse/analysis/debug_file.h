#pragma once
// The pulse demo's debug file: one line per accepted pulse peak, appended and closed each time so
// that another program can follow it while the demo runs. Dialog's thread.
#include <string>
#include <string_view>

namespace orv {

// Appends text and one line end to the file at path, then closes it. An empty text writes
// nothing; a file that cannot be opened (or an empty path) is silently skipped.
void AppendDebugLine(const std::string& path, std::string_view text);

}  // namespace orv
