/*
 * Builds an HTML table in memory and puts it into a template file when saving. SetFields picks the
 * visible columns, shares out their widths and makes the header row; WriteRecord then adds one
 * table row per record, using the same choice of columns. SaveToFile reads the template, fills in
 * title, header and rows, and writes the result. The grid settings must therefore be set before
 * the fields, and the fields before the first record.
 */
#include "HtmlFileWriter.h"

#include "qvFileUtils.h"
#include "qvGridViewSetting.h"
#include "qvInternetUtils.h"

#include <QRegularExpression>

THtmlFileWriter::THtmlFileWriter(const QString& AFileName, bool AIncludeComment, const QString& ATitle,
                                 const QString& AHtmlTemplateFile)
    : FHtmlFile(AFileName)
    , FHtmlTemplateFile(AHtmlTemplateFile)
    , FTitle(ATitle)
    , FIncludeComment(AIncludeComment)
{
}

QString THtmlFileWriter::EscapeCell(const QString& AText)
{
    // An empty cell gets a non-breaking space, so it still has content.
    if (AText.isEmpty())
        return QStringLiteral("&nbsp;");
    return TInternetUtils::StrToHtml(AText);
}

QString THtmlFileWriter::EscapeAttribute(const QString& AText)
{
    QString result = TInternetUtils::StrToHtml(AText);
    // Quotes are replaced after StrToHtml so that the ampersands of these entities do not pass
    // through it. Without this step a quote in an address would end the attribute early.
    result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    result.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return result;
}

bool THtmlFileWriter::IsLinkableAddress(const QString& AText)
{
    // Something must follow the scheme, so "mailto:" alone stays text, as does an address without
    // one of these schemes.
    static const QRegularExpression safeScheme(QStringLiteral("^(https?://|ftp://|mailto:)\\S"),
                                               QRegularExpression::CaseInsensitiveOption);
    return safeScheme.match(AText.trimmed()).hasMatch();
}

bool THtmlFileWriter::IsLinkField(const QString& AFieldName)
{
    return AFieldName.endsWith(QLatin1String("WebPage"), Qt::CaseInsensitive)
        || AFieldName.endsWith(QLatin1String("URL"), Qt::CaseInsensitive)
        || AFieldName.compare(QLatin1String("C_Location"), Qt::CaseInsensitive) == 0;
}

// Fills the template in a single pass. Inserted text is not searched again, so a record containing
// "%title%" keeps it. The arguments go in as they are and must already be HTML. A placeholder used
// twice is filled twice, and other words between per cent signs stay.
QString THtmlFileWriter::FillTemplate(const QString& ATemplate, const QString& ATitle, const QString& AGridHeader,
                                      const QString& AGridContent)
{
    static const QRegularExpression field(QStringLiteral("%(title|gridheader|gridcontent)%"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result;
    result.reserve(ATemplate.size() + AGridContent.size() + AGridHeader.size());
    qsizetype from = 0;
    auto it = field.globalMatch(ATemplate);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(ATemplate).mid(from, match.capturedStart() - from);
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("title"))
            result += ATitle;
        else if (name == QLatin1String("gridheader"))
            result += AGridHeader;
        else
            result += AGridContent;
        from = match.capturedEnd();
    }
    result += QStringView(ATemplate).mid(from);
    return result;
}

bool THtmlFileWriter::IsFieldShown(const TExportableFieldInfo& AField) const
{
    // Tested before the width, because the comment's width of 0 would otherwise hide it.
    if (AField.FieldName == QLatin1String("C_Comment") && FIncludeComment)
        return true;
    if (AField.Width == 0)
        return false;
    // The grid has the last word only for a column it knows; a field without a matching column is
    // shown.
    if (FGridViewSetting != nullptr && !AField.ColumnName.isEmpty()) {
        if (const TGridColumnInfo* column = FGridViewSetting->FindColumn(AField.ColumnName))
            return column->Visible();
    }
    return true;
}

