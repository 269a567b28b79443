/*
 * Cuts a filter text at its bars and pairs the parts, description first and mask second.
 * ToNameFilters passes the masks to PatternsOfMask, and IndexOfNameFilter builds the same list
 * again to search it.
 */
#include "qvFileFilter.h"

#include "Exception.h"

#include <QRegularExpression>

QStringList TqvFileFilter::PatternsOfMask(const QString& AMask)
{
    QStringList patterns;
    for (const QString& part : AMask.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        // Empty pieces are dropped, so "*.csv;;" gives just "*.csv".
        if (pattern.isEmpty())
            continue;
        patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return patterns;
}

QStringList TqvFileFilter::ToNameFilters(const QString& AFilter)
{
    QStringList filters;
    if (AFilter.trimmed().isEmpty())
        return filters;
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    // Whole pairs make an even count: "Text|*.txt|All" splits into 3 parts and is refused.
    if (parts.size() % 2 != 0)
        throw EConvertError(QStringLiteral("The file filter \"%1\" has a description without a mask.").arg(AFilter));
    // Matches only the bracketed group at the end, so "Data (old) (*.csv)" becomes "Data (old)".
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        description = description.trimmed();
        const QStringList patterns = PatternsOfMask(parts[i + 1]);
        if (description.isEmpty() || patterns.isEmpty())
            throw EConvertError(
                QStringLiteral("The file filter \"%1\" has an empty description or mask.").arg(AFilter));
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

int TqvFileFilter::IndexOfNameFilter(const QString& AFilter, const QString& ANameFilter)
{
    const QStringList filters = ToNameFilters(AFilter);
    const qsizetype index = filters.indexOf(ANameFilter);
    return index < 0 ? 0 : static_cast<int>(index) + 1;
}
