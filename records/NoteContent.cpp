#include "NoteContent.h"

#include "qvCompressedField.h"
#include "qvDomainBase.h"
#include "qvErrorReport.h"
#include "qvRichViewUtils.h"

namespace {
const QString ContentField = QStringLiteral("C_Content");
const QString ContentPlainTextField = QStringLiteral("C_ContentPlainText");
const QString ContentBriefField = QStringLiteral("C_ContentBrief");
} // namespace

void TNoteContent::ContentChanged(TDomainObject& AObject)
{
    QByteArray document;
    try {
        document = TCompressedField::SaveToBytes(AObject.FieldByName(ContentField));
    } catch (const ECompressedFieldError&) {
        // Damaged content: the texts stay those of the last readable content.
        ReportHandledError(QStringLiteral("TNoteContent::ContentChanged"));
        return;
    }
    if (!document.isEmpty() && !TRichViewUtils::IsStoredDocument(document))
        return;
    const QString text = TRichViewUtils::GetPlainText(document, true);
    AObject.FieldByName(ContentPlainTextField).SetAsString(text);
    AObject.FieldByName(ContentBriefField).SetAsString(FirstLine(text));
}

void TNoteContent::CutContentBrief(TDomainObject& AObject)
{
    TField& brief = AObject.FieldByName(ContentBriefField);
    if (brief.IsNull())
        return;
    const QString text = brief.AsString();
    const QString cut = LeftChars(text, ContentBriefSize);
    if (cut.size() != text.size())
        brief.SetAsString(cut);
}

QString TNoteContent::FirstLine(const QString& AText)
{
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return AText.left(i);
    }
    return AText;
}

QString TNoteContent::LeftChars(const QString& AText, int ACount)
{
    qsizetype end = 0;
    for (int n = 0; n < ACount && end < AText.size(); ++n) {
        if (AText.at(end).isHighSurrogate() && end + 1 < AText.size() && AText.at(end + 1).isLowSurrogate())
            end += 2;
        else
            ++end;
    }
    return AText.left(end);
}
