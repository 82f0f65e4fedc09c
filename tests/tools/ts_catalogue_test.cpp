/*
 * Checks the reading of Qt .ts translation files on three inputs: a small file written on the
 * spot, a missing or cut-off one, and the program's own English file. The first two go through a
 * temporary directory and pin down which messages are kept and how failure is told. The last takes
 * the texts through the catalogue writer and parser, then compares each with what QTranslator
 * gives.
 */
#include "tools/ts_catalogue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include "platform/text_catalogue.h"

namespace orv {
namespace {

TEST(TsTranslations, TakesWhatLreleaseTakes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ts");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Seven messages in context orv should give four pairs: an unfinished one counts if it has
    // text, while the empty, vanished and obsolete ones drop out. The second 打开 belongs to another
    // context, so "Elsewhere" must not appear.
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>orv</name>
    <message><source>打开</source><translation>Open</translation></message>
    <message><source>关于(&amp;A) &lt;b&gt; &quot;x&quot;</source><translation>&amp;About &lt;b&gt; "x"</translation></message>
    <message><source>两行
第二行</source><translation>Two lines
line two</translation></message>
    <message><source>未完</source><translation type="unfinished">Unfinished</translation></message>
    <message><source>没有</source><translation type="unfinished"></translation></message>
    <message><source>旧的</source><translation type="vanished">Old</translation></message>
    <message><source>更旧</source><translation type="obsolete">Older</translation></message>
</context>
<context>
    <name>other</name>
    <message><source>打开</source><translation>Elsewhere</translation></message>
</context>
</TS>
)");
    // Closing flushes the buffered text; the reader opens the file by its path.
    file.close();
    const auto texts = ReadTsTranslations(path, "orv");
    ASSERT_TRUE(texts);
    // Entities arrive decoded, line breaks inside a text survive, and the pairs keep the file's
    // order, since vectors compare element by element.
    const std::vector<TextPair> expected{{"打开", "Open"},
                                         {"关于(&A) <b> \"x\"", "&About <b> \"x\""},
                                         {"两行\n第二行", "Two lines\nline two"},
                                         {"未完", "Unfinished"}};
    EXPECT_EQ(*texts, expected);
}

TEST(TsTranslations, RefusesAMissingOrBrokenFile) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(ReadTsTranslations(dir.filePath("none.ts"), "orv", &error));
    EXPECT_FALSE(error.isEmpty());
    QFile file(dir.filePath("bad.ts"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Ends inside an open message, so the XML is not well formed.
    file.write("<TS><context><name>orv</name><message><source>x</source>");
    file.close();
    // Emptied so that the check below cannot pass on the first call's message.
    error.clear();
    EXPECT_FALSE(ReadTsTranslations(file.fileName(), "orv", &error));
    EXPECT_TRUE(error.contains("bad.ts")) << error.toStdString();
}

// The Windows programs' catalogue, written from the shipped .ts and read back, gives every text
// the translation the Linux programs get from the compiled .qm.
TEST(TsTranslations, TheShippedCatalogueMatchesTheCompiledOne) {
    const auto texts = ReadTsTranslations(ORV_SOURCE_DIR "/i18n/orv_en.ts", "orv");
    ASSERT_TRUE(texts);
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GT(texts->size(), 50u);
    const auto catalogue = CTextCatalogue::Parse(WriteTextCatalogue(*texts));
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->Size(), texts->size());
    QTranslator qm;
    ASSERT_TRUE(qm.load(QStringLiteral("orv_en"), QStringLiteral(ORV_CATALOGUE_DIR)));
    for (const auto& [source, translation] : *texts) {
        const std::string* found = catalogue->Find(source);
        ASSERT_NE(found, nullptr) << source;
        EXPECT_EQ(*found, translation);
        // QTranslator returns a null string for a source it lacks, so a text missing from the .qm
        // fails here too.
        EXPECT_EQ(QString::fromStdString(*found), qm.translate("orv", source.c_str())) << source;
    }
}

}  // namespace
}  // namespace orv
