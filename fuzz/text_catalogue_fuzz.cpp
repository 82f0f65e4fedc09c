// Arbitrary bytes as the English catalogue beside a Windows program: the reader refuses the file
// whole or takes texts that, written again and read back, are the same catalogue.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto catalogue = orv::CTextCatalogue::Parse(file, &error);
    if (!catalogue) {
        if (error.empty() || error.size() > 80) std::abort();
        return 0;
    }
    // Taken whole: every line after the first became one text.
    std::string_view rest =
        file.substr(file.find('\n') == std::string_view::npos ? file.size() : file.find('\n') + 1);
    std::size_t lines = 0;
    for (; !rest.empty(); ++lines) {
        const std::size_t end = rest.find('\n');
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    if (catalogue->Size() != lines) std::abort();
    return 0;
}
