/*
 * Holds an ordered list of sort fields, turns it into an ORDER BY clause and puts such a clause
 * into a SQL statement in place of the statement's own. AsSQL builds the clause from the fields
 * and the static ApplyToSQL inserts it, after ParseSort has read the whole sort text; a text it
 * refuses leaves the statement unchanged. Column names pass IsColumnName on both paths. The list
 * owns its field objects, so the pointers it hands out end with Clear or with the list.
 */
#include "qvDataSetSortInfo.h"

#include "Exception.h"

#include <QRegularExpression>

namespace {

bool IsWordChar(QChar AChar)
{
    return AChar.isLetterOrNumber() || AChar == QLatin1Char('_') || AChar == QLatin1Char('$');
}

// Matches the word only when no word character touches it, so ORDER is not found in "REORDER" or
// "ORDER_NO". The start and the end of the text count as borders. APos may equal the text's
// length; the answer is then false.
bool IsWordAt(const QString& AText, qsizetype APos, QLatin1StringView AWord)
{
    if (APos > 0 && IsWordChar(AText.at(APos - 1)))
        return false;
    if (AText.size() - APos < AWord.size())
        return false;
    if (QStringView(AText).mid(APos, AWord.size()).compare(AWord, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype end = APos + AWord.size();
    return end >= AText.size() || !IsWordChar(AText.at(end));
}

// The position of the statement's own ORDER BY: outside quotes, comments and
// parentheses, as whole words; -1 when there is none.
qsizetype TopLevelOrderBy(const QString& ASQL)
{
    int depth = 0;
    const qsizetype n = ASQL.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ASQL.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = ASQL.indexOf(c, i + 1);
            // With a quote or comment left open, the rest of the text belongs to it, so no ORDER
            // BY can follow.
            if (close < 0)
                return -1;
            i = close; // a doubled quote is two adjacent quoted parts
        } else if (c == QLatin1Char('-') && i + 1 < n && ASQL.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = ASQL.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return -1;
            // The loop's own increment then steps past the line break.
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && ASQL.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = ASQL.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return -1;
            // Stands on the closing slash, which the loop's increment then passes.
            i = end + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O')) &&
                   IsWordAt(ASQL, i, QLatin1StringView("ORDER"))) {
            qsizetype j = i + 5;
            while (j < n && ASQL.at(j).isSpace())
                ++j;
            // At least one space must separate the two words. The result is the position of the O
            // in ORDER, so taking the text left of it removes the whole clause.
            if (j > i + 5 && IsWordAt(ASQL, j, QLatin1StringView("BY")))
                return i;
        }
    }
    return -1;
}

} // namespace

TFieldSortInfo::TFieldSortInfo(const QString& AFieldName, TSortDirection ASortDirection)
    : FFieldName(AFieldName), FSortDirection(ASortDirection)
{
}

TDataSetSortInfo::TDataSetSortInfo() = default;

TDataSetSortInfo::~TDataSetSortInfo() = default;

TFieldSortInfo* TDataSetSortInfo::AddField(const QString& AFieldName, TSortDirection ADirection)
{
    // Each field is a separate heap object, so the returned pointer stays valid when the vector
    // grows.
    FFields.push_back(std::make_unique<TFieldSortInfo>(AFieldName, ADirection));
    return FFields.back().get();
}

void TDataSetSortInfo::Clear()
{
    FFields.clear();
}

void TDataSetSortInfo::CheckIndex(int AIndex) const
{
    // Tested before the callers cast the index to size_t, where a negative value would turn into a
    // huge one.
    if (AIndex < 0 || AIndex >= FieldCount())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FieldCount());
}

QString TDataSetSortInfo::GetFieldName(int AIndex) const
{
    CheckIndex(AIndex);
    return FFields[static_cast<size_t>(AIndex)]->FieldName();
}

TSortDirection TDataSetSortInfo::GetSortDirection(int AIndex) const
{
    CheckIndex(AIndex);
    return FFields[static_cast<size_t>(AIndex)]->SortDirection();
}

// The new item has no name yet. As long as that is so, AsSQL refuses it and gives no clause for
// the whole list.
QObject* TDataSetSortInfo::AddItem()
{
    return AddField(QString(), TSortDirection::sdAscending);
}

QObject* TDataSetSortInfo::Items(int AIndex) const
{
    CheckIndex(AIndex);
    return FFields[static_cast<size_t>(AIndex)].get();
}

