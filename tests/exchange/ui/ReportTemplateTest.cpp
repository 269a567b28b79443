/*
 * Writes two records through the report template to a temporary file, loads that into a
 * QTextDocument and checks the title, the table's shape, its cell texts and the link.
 */
#include "HtmlFileWriter.h"

#include "qvFileUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// The shipped template, filled by the writer, is a document the report's
// print system reads: one table with the header and a row per record.
TEST(ReportTemplate, FilledTemplateReadsAsATableInATextDocument)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Contacts.htm"));
    THtmlFileWriter writer(fileName, false, QStringLiteral("Contacts <all>"), QStringLiteral(PIM_REPORT_TEMPLATE));
    writer.SetFields({TExportableFieldInfo{QStringLiteral("C_Name"), QStringLiteral("Name"), QString(), 60},
                      TExportableFieldInfo{QStringLiteral("C_WebPage"), QStringLiteral("Web page"), QString(), 40}});
    // Values follow the order of SetFields: name in column 0, web page in column 1.
    writer.WriteRecord({QStringLiteral("Ann Åberg"), QStringLiteral("https://example.com/ann")});
    writer.WriteRecord({QStringLiteral("Bob <Jr>"), QString()});
    writer.SaveToFile();

    QTextDocument document;
    document.setHtml(TFileUtils::ReadTextFile(fileName));
    EXPECT_EQ(document.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Contacts <all>"));
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Contacts <all>")));

    QTextTable* table = nullptr;
    // Only direct children of the root frame are searched; without a table among them the pointer
    // ends null.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)) != nullptr)
            break;
    ASSERT_NE(table, nullptr);
    // One header row plus two records.
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 2);
    auto cellText = [table](int ARow, int AColumn) {
        const QTextTableCell cell = table->cellAt(ARow, AColumn);
        QTextCursor cursor = cell.firstCursorPosition();
        // KeepAnchor leaves the anchor at the cell's start, so the selection spans its content.
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(cellText(1, 0), QStringLiteral("Ann Åberg"));
    // Written unescaped, <Jr> would be read as a tag and vanish from the text.
    EXPECT_EQ(cellText(2, 0), QStringLiteral("Bob <Jr>"));
    EXPECT_EQ(cellText(1, 1), QStringLiteral("https://example.com/ann"));
    QTextCursor link = table->cellAt(1, 1).firstCursorPosition();
    // charFormat describes the character before the cursor, so it must first step over the link's
    // first character.
    link.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(link.charFormat().anchorHref(), QStringLiteral("https://example.com/ann"));
}

} // namespace
