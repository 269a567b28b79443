/*
 * Turns a Firebird database into plain text that tests can compare with a stored golden file.
 * TDumper queries the system tables, stores each object as a list of lines under a kind and a
 * name, and joins these sections in a fixed order, so that the text does not hang on the order in
 * which the engine returns its rows. The readers run in a set order, since later ones use the
 * columns, index segments and primary keys gathered by earlier ones. Values that change from run
 * to run are masked. ExpectMatchesGolden then compares the text with the golden file or, when
 * asked to, rewrites that file.
 */
#include "SchemaDump.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

// Values that differ between two new files by nature: TABLE.COLUMN.
const QSet<QString> KMaskedColumns = {QStringLiteral("T_COMMON.C_GUID"), QStringLiteral("T_COMMON.C_TIMEZONE")};

// System tables hold many names in CHAR columns padded with blanks, so a name must be trimmed
// before it serves as a map key or is compared. NULL becomes an empty string.
QString Text(const QVariant& AValue)
{
    return AValue.toString().trimmed();
}

// NULL becomes 0, so a flag column that is unset or 0 reads the same and callers can simply test
// for 1.
qint64 Int(const QVariant& AValue)
{
    return AValue.toLongLong();
}

// A source text as indented lines, without trailing blanks or empty edges.
QStringList SourceLines(const QVariant& ASource, const QString& AIndent)
{
    // The CR LF pair stands first in the pattern, so it counts as one break and not as two with an
    // empty line between them.
    QStringList lines = ASource.toString().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (QString& line : lines) {
        // Trailing blanks go first: a line of blanks at the edge becomes empty here and is then
        // dropped by the two loops below.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.front().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // The indent has to come last, because an indented line would no longer count as empty in the
    // loops above. A NULL source has no lines left by now and adds nothing to the dump.
    for (QString& line : lines)
        line.prepend(AIndent);
    return lines;
}

// One line of SQL text (defaults, checks) with its white space collapsed.
QString OneLine(const QVariant& ASource)
{
    // Line breaks become single blanks too, so a default or check written over several lines stays
    // on the one line of its column, domain or constraint.
    return ASource.toString().simplified();
}

// The columns of RDB$FIELDS that describe a type, in this order.
const QString KTypeColumns = QStringLiteral(
    "f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
    "f.RDB$CHARACTER_LENGTH, (SELECT cs.RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS cs WHERE "
    "cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID)");

// The type described by the seven type columns from AFirst on.
QString TypeText(const TFbRow& ARow, size_t AFirst)
{
    // AFirst is the index of RDB$FIELD_TYPE in the row, and the query must have placed
    // KTypeColumns there unbroken. Domains passes 4, ReadColumns 9 and Procedures 3; a column
    // added before them in a query shifts these numbers.
    const qint64 type = Int(ARow[AFirst]);
    const qint64 subType = Int(ARow[AFirst + 1]);
    const qint64 length = Int(ARow[AFirst + 2]);
    const qint64 precision = Int(ARow[AFirst + 3]);
    const qint64 scale = Int(ARow[AFirst + 4]);
    const QVariant charLength = ARow[AFirst + 5];
    const QString charset = Text(ARow[AFirst + 6]);
    // NUMERIC and DECIMAL are stored as integers with a negative scale, and the sub type tells
    // them apart. Type 8 with sub type 1, precision 9 and scale -2 gives NUMERIC(9,2); with sub
    // type 0 and scale 0 it gives INTEGER. A sub type other than 0 is enough, so NUMERIC(9,0) is
    // not taken for an INTEGER.
    auto numeric = [&](const char* AInteger) {
        if (scale < 0 || subType != 0)
            return QStringLiteral("%1(%2,%3)")
                .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                .arg(precision)
                .arg(-scale);
        return QString::fromLatin1(AInteger);
    };
    auto withCharset = [&](const QString& AType) {
        return charset.isEmpty() ? AType : AType + QStringLiteral(" CHARACTER SET ") + charset;
    };
    // RDB$FIELD_LENGTH counts bytes, so the length in characters is preferred: a VARCHAR(10) in a
    // character set of four bytes per character has a field length of 40. The byte length serves
    // only where no character length is stored.
    const qint64 chars = charLength.isNull() ? length : Int(charLength);
    switch (type) {
    case 7:
        return numeric("SMALLINT");
    case 8:
        return numeric("INTEGER");
    case 16:
        return numeric("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 23:
        return QStringLiteral("BOOLEAN");
    case 14:
        return withCharset(QStringLiteral("CHAR(%1)").arg(chars));
    case 37:
        return withCharset(QStringLiteral("VARCHAR(%1)").arg(chars));
    case 261:
        if (subType == 1)
            return withCharset(QStringLiteral("BLOB SUB_TYPE TEXT"));
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    default:
        // An unlisted type is shown by its number, so a change in such a column's type code still
        // shows up in the dump.
        return QStringLiteral("TYPE %1").arg(type);
    }
}

// True for DATE, TIME and TIMESTAMP, by the same codes as in TypeText. Rows masks the values of
// these columns.
bool IsTimeType(qint64 AType)
{
    return AType == 12 || AType == 13 || AType == 35;
}

// A name the engine made up (for an unnamed constraint) is left out.
QString OwnName(const QString& AName)
{
    // Engine names such as INTEG_12 carry a running number that depends on the order of creation,
    // so they would differ between equal schemas. The blank after a kept name lets callers write
    // "%1(%2)": the result is "PRIMARY KEY PK_A (ID)" with a name and "PRIMARY KEY (ID)" without
    // one.
    return AName.startsWith(QLatin1String("INTEG_")) || AName.startsWith(QLatin1String("RDB$"))
               ? QString()
               : AName + QLatin1Char(' ');
}

QString ValueText(const QVariant& AValue)
{
    // NULL is tested before the type, since a null value can still carry a type and would
    // otherwise print as 0 or as an empty text.
    if (AValue.isNull())
        return QStringLiteral("NULL");
    switch (AValue.typeId()) {
    case QMetaType::LongLong:
        return QString::number(AValue.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits are enough to tell any two different doubles apart.
        return QString::number(AValue.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDateTime:
        return QStringLiteral("<time>");
    case QMetaType::QByteArray:
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(AValue.toByteArray().toHex().toUpper()));
    default: {
        QString text = AValue.toString();
        // Quotes are doubled and line breaks written as \r and \n, so a value stays on the single
        // line of its row and NULL differs from the text 'NULL'. For example, it's becomes
        // 'it''s'.
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// One column of a table or view: the finished text for the schema part, and the raw type and scale
// from which Rows decides how to select, sort and mask the column.
struct TColumn {
    QString Name;
    QString Line;
    qint64 Type = 0;
    qint64 Scale = 0;
};

// Collects the sections of one database. Dump is meant to run once for each object, because the
// readers append to the member lists and a second run would add the tables, views and columns
// again.
class TDumper {
public:
    // Only a reference is kept, so the connection must outlive the dumper.
    explicit TDumper(TFbTestDb& ADb) : FDb(ADb) {}
    QString Dump();

private:
    void Database();
    void Domains();
    void ReadColumns();
    void ReadIndexSegments();
    void Tables();
    void Views();
    void Indexes();
    void Triggers();
    void Procedures();
    void Exceptions();
    void Generators();
    void Grants();
    void Rows();
    QString Columns(const QString& AIndexName) const
    {
        // An index without stored segments gives an empty text. ReadIndexSegments must have run
        // before this is called.
        return FIndexSegments.value(AIndexName).join(QLatin1String(", "));
    }
    // Adds one section (an object with its lines), kept in name order within its kind.
    void Add(const QString& AKind, const QString& AName, const QStringList& ALines)
    {
        // A second section with the same kind and name replaces the first, so the name must be
        // unique within its kind.
        FSections[AKind][AName] = ALines;
    }

    TFbTestDb& FDb;
    // Table and view names in the order of the query in ReadColumns, which sorts by name.
    QStringList FTables;
    QStringList FViews;
    // The tables whose rows last a transaction or a connection (RDB$RELATION_TYPE 4 or 5).
    QMap<QString, QString> FTemporaryTables;
    // Relation name -> columns in field order, for tables and views alike.
    QMap<QString, QList<TColumn>> FColumns;
    // Index name -> column names in key order.
    QMap<QString, QStringList> FIndexSegments;
    // Table -> columns of its primary key. A table without one has no entry, and Rows then sorts
    // by its columns instead.
    QMap<QString, QStringList> FPrimaryKeys;
    // Kind (in output order) -> name -> lines.
    QMap<QString, QMap<QString, QStringList>> FSections;
};

QString TDumper::Dump()
{
    // The order matters from ReadColumns on: Tables, Views and Rows need its lists, Tables and
    // Indexes need the index segments, and Rows needs the primary keys that Tables stores.
    Database();
    Domains();
    ReadColumns();
    ReadIndexSegments();
    Tables();
    Views();
    Indexes();
    Triggers();
    Procedures();
    Exceptions();
    Generators();
    Grants();
    Rows();
    // These texts must match the kinds passed to Add letter for letter. A section whose kind is
    // not listed here would be left out of the dump without any error.
    static const char* const kinds[] = {"1 DATABASE",  "2 DOMAIN",    "3 TABLE",     "4 VIEW",  "5 INDEX", "6 TRIGGER",
                                        "7 PROCEDURE", "8 EXCEPTION", "9 GENERATOR", "A GRANT", "B ROWS"};
    QStringList out;
    for (const char* kind : kinds) {
        const QMap<QString, QStringList> sections = FSections.value(QString::fromLatin1(kind));
        for (auto it = sections.begin(); it != sections.end(); ++it)
            out << it.value();
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TDumper::Database()
{
    // Both tables hold a single row. It is copied out, because the result of the query is gone
    // after the statement; at() throws if there is no row.
    const TFbRow db = FDb.Query(QStringLiteral("SELECT MON$PAGE_SIZE, MON$SQL_DIALECT, MON$FORCED_WRITES, "
                                               "MON$READ_ONLY FROM MON$DATABASE"))
                          .at(0);
    const TFbRow rdb =
        FDb.Query(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME, RDB$DESCRIPTION FROM RDB$DATABASE")).at(0);
    // There is one such section, so its name can be empty. Of the description only its presence is
    // shown, not its text.
    Add(QStringLiteral("1 DATABASE"), QString(),
        {QStringLiteral("DATABASE PAGE_SIZE %1 DIALECT %2 CHARACTER SET %3 FORCED_WRITES %4 READ_ONLY %5 "
                        "DESCRIPTION %6")
             .arg(Int(db[0]))
             .arg(Int(db[1]))
             .arg(rdb[0].isNull() ? QStringLiteral("NONE") : Text(rdb[0]))
             .arg(Int(db[2]))
             .arg(Int(db[3]))
             .arg(rdb[1].isNull() ? QStringLiteral("NULL") : QStringLiteral("SET"))});
}

void TDumper::Domains()
{
    // Domains named RDB$ and a number are made by the engine for columns declared with a plain
    // type. They are left out here, and their type appears with the column instead.
    for (const TFbRow& row :
         FDb.Query(QStringLiteral(
                       "SELECT f.RDB$FIELD_NAME, f.RDB$NULL_FLAG, f.RDB$DEFAULT_SOURCE, f.RDB$VALIDATION_SOURCE, ") +
                   KTypeColumns +
                   QStringLiteral(" FROM RDB$FIELDS f WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND "
                                  "f.RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"))) {
        // The type columns start at index 4, after the four columns named in the query.
        QString line = QStringLiteral("DOMAIN %1 %2").arg(Text(row[0]), TypeText(row, 4));
        if (!row[2].isNull())
            line += QLatin1Char(' ') + OneLine(row[2]);
        if (Int(row[1]) == 1)
            line += QStringLiteral(" NOT NULL");
        if (!row[3].isNull())
            line += QLatin1Char(' ') + OneLine(row[3]);
        Add(QStringLiteral("2 DOMAIN"), Text(row[0]), {line});
    }
}

void TDumper::ReadColumns()
{
    for (const TFbRow& row :
         FDb.Query(QStringLiteral("SELECT r.RDB$RELATION_NAME, r.RDB$VIEW_BLR IS NOT NULL, r.RDB$RELATION_TYPE "
                                  "FROM RDB$RELATIONS r WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))) {
        (row[1].toBool() ? FViews : FTables) << Text(row[0]);
        if (Int(row[2]) == 4 || Int(row[2]) == 5)
            FTemporaryTables[Text(row[0])] = Int(row[2]) == 4
                                                 ? QStringLiteral(" GLOBAL TEMPORARY ON COMMIT PRESERVE ROWS")
                                                 : QStringLiteral(" GLOBAL TEMPORARY ON COMMIT DELETE ROWS");
    }
    // The nine columns named first take the indexes 0 to 8, so the type columns start at 9: the
    // type is 9, the scale 13 and the character set 15. The collation of the column goes before
    // that of its domain.
    const QString sql =
        QStringLiteral("SELECT rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, rf.RDB$FIELD_SOURCE, rf.RDB$NULL_FLAG, "
                       "f.RDB$NULL_FLAG, rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE, f.RDB$COMPUTED_SOURCE, "
                       "(SELECT c.RDB$COLLATION_NAME FROM RDB$COLLATIONS c WHERE c.RDB$CHARACTER_SET_ID = "
                       "f.RDB$CHARACTER_SET_ID AND c.RDB$COLLATION_ID = COALESCE(rf.RDB$COLLATION_ID, "
                       "f.RDB$COLLATION_ID)), ") +
        KTypeColumns +
        QStringLiteral(" FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                       "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION");
    for (const TFbRow& row : FDb.Query(sql)) {
        TColumn column;
        column.Name = Text(row[1]);
        column.Type = Int(row[9]);
        column.Scale = Int(row[13]);
        const QString domain = Text(row[2]);
        QString line = QStringLiteral("    %1 %2").arg(column.Name, TypeText(row, 9));
        // A domain made by the engine is not named, since its number depends on the order of
        // creation.
        if (!domain.startsWith(QLatin1String("RDB$")))
            line += QStringLiteral(" DOMAIN ") + domain;
        const QString collation = Text(row[8]);
        // The default collation of a character set bears the name of the set, so only a differing
        // one is printed: UTF8 with collation UTF8 adds nothing, UTF8 with UNICODE_CI adds COLLATE
        // UNICODE_CI.
        if (!collation.isEmpty() && collation != Text(row[15]))
            line += QStringLiteral(" COLLATE ") + collation;
        if (!row[7].isNull())
            line += QStringLiteral(" COMPUTED ") + OneLine(row[7]);
        // A default set on the column overrides that of its domain, while NOT NULL below holds if
        // either of the two asks for it.
        const QVariant def = row[5].isNull() ? row[6] : row[5];
        if (!def.isNull())
            line += QLatin1Char(' ') + OneLine(def);
        if (Int(row[3]) == 1 || Int(row[4]) == 1)
            line += QStringLiteral(" NOT NULL");
        column.Line = line;
        FColumns[Text(row[0])] << column;
    }
}

void TDumper::ReadIndexSegments()
{
    // Sorting by position within each index keeps the key columns in order: an index on (A, B) is
    // not the same as one on (B, A).
    for (const TFbRow& row : FDb.Query(QStringLiteral("SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                                      "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION")))
        FIndexSegments[Text(row[0])] << Text(row[1]);
}

void TDumper::Tables()
{
    QMap<QString, QStringList> constraints;
    // The outer joins keep constraints that are not foreign keys; for a foreign key they add its
    // rules and the table and index it refers to. A check has its text in triggers, and FIRST 1 is
    // needed because a subquery used as a value may return no more than one row. NOT NULL
    // constraints are not read, as the column lines show them.
    const QString sql = QStringLiteral(
        "SELECT rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_NAME, rc.RDB$CONSTRAINT_TYPE, rc.RDB$INDEX_NAME, "
        "ref.RDB$UPDATE_RULE, ref.RDB$DELETE_RULE, uq.RDB$RELATION_NAME, uq.RDB$INDEX_NAME, "
        "(SELECT FIRST 1 t.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS cc JOIN RDB$TRIGGERS t ON "
        "t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME WHERE cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME), "
        "(SELECT i.RDB$INDEX_TYPE FROM RDB$INDICES i WHERE i.RDB$INDEX_NAME = rc.RDB$INDEX_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS rc "
        "LEFT JOIN RDB$REF_CONSTRAINTS ref ON ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
        "LEFT JOIN RDB$RELATION_CONSTRAINTS uq ON uq.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
        "WHERE rc.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY', 'CHECK')");
    for (const TFbRow& row : FDb.Query(sql)) {
        const QString table = Text(row[0]);
        const QString type = Text(row[2]);
        const QString name = OwnName(Text(row[1]));
        const QString descending = Int(row[9]) == 1 ? QStringLiteral(" DESCENDING") : QString();
        if (type == QLatin1String("PRIMARY KEY")) {
            // Rows later sorts the table's data by these columns.
            FPrimaryKeys[table] = FIndexSegments.value(Text(row[3]));
            constraints[table]
                << QStringLiteral("    PRIMARY KEY %1(%2)%3").arg(name, Columns(Text(row[3])), descending);
        } else if (type == QLatin1String("UNIQUE")) {
            constraints[table] << QStringLiteral("    UNIQUE %1(%2)%3").arg(name, Columns(Text(row[3])), descending);
        } else if (type == QLatin1String("FOREIGN KEY")) {
            constraints[table] << QStringLiteral("    FOREIGN KEY %1(%2) REFERENCES %3 (%4) ON UPDATE %5 ON DELETE %6")
                                      .arg(name, Columns(Text(row[3])), Text(row[6]), Columns(Text(row[7])),
                                           Text(row[4]), Text(row[5]));
        } else {
            constraints[table] << QStringLiteral("    CHECK %1").arg(name) + OneLine(row[8]);
        }
    }
    for (const QString& table : FTables) {
        QStringList lines{QStringLiteral("TABLE ") + table + FTemporaryTables.value(table)};
        for (const TColumn& column : FColumns.value(table))
            lines << column.Line;
        QStringList tableConstraints = constraints.value(table);
        // The query sets no order, so the finished lines are sorted. Checks come first, then
        // foreign keys, the primary key and unique constraints.
        tableConstraints.sort();
        lines << tableConstraints;
        Add(QStringLiteral("3 TABLE"), table, lines);
    }
}

void TDumper::Views()
{
    QMap<QString, QVariant> sources;
    for (const TFbRow& row : FDb.Query(QStringLiteral(
             "SELECT RDB$RELATION_NAME, RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
             "AND RDB$VIEW_BLR IS NOT NULL")))
        sources[Text(row[0])] = row[1];
    // The columns were read by ReadColumns together with those of the tables; only the source text
    // comes from the query above.
    for (const QString& view : FViews) {
        QStringList lines{QStringLiteral("VIEW ") + view};
        for (const TColumn& column : FColumns.value(view))
            lines << column.Line;
        lines << QStringLiteral("    AS") << SourceLines(sources.value(view), QStringLiteral("        "));
        Add(QStringLiteral("4 VIEW"), view, lines);
    }
}

void TDumper::Indexes()
{
    // An index that backs a primary, unique or foreign key is left out, since Tables already shows
    // it with its constraint.
    for (const TFbRow& row : FDb.Query(QStringLiteral(
             "SELECT i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, i.RDB$UNIQUE_FLAG, i.RDB$INDEX_TYPE, "
             "i.RDB$INDEX_INACTIVE, i.RDB$EXPRESSION_SOURCE FROM RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = "
             "0 "
             "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME)"))) {
        const QString name = Text(row[0]);
        QString line = QStringLiteral("INDEX %1 ON %2 ").arg(name, Text(row[1]));
        // An index on an expression has no column segments, so its source text stands in for the
        // column list.
        line += row[5].isNull() ? QStringLiteral("(%1)").arg(Columns(name))
                                : QStringLiteral("COMPUTED BY ") + OneLine(row[5]);
        if (Int(row[2]) == 1)
            line += QStringLiteral(" UNIQUE");
        if (Int(row[3]) == 1)
            line += QStringLiteral(" DESCENDING");
        if (Int(row[4]) == 1)
            line += QStringLiteral(" INACTIVE");
        Add(QStringLiteral("5 INDEX"), name, {line});
    }
}

// The moment and actions of a table trigger ("BEFORE INSERT OR UPDATE").
QString TriggerTypeText(qint64 AType)
{
    if (AType < 1 || AType > 114)
        return QStringLiteral("TYPE %1").arg(AType);
    // With 1 added, bit 0 tells BEFORE from AFTER and up to three actions follow in two bits each.
    // Type 17 becomes 18, binary 10010: bit 0 is 0 for BEFORE, the next pair is 1 for INSERT and
    // the one after is 2 for UPDATE, giving "BEFORE INSERT OR UPDATE". Type 114, the highest
    // accepted, becomes 115 and gives "AFTER INSERT OR UPDATE OR DELETE".
    const qint64 code = AType + 1;
    QString text = (code & 1) ? QStringLiteral("AFTER") : QStringLiteral("BEFORE");
    static const char* const actions[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    QStringList names;
    for (int shift = 1; shift <= 5; shift += 2) {
        const qint64 action = (code >> shift) & 3;
        if (action)
            names << QString::fromLatin1(actions[action]);
    }
    return text + QLatin1Char(' ') + names.join(QStringLiteral(" OR "));
}

// The moment of a database trigger ("ON TRANSACTION COMMIT").
QString DatabaseTriggerTypeText(qint64 AType)
{
    static const char* const moments[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                          "TRANSACTION ROLLBACK"};
    // Database triggers count from 8192: 8195 gives index 3, "ON TRANSACTION COMMIT". A value
    // outside the list, such as 8197, is printed as a number and never used as an index.
    const qint64 moment = AType - 8192;
    if (moment < 0 || moment >= qint64(std::size(moments)))
        return QStringLiteral("TYPE %1").arg(AType);
    return QStringLiteral("ON ") + QLatin1String(moments[moment]);
}

void TDumper::Triggers()
{
    // The triggers behind CHECK constraints are skipped, because Tables prints the text of those
    // checks.
    for (const TFbRow& row : FDb.Query(QStringLiteral(
             "SELECT t.RDB$TRIGGER_NAME, t.RDB$RELATION_NAME, t.RDB$TRIGGER_TYPE, t.RDB$TRIGGER_SEQUENCE, "
             "t.RDB$TRIGGER_INACTIVE, t.RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS t WHERE COALESCE(t.RDB$SYSTEM_FLAG, 0) = "
             "0 "
             "AND NOT EXISTS (SELECT 1 FROM RDB$CHECK_CONSTRAINTS c WHERE c.RDB$TRIGGER_NAME = t.RDB$TRIGGER_NAME)"))) {
        const QString name = Text(row[0]);
        // A database trigger has no table.
        const QString table = Text(row[1]);
        QStringList lines{QStringLiteral("TRIGGER %1 %2 POSITION %3%4")
                              .arg(name, table.isEmpty()
                                             ? DatabaseTriggerTypeText(Int(row[2]))
                                             : QStringLiteral("FOR %1 %2").arg(table, TriggerTypeText(Int(row[2]))))
                              .arg(Int(row[3]))
                              .arg(Int(row[4]) == 1 ? QStringLiteral(" INACTIVE") : QString())};
        lines << SourceLines(row[5], QStringLiteral("    "));
        Add(QStringLiteral("6 TRIGGER"), name, lines);
    }
}

void TDumper::Procedures()
{
    // The parameters of all procedures are read in one query and grouped by procedure. Type 0 is
    // an input and sorts first, so inputs come before outputs, each group in its declared order.
    QMap<QString, QStringList> parameters;
    for (const TFbRow& row : FDb.Query(
             QStringLiteral("SELECT p.RDB$PROCEDURE_NAME, p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NAME, ") +
             KTypeColumns +
             QStringLiteral(" FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                            "p.RDB$FIELD_SOURCE WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PACKAGE_NAME IS "
                            "NULL ORDER BY p.RDB$PROCEDURE_NAME, p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER")))
        parameters[Text(row[0])] << QStringLiteral("    %1 %2 %3")
                                        .arg(Int(row[1]) == 0 ? QStringLiteral("IN") : QStringLiteral("OUT"),
                                             Text(row[2]), TypeText(row, 3));
    // Procedures inside packages are left out, here and in the parameter query; without that, a
    // packaged procedure could share a name with a standalone one and mix their parameters.
    for (const TFbRow& row :
         FDb.Query(QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE "
                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL"))) {
        const QString name = Text(row[0]);
        QStringList lines{QStringLiteral("PROCEDURE ") + name};
        lines << parameters.value(name) << QStringLiteral("    AS") << SourceLines(row[1], QStringLiteral("        "));
        Add(QStringLiteral("7 PROCEDURE"), name, lines);
    }
}

void TDumper::Exceptions()
{
    for (const TFbRow& row : FDb.Query(QStringLiteral(
             "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        Add(QStringLiteral("8 EXCEPTION"), Text(row[0]),
            {QStringLiteral("EXCEPTION %1 %2").arg(Text(row[0]), ValueText(row[1]))});
}

void TDumper::Generators()
{
    for (const TFbRow& row : FDb.Query(QStringLiteral("SELECT RDB$GENERATOR_NAME, RDB$GENERATOR_INCREMENT FROM "
                                                      "RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))) {
        const QString name = Text(row[0]);
        // A step of 0 returns the current value without changing it, so taking the dump does not
        // alter the database. The quotes keep the exact spelling of the name.
        const qint64 value =
            FDb.Scalar(QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE").arg(name)).toLongLong();
        Add(QStringLiteral("9 GENERATOR"), name,
            {QStringLiteral("GENERATOR %1 VALUE %2 INCREMENT %3").arg(name).arg(value).arg(Int(row[1]))});
    }
}

QString GranteeKind(qint64 AUserType)
{
    switch (AUserType) {
    case 0:
        return QStringLiteral("TABLE");
    case 1:
        return QStringLiteral("VIEW");
    case 2:
        return QStringLiteral("TRIGGER");
    case 5:
        return QStringLiteral("PROCEDURE");
    case 8:
        return QStringLiteral("USER");
    case 13:
        return QStringLiteral("ROLE");
    default:
        // An unlisted kind keeps its number, so the grant still appears in the dump.
        return QStringLiteral("TYPE %1").arg(AUserType);
    }
}

void TDumper::Grants()
{
    // The owner's rights come with the objects; system objects are left out.
    QMap<QString, QString> privileges;
    for (const TFbRow& row : FDb.Query(QStringLiteral(
             "SELECT RDB$USER, RDB$USER_TYPE, RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$GRANT_OPTION, RDB$PRIVILEGE "
             "FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND "
             "RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' AND "
             "NOT (RDB$USER_TYPE = 8 AND RDB$USER = 'SYSDBA')"))) {
        // Each privilege is a row of its own. Rows that agree in object, column, grantee and grant
        // option share this key, and their letters are gathered under it. A right with the grant
        // option thus gets a line apart from one without it.
        QString key = QStringLiteral("ON %1").arg(Text(row[2]));
        if (!row[3].isNull())
            key += QStringLiteral(" (%1)").arg(Text(row[3]));
        key += QStringLiteral(" TO %1 %2").arg(GranteeKind(Int(row[1])), Text(row[0]));
        if (Int(row[4]) != 0)
            key += QStringLiteral(" WITH GRANT OPTION");
        privileges[key] += Text(row[5]);
    }
    for (auto it = privileges.begin(); it != privileges.end(); ++it) {
        QString letters = it.value();
        std::sort(letters.begin(), letters.end());
        Add(QStringLiteral("A GRANT"), it.key(), {QStringLiteral("GRANT %1 %2").arg(letters, it.key())});
    }
}

void TDumper::Rows()
{
    for (const QString& table : FTables) {
        const QList<TColumn> columns = FColumns.value(table);
        QStringList select;
        // Without a primary key the rows are sorted by their columns from left to right, with
        // blobs (type 261) left out. Some order is needed, as the engine promises none and the
        // dump could change between runs.
        QStringList order = FPrimaryKeys.value(table);
        for (const TColumn& column : columns) {
            // The test runner reads no dates, times, floats or scaled numbers: they come as text.
            const bool asText =
                (column.Type == 12 || column.Type == 13 || column.Type == 10 || column.Scale < 0) && column.Type != 35;
            select << (asText ? QStringLiteral("CAST(%1 AS VARCHAR(64))").arg(column.Name) : column.Name);
            if (FPrimaryKeys.value(table).isEmpty() && column.Type != 261)
                order << column.Name;
        }
        const std::vector<TFbRow> rows = FDb.Query(
            QStringLiteral("SELECT %1 FROM %2%3")
                .arg(select.join(QLatin1String(", ")), table,
                     order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(QLatin1String(", "))));
        // An empty table gets no section here, though its structure still appears among the
        // tables.
        if (rows.empty())
            continue;
        QStringList lines{QStringLiteral("ROWS %1 (%2)").arg(table).arg(rows.size())};
        for (const TFbRow& row : rows) {
            QStringList values;
            // The select list was built from the same columns in the same order, so value i
            // belongs to column i.
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant& value = row[size_t(i)];
                QString text = ValueText(value);
                // The column type is tested and not the value, because dates and times were cast
                // to text and no longer look like times. NULL is not masked, so a time that is
                // missing still differs from one that is set.
                if (!value.isNull() && (IsTimeType(columns[i].Type) ||
                                        KMaskedColumns.contains(table + QLatin1Char('.') + columns[i].Name)))
                    text = QStringLiteral("<masked>");
                values << columns[i].Name + QLatin1Char('=') + text;
            }
            lines << QStringLiteral("    ") + values.join(QLatin1Char(' '));
        }
        Add(QStringLiteral("B ROWS"), table, lines);
    }
}

} // namespace

QString DumpDatabase(TFbTestDb& ADb)
{
    // The temporary dumper lives until the text is returned, and a new one for each call starts
    // with empty lists.
    return TDumper(ADb).Dump();
}

QString DumpDatabaseFile(const QString& APath, bool AUtf8)
{
    // The connection is held by db and stays open until the text is complete. The user matters for
    // the output too: Grants leaves out the rights of SYSDBA.
    std::unique_ptr<TFbTestDb> db = TFbTestDb::Attach(APath, QStringLiteral("SYSDBA"), AUtf8);
    return DumpDatabase(*db);
}

void ExpectMatchesGolden(const QString& AActual, const QString& ARefName)
{
    const QString refPath = TestDataPath(ARefName);
    // Only the value 1 switches to writing; an unset variable or one that is no number reads as 0
    // and leads to the comparison. In this mode nothing is compared.
    if (qEnvironmentVariableIntValue("PIM_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(TestDataPath());
        // QSaveFile writes to a temporary file and replaces the golden file only in commit(), so a
        // failed write leaves the old one intact. A failed ASSERT_TRUE returns from this function
        // but not from the test that called it.
        QSaveFile file(refPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << refPath.toStdString();
        file.write(AActual.toUtf8());
        ASSERT_TRUE(file.commit()) << refPath.toStdString();
        std::printf("Wrote the golden file %s\n", qPrintable(refPath));
        return;
    }
    const QString expected = QString::fromUtf8(ReadWholeFile(refPath));
    if (expected == AActual)
        return;
    const QString actualPath = TestOutputPath(ARefName + QStringLiteral(".actual"));
    QFile actualFile(actualPath);
    // The full dump is an aid for finding the difference. If its file cannot be opened, the
    // failure below is reported all the same.
    if (actualFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        actualFile.write(AActual.toUtf8());
    const QStringList want = expected.split(QLatin1Char('\n'));
    const QStringList got = AActual.split(QLatin1Char('\n'));
    qsizetype line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line])
        ++line;
    // value() gives an empty text past the end of a list, so this also works when one dump is
    // shorter. The failure is not fatal, and the calling test goes on.
    ADD_FAILURE() << "The dump differs from " << refPath.toStdString() << " from line " << line + 1 << ":\n"
                  << "  expected: " << want.value(line).toStdString() << "\n"
                  << "  actual:   " << got.value(line).toStdString() << "\n"
                  << "The whole dump is in " << actualPath.toStdString()
                  << "; run the test with PIM_UPDATE_GOLDEN=1 to take it as the new golden file.";
}
