/*
 * Reads a Linguist XML file in one forward pass and keeps the usable translations of a single
 * context. The outer loop remembers the latest name element and passes each message to
 * ReadMessage, which consumes it up to its end tag. A message is therefore judged by the name read
 * before it. Pairs come back in file order, duplicates included.
 */
#include "tools/ts_catalogue.h"

#include <QFile>
#include <QXmlStreamReader>

namespace orv {
namespace {

struct Message {
    QString source;
    QString translation;
    bool kept = true;  // neither vanished nor obsolete
};

Message ReadMessage(QXmlStreamReader& xml) {
    Message m;
    while (xml.readNextStartElement()) {
        // A child element inside source raises a reader error, which makes the whole read fail.
        if (xml.name() == QLatin1String("source")) {
            m.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type"));
            m.kept = type != QLatin1String("vanished") && type != QLatin1String("obsolete");
            // Child elements are included so that a plural's numerusform texts are joined instead
            // of raising an error.
            m.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else {
            xml.skipCurrentElement();
        }
    }
    return m;
}

}  // namespace

std::optional<std::vector<TextPair>> ReadTsTranslations(const QString& path, const char* context,
                                                        QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path + ": " + file.errorString();
        return std::nullopt;
    }
    QXmlStreamReader xml(&file);
    std::vector<TextPair> texts;
    QString contextName;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            contextName = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            const Message m = ReadMessage(xml);
            if (contextName == QLatin1String(context) && m.kept && !m.source.isEmpty() &&
                !m.translation.isEmpty())
                texts.emplace_back(m.source.toStdString(), m.translation.toStdString());
        }
    }
    // An XML error also ends the loop above, so the pairs gathered before it are dropped here.
    if (xml.hasError()) {
        if (error)
            *error =
                QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return std::nullopt;
    }
    return texts;
}

}  // namespace orv