QString TDataSetSortInfo::AsSQL() const
{
    QString result;
    for (size_t i = 0; i < FFields.size(); ++i) {
        const TFieldSortInfo& field = *FFields[i];
        // One name that is not a column name drops the whole clause, not just that field, so the
        // rows are never sorted by part of the list.
        if (!IsColumnName(field.FieldName()))
            return QString();
        // The first field brings the space after BY. Name ascending and Year descending give "
        // ORDER BY Name,Year DESC".
        result += i == 0 ? QStringLiteral(" ") : QStringLiteral(",");
        result += field.FieldName();
        if (field.SortDirection() == TSortDirection::sdDescending)
            result += QStringLiteral(" DESC");
    }
    return result.isEmpty() ? QString() : QStringLiteral(" ORDER BY") + result;
}

// Gives the clause only if every sort field is among AColumns, letter case ignored. A qualified
// name such as "T.Name" must be listed in that same form.
QString TDataSetSortInfo::AsSQL(const QStringList& AColumns) const
{
    for (const auto& field : FFields) {
        if (!AColumns.contains(field->FieldName(), Qt::CaseInsensitive))
            return QString();
    }
    return AsSQL();
}

QString TDataSetSortInfo::ApplyToSQL(const QString& ASQL) const
{
    // An empty clause, whether from an empty list or from a refused name, removes the statement's
    // own ORDER BY.
    return ApplyToSQL(ASQL, AsSQL());
}

bool TDataSetSortInfo::IsColumnName(const QString& AName)
{
    // A plain name may have one qualifier, as in "T.Name", but not two. A quoted name may not
    // contain a comma, at which ParseSort splits.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    static const QRegularExpression quoted(QStringLiteral("^\"[^\",]+\"$"));
    return plain.match(AName).hasMatch() || quoted.match(AName).hasMatch();
}

bool TDataSetSortInfo::ParseSort(const QString& ASort, QStringList& AFieldNames, QList<bool>& ADescending)
{
    // The two lists run in parallel: "Name DESC, Year" gives Name and Year with true and false.
    // After a false result they may still hold the items read before the bad one.
    AFieldNames.clear();
    ADescending.clear();
    QString text = ASort.trimmed();
    if (IsWordAt(text, 0, QLatin1StringView("ORDER"))) {
        qsizetype j = 5;
        while (j < text.size() && text.at(j).isSpace())
            ++j;
        if (j == 5 || !IsWordAt(text, j, QLatin1StringView("BY")))
            return false;
        text = text.mid(j + 2).trimmed();
    }
    if (text.isEmpty())
        return true;
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& raw : items) {
        // Runs of white space shrink to one blank, so an item is a name with at most one direction
        // word. An empty item, as in "A,,B", yields one empty part, which fails as a column name.
        const QStringList parts = raw.simplified().split(QLatin1Char(' '));
        if (parts.isEmpty() || parts.size() > 2 || !IsColumnName(parts.first()))
            return false;
        bool descending = false;
        if (parts.size() == 2) {
            if (parts[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                descending = true;
            else if (parts[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                return false;
        }
        AFieldNames << parts.first();
        ADescending << descending;
    }
    return true;
}

QString TDataSetSortInfo::ApplyToSQL(const QString& ASQL, const QString& ASort)
{
    QStringList names;
    QList<bool> descending;
    // Parsing serves only as a check here; what gets appended below is ASort as it was given, not
    // the parsed lists.
    if (!ParseSort(ASort, names, descending))
        return ASQL;
    const qsizetype orderPos = TopLevelOrderBy(ASQL);
    // The cut runs from ORDER BY to the end of the statement, so whatever stood behind the old
    // clause goes with it.
    QString result = orderPos >= 0 ? ASQL.left(orderPos) : ASQL;
    if (ASort.trimmed().isEmpty())
        return result;
    // The word border keeps a column such as "Order_No" from being taken for the keyword; it gets
    // ORDER BY put in front like other columns.
    static const QRegularExpression startsWithOrder(QStringLiteral("^\\s*ORDER\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
    if (startsWithOrder.match(ASort).hasMatch()) {
        // Adds a blank only where neither side has one, so that "FROM T" and "ORDER BY Name" do
        // not run together.
        if (!result.endsWith(QLatin1Char(' ')) && !ASort.startsWith(QLatin1Char(' ')))
            result += QLatin1Char(' ');
        return result + ASort;
    }
    return result + QStringLiteral(" ORDER BY ") + ASort;
}

QString TDataSetSortInfo::ExcludeOrderBy(const QString& ASQL)
{
    static const QRegularExpression orderBy(QStringLiteral("ORDER\\s+BY"), QRegularExpression::CaseInsensitiveOption);
    QString result = ASQL;
    result.replace(orderBy, QString());
    return result.trimmed();
}

#include "moc_qvDataSetSortInfo.cpp"
