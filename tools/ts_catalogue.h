#pragma once
// The English texts of a Qt Linguist .ts file, for the catalogue the Windows programs read
// (platform/text_catalogue.h). Read on the build machine with Qt's XML reader.
#include <QString>
#include <optional>
#include <vector>

#include "platform/text_catalogue.h"

namespace orv {

// The translated messages of context `context`, in the file's order, as lrelease takes them:
// vanished and obsolete messages and empty translations are left out. Nothing (with the reason
// in `error`) when the file cannot be read or is not well-formed XML.
std::optional<std::vector<TextPair>> ReadTsTranslations(const QString& path, const char* context,
                                                        QString* error = nullptr);

}  // namespace orv
