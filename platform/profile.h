#pragma once
// Private-profile (ini) settings files: "[Section]" headers and "key=value" lines, section and
// key names compared without regard to case, like the platform's profile functions. Reads look at
// the first 64 KiB only (a settings file is small); what lies beyond counts as absent.
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/texts.h"

namespace orv {

// The integer value of key in section: leading blanks, an optional sign and the digits that
// follow (0x, 0o and 0b prefixes select the base); 0 when the value starts otherwise. A missing
// file, section or key, or an empty value, gives defaultValue.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& path);

// A stored setting as this program could have written it: a whole integer in the form
// GetPrivateProfileInt reads (blanks around it allowed) within lo..hi. Settings files are outside
// input, so anything else (missing, empty, other text or trailing characters, a number beyond
// 32 bits, a value outside lo..hi) counts as absent and gives defaultValue.
int GetProfileIntInRange(std::string_view section, std::string_view key, int defaultValue, int lo,
                         int hi, const std::string& path);

// Sets key in section to value, keeping every other line of the file; creates the file, the
// section or the key when missing. The file is replaced whole, so a failed write (disk full)
// leaves the old file as it was. On failure, why the file could not be written.
Status WritePrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view value, const std::string& path);

// What both programs tell the user, once, when their settings file cannot be written (a
// read-only settings folder): the choices would silently be gone at the next start.
inline constexpr const char* kMsgSettingsNotSaved =
    ORV_TEXT("orv", "设置无法保存，下次启动时不会保留!");

// Parses an integer the way GetPrivateProfileInt parses a value.
int ParseProfileInt(std::string_view text);
// The same form, but the whole text must be the number and it must fit 32 bits.
std::optional<int> ParseWholeProfileInt(std::string_view text);

}  // namespace orv
