#include "qvPeerText.h"

#include <algorithm>

namespace {

bool IsLineBreak(char32_t AChar)
{
    return AChar == 0x0A || AChar == 0x0B || AChar == 0x0C || AChar == 0x0D || AChar == 0x85 || AChar == 0x2028 ||
           AChar == 0x2029;
}

bool IsCombiningMark(QChar::Category ACategory)
{
    return ACategory == QChar::Mark_NonSpacing || ACategory == QChar::Mark_Enclosing;
}

} // namespace

QString TPeerText::OneLine(const QString& AText, int AMaxLength)
{
    const int maxLength = std::max(1, AMaxLength);
    // Only the beginning is looked at: what follows could not be shown.
    const qsizetype lookedAt = std::min<qsizetype>(AText.size(), qsizetype(maxLength) * 16 + 16);
    const QString text = AText.left(lookedAt).normalized(QString::NormalizationForm_C);
    QString result;
    result.reserve(std::min<qsizetype>(text.size(), qsizetype(maxLength) * 2) + 2);
    int length = 0;
    bool cut = lookedAt < AText.size();
    bool blank = false;
    bool lineBreak = false;
    // the combining marks on the last character of the peer's, -1 when the
    // last character written is none of the peer's (or there is none)
    int marks = -1;
    const auto append = [&](char32_t AChar) {
        if (length >= maxLength)
            return false;
        result.append(QChar::fromUcs4(AChar));
        ++length;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = ControlMark;
        }
        if (IsLineBreak(c)) {
            lineBreak = true;
            continue;
        }
        const QChar::Category category = QChar::category(c);
        if (c == u'\t' || category == QChar::Separator_Space) {
            blank = true;
            continue;
        }
        if (category == QChar::Other_Format)
            continue;
        if (IsCombiningMark(category)) {
            // on the peer's character before it, a few at most
            if (marks < 0 || marks >= MaxCombiningMarks || blank || lineBreak)
                continue;
            if (!append(c)) {
                cut = true;
                break;
            }
            ++marks;
            continue;
        }
        if (category == QChar::Other_Control || QChar::isNonCharacter(c))
            c = ControlMark;
        // the blanks or line breaks before it, as one mark (none at the start)
        if (!result.isEmpty() && (lineBreak || blank) && !append(lineBreak ? LineBreakMark : u' ')) {
            cut = true;
            break;
        }
        lineBreak = blank = false;
        if (!append(c)) {
            cut = true;
            break;
        }
        marks = c == ControlMark ? -1 : 0;
    }
    if (cut)
        result.append(QChar(CutMark));
    return result;
}