void THtmlFileWriter::SetFields(const TExportableFieldInfoDynArray& AFields)
{
    FFields = AFields;
    FShown.clear();
    QList<qint64> widths;
    qint64 widest = 0;
    for (qsizetype i = 0; i < FFields.size(); ++i)
        if (IsFieldShown(FFields.at(i))) {
            FShown.append(i);
            widths.append(qMax(0, FFields.at(i).Width));
            widest = qMax(widest, widths.last());
        }
    // The comment has no grid column (width 0): beside other columns it is as
    // wide as the widest of them. Alone it stays without widths.
    qint64 total = 0;
    // With widths 100 and 50 and a comment, the comment counts as 100, the total is 250 and the
    // shares are 40, 20 and 40.
    for (qsizetype k = 0; k < FShown.size(); ++k) {
        if (widths.at(k) == 0 && FFields.at(FShown.at(k)).FieldName == QLatin1String("C_Comment"))
            widths[k] = widest;
        total += widths.at(k);
    }

    // Per cents of the shown total; what truncation leaves over goes to the
    // columns with the largest remainders, so that the widths make 100.
    QList<qint64> percents(FShown.size(), 0);
    if (total >= 1) {
        QList<qint64> remainders(FShown.size(), 0);
        qint64 sum = 0;
        for (qsizetype k = 0; k < FShown.size(); ++k) {
            const qint64 scaled = widths.at(k) * 100;
            percents[k] = scaled / total;
            remainders[k] = scaled % total;
            sum += percents.at(k);
        }
        // Three columns of equal width get 33 each with equal remainders, and the one per cent
        // left goes to the first, as ties fall to the leftmost. Truncation loses less than 1 per
        // column, so fewer points are left than there are columns.
        for (qint64 left = 100 - sum; left > 0; --left) {
            qsizetype best = 0;
            for (qsizetype k = 1; k < FShown.size(); ++k)
                if (remainders.at(k) > remainders.at(best))
                    best = k;
            ++percents[best];
            // A column that got a point drops out, so none gets two.
            remainders[best] = -1;
        }
    }

    QString cells;
    for (qsizetype k = 0; k < FShown.size(); ++k) {
        const QString width = total >= 1 ? QStringLiteral(" width=\"%1%\"").arg(percents.at(k)) : QString();
        cells += QStringLiteral("<th%1>%2</th>").arg(width, EscapeCell(FFields.at(FShown.at(k)).DisplayName));
    }
    FGridHeader = QStringLiteral("<tr>%1</tr>").arg(cells);
}

void THtmlFileWriter::WriteRecord(const QStringList& ATexts)
{
    QString cells;
    // FShown holds positions in the full field list, so ATexts must contain the hidden fields too.
    // A text missing at the end becomes an empty cell.
    for (const qsizetype i : FShown) {
        const QString text = i < ATexts.size() ? ATexts.at(i) : QString();
        cells += QLatin1String("<td>");
        if (!text.isEmpty() && IsLinkField(FFields.at(i).FieldName) && IsLinkableAddress(text)) {
            // Both texts go into one arg call, because with two calls in a row a "%2F" inside the
            // address would be taken for the second placeholder.
            cells += QStringLiteral("<a href=\"%1\" target=\"_blank\" rel=\"noopener noreferrer\">%2</a>")
                         .arg(EscapeAttribute(text.trimmed()), EscapeCell(text));
        } else {
            cells += EscapeCell(text);
        }
        cells += QLatin1String("</td>");
    }
    FGridContent.append(QStringLiteral("<tr>%1</tr>").arg(cells));
}

void THtmlFileWriter::SaveToFile()
{
    const QString htmlTemplate = TFileUtils::ReadTextFile(FHtmlTemplateFile);
    QString content;
    for (const QString& row : FGridContent) {
        content += row;
        content += QLatin1String("\r\n");
    }
    // Escaped here because FillTemplate inserts it unchanged. An empty title stays empty and does
    // not become a non-breaking space as a cell would.
    const QString title = FTitle.isEmpty() ? QString() : TInternetUtils::StrToHtml(FTitle);
    TFileUtils::WriteUTF8File(FHtmlFile, FillTemplate(htmlTemplate, title, FGridHeader, content));
}
