/*
 * These functions turn what the option pages hold as raw text, lists and numbers into checked
 * values, without touching a widget. Each result depends on the arguments alone; the one thing
 * kept between calls is the constant table of list types, built at first use and read by
 * MRUItemTypeOfLine. Bad input gives a fallback value or a fault code rather than an exception.
 */
#include "OptionsPageRules.h"

#include <QRegularExpression>

#include <algorithm>

int TOptionsPageRules::ReadSpinEditText(const QString& AText, int AMin, int AMax)
{
    bool ok = false;
    // Parsed as 64 bits so that a number too large for int still counts as a number: with bounds 1
    // and 99, "3000000000" gives 99, not the fallback 1.
    const qlonglong value = AText.trimmed().toLongLong(&ok);
    if (!ok)
        return AMin;
    // std::clamp is undefined when the upper bound lies below the lower one, so the upper bound is
    // raised first: with AMin 5 and AMax 3 any number gives 5.
    return static_cast<int>(std::clamp<qlonglong>(value, AMin, std::max(AMin, AMax)));
}

TOptionsPageRules::TTitleCheck TOptionsPageRules::CheckMessengerTitles(const QStringList& ATitles)
{
    QStringList titles;
    for (const QString& title : ATitles)
        titles << title.trimmed();
    // The earliest position wins, not the kind of fault: "A", "a", "" answers position 0 as
    // duplicated, although position 2 is empty. Two empty titles are reported as empty, since that
    // test comes first.
    for (int i = 0; i < titles.size(); ++i) {
        if (titles[i].isEmpty())
            return {i, TTitleFault::tfEmpty};
        for (int j = 0; j < titles.size(); ++j) {
            if (j != i && QString::compare(titles[i], titles[j], Qt::CaseInsensitive) == 0)
                return {i, TTitleFault::tfDuplicated};
        }
    }
    return {};
}

int TOptionsPageRules::ClampDpiPercent(int APercent)
{
    return std::clamp(APercent, MinDpiPercent, MaxDpiPercent);
}

QString TOptionsPageRules::DpiPercentCaption(int APercent)
{
    return QString::number(APercent) + QLatin1Char('%');
}

TOptionsPageRules::TQuestionsState TOptionsPageRules::QuestionsState(const QList<bool>& AAsked)
{
    const auto asked = std::count(AAsked.begin(), AAsked.end(), true);
    // Tested before the comparison with the size, because for an empty list both counts are 0 and
    // the answer would become qsAll.
    if (asked == 0)
        return TQuestionsState::qsNone;
    return asked == AAsked.size() ? TQuestionsState::qsAll : TQuestionsState::qsSome;
}

const std::array<QString, 10>& TOptionsPageRules::MRUItemTypes()
{
    static const std::array<QString, 10> types = {QStringLiteral("Salutations"),   QStringLiteral("Companies"),
                                                  QStringLiteral("WorkPositions"), QStringLiteral("Departments"),
                                                  QStringLiteral("Locations"),     QStringLiteral("SoundFiles"),
                                                  QStringLiteral("FindTexts"),     QStringLiteral("Servers"),
                                                  QStringLiteral("DatabaseFiles"), QStringLiteral("Usernames")};
    return types;
}

QStringList TOptionsPageRules::MRUItemTypeNameLines(const QString& ANames)
{
    // The two-character break stands first in the pattern, otherwise "\r\n" would split twice and
    // shift the line numbers that follow.
    QStringList lines = ANames.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TOptionsPageRules::MRUItemTypeOfLine(int ALine)
{
    if (ALine < 0 || ALine >= static_cast<int>(MRUItemTypes().size()))
        return QString();
    return MRUItemTypes()[static_cast<size_t>(ALine)];
}

bool TOptionsPageRules::SameFontText(const QString& AText1, const QString& AText2)
{
    return QString::compare(AText1, AText2, Qt::CaseInsensitive) == 0;
}
