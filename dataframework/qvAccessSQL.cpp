#include "qvAccessSQL.h"

#include "DateTimeCore.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// ---- Tokens -----------------------------------------------------------------------------------

enum class TTokenKind { tkEnd, tkName, tkNumber, tkString, tkDate, tkSymbol };

struct TToken {
    TTokenKind Kind = TTokenKind::tkEnd;
    QString Text;   // names as written, symbols, string contents
    QVariant Value; // numbers and dates
};

[[noreturn]] void RaiseSyntax(const QString& ASQL, const QString& AWhat)
{
    throw EqvAccessError(QStringLiteral("Cannot run on an Access file (%1): %2").arg(AWhat, ASQL.left(500)));
}

std::optional<TDateTime> ParseDateLiteral(const QString& AText)
{
    const QString text = AText.trimmed();
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    static const QRegularExpression us(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: (\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    int y = 0, m = 0, d = 0;
    QRegularExpressionMatch match = iso.match(text);
    if (match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    } else {
        match = us.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        m = match.captured(1).toInt();
        d = match.captured(2).toInt();
        y = match.captured(3).toInt();
    }
    const int hh = match.captured(4).toInt();
    const int nn = match.captured(5).toInt();
    const int ss = match.captured(6).toInt();
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(y, m, d, date) || !TryEncodeTime(hh, nn, ss, 0, time))
        return std::nullopt;
    return ComposeDateTime(date, time);
}

std::vector<TToken> Tokenize(const QString& ASQL)
{
    std::vector<TToken> tokens;
    const qsizetype n = ASQL.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = ASQL.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        TToken token;
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n &&
                   (ASQL.at(j).isLetterOrNumber() || ASQL.at(j) == QLatin1Char('_') || ASQL.at(j) == QLatin1Char('$')))
                ++j;
            token.Kind = TTokenKind::tkName;
            token.Text = ASQL.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = ASQL.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                RaiseSyntax(ASQL, QStringLiteral("an unclosed ["));
            token.Kind = TTokenKind::tkName;
            token.Text = ASQL.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && ASQL.at(i + 1).isDigit())) {
            qsizetype j = i;
            bool real = false;
            while (j < n && (ASQL.at(j).isDigit() || ASQL.at(j) == QLatin1Char('.'))) {
                real = real || ASQL.at(j) == QLatin1Char('.');
                ++j;
            }
            if (j < n && (ASQL.at(j) == QLatin1Char('e') || ASQL.at(j) == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (ASQL.at(k) == QLatin1Char('+') || ASQL.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && ASQL.at(k).isDigit()) {
                    real = true;
                    j = k;
                    while (j < n && ASQL.at(j).isDigit())
                        ++j;
                }
            }
            const QString text = ASQL.mid(i, j - i);
            bool ok = false;
            token.Kind = TTokenKind::tkNumber;
            if (!real) {
                const qlonglong value = text.toLongLong(&ok);
                token.Value = ok ? QVariant(value) : QVariant(text.toDouble(&ok));
            } else {
                token.Value = text.toDouble(&ok);
            }
            if (!ok)
                RaiseSyntax(ASQL, QStringLiteral("the number %1").arg(text));
            token.Text = text;
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    RaiseSyntax(ASQL, QStringLiteral("an unclosed text"));
                if (ASQL.at(j) == c) {
                    if (j + 1 < n && ASQL.at(j + 1) == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += ASQL.at(j);
                ++j;
            }
            token.Kind = TTokenKind::tkString;
            token.Text = text;
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = ASQL.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                RaiseSyntax(ASQL, QStringLiteral("an unclosed date"));
            const std::optional<TDateTime> date = ParseDateLiteral(ASQL.mid(i + 1, close - i - 1));
            if (!date)
                RaiseSyntax(ASQL, QStringLiteral("the date %1").arg(ASQL.mid(i, close - i + 1)));
            token.Kind = TTokenKind::tkDate;
            token.Value = *date;
            i = close + 1;
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("!=")};
            token.Kind = TTokenKind::tkSymbol;
            const QString two = ASQL.mid(i, 2);
            if (twoChar.contains(two)) {
                token.Text = two;
                i += 2;
            } else if (QStringLiteral("=<>(),.*-+;").contains(c)) {
                token.Text = c;
                ++i;
            } else {
                RaiseSyntax(ASQL, QStringLiteral("the character %1").arg(c));
            }
        }
        tokens.push_back(std::move(token));
    }
    while (!tokens.empty() && tokens.back().Kind == TTokenKind::tkSymbol && tokens.back().Text == QLatin1String(";"))
        tokens.pop_back();
    tokens.push_back(TToken{});
    return tokens;
}

// ---- Values -----------------------------------------------------------------------------------

bool IsNumberLike(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

double AsNumber(const QVariant& AValue)
{
    if (AValue.typeId() == QMetaType::Bool)
        return AValue.toBool() ? -1.0 : 0.0;
    return AValue.toDouble();
}

// <0, 0, >0; nullopt when either is null or they cannot be compared.
std::optional<int> CompareValues(const QVariant& A, const QVariant& B)
{
    if (IsNullCell(A) || IsNullCell(B))
        return std::nullopt;
    const bool aNumber = IsNumberLike(A);
    const bool bNumber = IsNumberLike(B);
    if (aNumber || bNumber) {
        double a = 0, b = 0;
        bool ok = true;
        if (aNumber)
            a = AsNumber(A);
        else
            a = A.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        if (bNumber)
            b = AsNumber(B);
        else
            b = B.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (A.typeId() == QMetaType::QByteArray || B.typeId() == QMetaType::QByteArray) {
        const QByteArray a = A.toByteArray();
        const QByteArray b = B.toByteArray();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    const int c = QString::compare(A.toString(), B.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Nulls first; values that cannot be compared keep their order.
int SortCompare(const QVariant& A, const QVariant& B)
{
    const bool aNull = IsNullCell(A);
    const bool bNull = IsNullCell(B);
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    return CompareValues(A, B).value_or(0);
}

QRegularExpression LikePattern(const QString& APattern)
{
    QString rx;
    for (qsizetype i = 0; i < APattern.size(); ++i) {
        const QChar c = APattern.at(i);
        if (c == QLatin1Char('*') || c == QLatin1Char('%'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?') || c == QLatin1Char('_'))
            rx += QLatin1Char('.');
        else if (c == QLatin1Char('#'))
            rx += QStringLiteral("\\d");
        else if (c == QLatin1Char('[')) {
            const qsizetype close = APattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                rx += QRegularExpression::escape(QString(c));
                continue;
            }
            QString set = APattern.mid(i + 1, close - i - 1);
            if (set.startsWith(QLatin1Char('!')))
                set.replace(0, 1, QLatin1Char('^'));
            rx += QLatin1Char('[') + set + QLatin1Char(']');
            i = close;
        } else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// ---- Expressions ------------------------------------------------------------------------------

enum class TTri { Unknown, False, True };

TTri Not(TTri A)
{
    return A == TTri::Unknown ? A : (A == TTri::True ? TTri::False : TTri::True);
}

struct TColumnRef {
    int Table = -1;
    int Column = -1;
};

// A joined row: one row index per table of the FROM list (-1 for none).
using TTuple = std::vector<int32_t>;

struct TExpr;
using TExprPtr = std::unique_ptr<TExpr>;

struct TExpr {
    enum TKind { eColumn, eLiteral, eCompare, eAnd, eOr, eNot, eIsNull, eIn, eLike, eNegate } Kind = eLiteral;
    TColumnRef Column;
    QVariant Literal;
    QString Op;
    bool Negated = false; // IS NOT NULL, NOT IN, NOT LIKE
    TExprPtr Left;
    TExprPtr Right;
    std::vector<TExprPtr> List;
    QRegularExpression Pattern;
};

struct TTableRef {
    QString Name;
    QString Alias;
    const TAccessTableCache::TTable* Data = nullptr;
};

struct TSelectItem {
    enum TKind { iStar, iColumn, iCount, iCountStar, iMax, iMin, iSum } Kind = iColumn;
    int StarTable = -1; // -1: every table
    TColumnRef Column;
    QString Alias;
    // As written, resolved once the FROM list is known.
    QString Qualifier;
    QString Name;
};

struct TOrderItem {
    TColumnRef Column;
    bool Descending = false;
};

class TSelectRunner {
public:
    TSelectRunner(TAccessTableCache& ATables, const QString& ASQL)
        : FTables(ATables), FSQL(ASQL), FTokens(Tokenize(ASQL))
    {
    }

    std::unique_ptr<TAccessRowSet> Run();

private:
    // --- parsing ---
    const TToken& Peek(int AAhead = 0) const
    {
        const size_t at = std::min(FPos + static_cast<size_t>(AAhead), FTokens.size() - 1);
        return FTokens[at];
    }
    TToken Take()
    {
        TToken token = Peek();
        if (FPos < FTokens.size() - 1)
            ++FPos;
        return token;
    }
    bool IsWord(const char* AWord, int AAhead = 0) const
    {
        const TToken& token = Peek(AAhead);
        return token.Kind == TTokenKind::tkName && token.Text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const char* ASymbol, int AAhead = 0) const
    {
        const TToken& token = Peek(AAhead);
        return token.Kind == TTokenKind::tkSymbol && token.Text == QLatin1String(ASymbol);
    }
    bool TakeWord(const char* AWord)
    {
        if (!IsWord(AWord))
            return false;
        Take();
        return true;
    }
    bool TakeSymbol(const char* ASymbol)
    {
        if (!IsSymbol(ASymbol))
            return false;
        Take();
        return true;
    }
    void ExpectWord(const char* AWord)
    {
        if (!TakeWord(AWord))
            RaiseSyntax(FSQL, QStringLiteral("%1 expected").arg(QLatin1String(AWord)));
    }
    void ExpectSymbol(const char* ASymbol)
    {
        if (!TakeSymbol(ASymbol))
            RaiseSyntax(FSQL, QStringLiteral("\"%1\" expected").arg(QLatin1String(ASymbol)));
    }
    static bool IsReserved(const QString& AName)
    {
        static const QStringList words = {QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),
                                          QStringLiteral("ORDER"),  QStringLiteral("BY"),     QStringLiteral("AND"),
                                          QStringLiteral("OR"),     QStringLiteral("NOT"),    QStringLiteral("INNER"),
                                          QStringLiteral("JOIN"),   QStringLiteral("ON"),     QStringLiteral("AS"),
                                          QStringLiteral("IS"),     QStringLiteral("IN"),     QStringLiteral("LIKE"),
                                          QStringLiteral("NULL"),   QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),
                                          QStringLiteral("GROUP"),  QStringLiteral("HAVING"), QStringLiteral("UNION")};
        return words.contains(AName, Qt::CaseInsensitive);
    }

    void ParseTableRef()
    {
        const TToken name = Take();
        if (name.Kind != TTokenKind::tkName || IsReserved(name.Text))
            RaiseSyntax(FSQL, QStringLiteral("a table name expected"));
        TTableRef ref;
        ref.Data = &FTables.Table(name.Text);
        ref.Name = ref.Data->Name;
        TakeWord("AS");
        if (Peek().Kind == TTokenKind::tkName && !IsReserved(Peek().Text))
            ref.Alias = Take().Text;
        FFrom.push_back(ref);
    }

    // A column named "name" or "alias.name" among the FROM tables.
    TColumnRef ResolveColumn(const QString& AQualifier, const QString& AName) const
    {
        TColumnRef found;
        for (int t = 0; t < static_cast<int>(FFrom.size()); ++t) {
            const TTableRef& ref = FFrom[static_cast<size_t>(t)];
            if (!AQualifier.isEmpty() && AQualifier.compare(ref.Alias, Qt::CaseInsensitive) != 0 &&
                AQualifier.compare(ref.Name, Qt::CaseInsensitive) != 0)
                continue;
            const TAccessColumns& columns = ref.Data->Columns;
            for (int c = 0; c < columns.size(); ++c)
                if (columns[c].Name().compare(AName, Qt::CaseInsensitive) == 0) {
                    if (found.Table >= 0)
                        RaiseSyntax(FSQL, QStringLiteral("the column %1 is ambiguous").arg(AName));
                    found = TColumnRef{t, c};
                }
        }
        if (found.Table < 0)
            RaiseSyntax(FSQL, QStringLiteral("no column %1")
                                  .arg(AQualifier.isEmpty() ? AName : AQualifier + QLatin1Char('.') + AName));
        return found;
    }

    TColumnRef ParseColumnName()
    {
        const TToken first = Take();
        if (first.Kind != TTokenKind::tkName)
            RaiseSyntax(FSQL, QStringLiteral("a column name expected"));
        if (TakeSymbol(".")) {
            const TToken second = Take();
            if (second.Kind != TTokenKind::tkName)
                RaiseSyntax(FSQL, QStringLiteral("a column name expected"));
            return ResolveColumn(first.Text, second.Text);
        }
        return ResolveColumn(QString(), first.Text);
    }

    TExprPtr ParseOr()
    {
        TExprPtr left = ParseAnd();
        while (TakeWord("OR")) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eOr;
            node->Left = std::move(left);
            node->Right = ParseAnd();
            left = std::move(node);
        }
        return left;
    }
    TExprPtr ParseAnd()
    {
        TExprPtr left = ParseNot();
        while (TakeWord("AND")) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eAnd;
            node->Left = std::move(left);
            node->Right = ParseNot();
            left = std::move(node);
        }
        return left;
    }
    TExprPtr ParseNot()
    {
        if (TakeWord("NOT")) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eNot;
            node->Left = ParseNot();
            return node;
        }
        return ParsePredicate();
    }
    TExprPtr ParsePredicate()
    {
        TExprPtr left = ParseOperand();
        if (TakeWord("IS")) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eIsNull;
            node->Negated = TakeWord("NOT");
            ExpectWord("NULL");
            node->Left = std::move(left);
            return node;
        }
        bool negated = false;
        if (IsWord("NOT") && (IsWord("IN", 1) || IsWord("LIKE", 1))) {
            Take();
            negated = true;
        }
        if (TakeWord("IN")) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eIn;
            node->Negated = negated;
            node->Left = std::move(left);
            ExpectSymbol("(");
            // An empty list, "IN ()", is refused: no statement of these files has one.
            do {
                node->List.push_back(ParseOperand());
            } while (TakeSymbol(","));
            ExpectSymbol(")");
            return node;
        }
        if (TakeWord("LIKE")) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eLike;
            node->Negated = negated;
            node->Left = std::move(left);
            const TToken pattern = Take();
            if (pattern.Kind != TTokenKind::tkString)
                RaiseSyntax(FSQL, QStringLiteral("a LIKE pattern expected"));
            node->Pattern = LikePattern(pattern.Text);
            return node;
        }
        if (negated)
            RaiseSyntax(FSQL, QStringLiteral("IN or LIKE expected"));
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                        QStringLiteral("<"), QStringLiteral(">"),  QStringLiteral("<="),
                                        QStringLiteral(">=")};
        if (Peek().Kind == TTokenKind::tkSymbol && ops.contains(Peek().Text)) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eCompare;
            node->Op = Take().Text;
            if (node->Op == QLatin1String("!="))
                node->Op = QStringLiteral("<>");
            node->Left = std::move(left);
            node->Right = ParseOperand();
            return node;
        }
        // A bare operand as a condition: a yes/no column or a literal.
        return left;
    }
    TExprPtr ParseOperand()
    {
        if (TakeSymbol("(")) {
            TExprPtr inner = ParseOr();
            ExpectSymbol(")");
            return inner;
        }
        if (TakeSymbol("-")) {
            auto node = std::make_unique<TExpr>();
            node->Kind = TExpr::eNegate;
            node->Left = ParseOperand();
            return node;
        }
        TakeSymbol("+");
        const TToken& token = Peek();
        auto node = std::make_unique<TExpr>();
        switch (token.Kind) {
        case TTokenKind::tkNumber:
        case TTokenKind::tkDate:
            node->Kind = TExpr::eLiteral;
            node->Literal = Take().Value;
            return node;
        case TTokenKind::tkString:
            node->Kind = TExpr::eLiteral;
            node->Literal = Take().Text;
            return node;
        case TTokenKind::tkName:
            if (IsWord("NULL")) {
                Take();
                node->Kind = TExpr::eLiteral;
                return node;
            }
            if (IsWord("TRUE") || IsWord("YES")) {
                Take();
                node->Kind = TExpr::eLiteral;
                node->Literal = true;
                return node;
            }
            if (IsWord("FALSE") || IsWord("NO")) {
                Take();
                node->Kind = TExpr::eLiteral;
                node->Literal = false;
                return node;
            }
            node->Kind = TExpr::eColumn;
            node->Column = ParseColumnName();
            return node;
        default:
            RaiseSyntax(FSQL, QStringLiteral("a value expected"));
        }
    }

    void ParseSelectList()
    {
        do {
            TSelectItem item;
            if (TakeSymbol("*")) {
                item.Kind = TSelectItem::iStar;
                FItems.push_back(item);
                continue;
            }
            if (Peek().Kind == TTokenKind::tkName && Peek(1).Kind == TTokenKind::tkSymbol &&
                Peek(1).Text == QLatin1String("(")) {
                const QString function = Take().Text.toUpper();
                Take();
                if (function == QLatin1String("COUNT") && TakeSymbol("*")) {
                    item.Kind = TSelectItem::iCountStar;
                } else {
                    if (function == QLatin1String("COUNT"))
                        item.Kind = TSelectItem::iCount;
                    else if (function == QLatin1String("MAX"))
                        item.Kind = TSelectItem::iMax;
                    else if (function == QLatin1String("MIN"))
                        item.Kind = TSelectItem::iMin;
                    else if (function == QLatin1String("SUM"))
                        item.Kind = TSelectItem::iSum;
                    else
                        RaiseSyntax(FSQL, QStringLiteral("the function %1").arg(function));
                    std::tie(item.Qualifier, item.Name) = ParseRawName();
                }
                ExpectSymbol(")");
                FAggregate = true;
            } else if (Peek().Kind == TTokenKind::tkName && IsSymbol(".", 1) && IsSymbol("*", 2)) {
                item.Kind = TSelectItem::iStar;
                item.Qualifier = Take().Text;
                Take();
                Take();
            } else {
                item.Kind = TSelectItem::iColumn;
                std::tie(item.Qualifier, item.Name) = ParseRawName();
            }
            if (TakeWord("AS")) {
                const TToken alias = Take();
                if (alias.Kind != TTokenKind::tkName)
                    RaiseSyntax(FSQL, QStringLiteral("a name expected after AS"));
                item.Alias = alias.Text;
            }
            FItems.push_back(item);
        } while (TakeSymbol(","));
    }

    // A column name as written (resolved once the FROM list is known).
    std::pair<QString, QString> ParseRawName()
    {
        const TToken first = Take();
        if (first.Kind != TTokenKind::tkName || IsReserved(first.Text))
            RaiseSyntax(FSQL, QStringLiteral("a column name expected"));
        if (TakeSymbol(".")) {
            const TToken second = Take();
            if (second.Kind != TTokenKind::tkName)
                RaiseSyntax(FSQL, QStringLiteral("a column name expected"));
            return {first.Text, second.Text};
        }
        return {QString(), first.Text};
    }

    // --- evaluation ---
    const QVariant& Cell(const TTuple& ATuple, const TColumnRef& AColumn) const
    {
        static const QVariant null;
        const int32_t row = ATuple[static_cast<size_t>(AColumn.Table)];
        if (row < 0)
            return null;
        return FFrom[static_cast<size_t>(AColumn.Table)].Data->Rows[static_cast<size_t>(row)][AColumn.Column];
    }
    QVariant Value(const TExpr& AExpr, const TTuple& ATuple) const
    {
        switch (AExpr.Kind) {
        case TExpr::eColumn:
            return Cell(ATuple, AExpr.Column);
        case TExpr::eLiteral:
            return AExpr.Literal;
        case TExpr::eNegate: {
            const QVariant value = Value(*AExpr.Left, ATuple);
            if (IsNullCell(value))
                return value;
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                return QVariant(-value.toLongLong());
            return QVariant(-AsNumber(value));
        }
        default: {
            const TTri truth = Truth(AExpr, ATuple);
            if (truth == TTri::Unknown)
                return QVariant();
            return QVariant(truth == TTri::True);
        }
        }
    }
    TTri Truth(const TExpr& AExpr, const TTuple& ATuple) const
    {
        switch (AExpr.Kind) {
        case TExpr::eAnd: {
            const TTri left = Truth(*AExpr.Left, ATuple);
            if (left == TTri::False)
                return left;
            const TTri right = Truth(*AExpr.Right, ATuple);
            if (right == TTri::False)
                return right;
            return left == TTri::True && right == TTri::True ? TTri::True : TTri::Unknown;
        }
        case TExpr::eOr: {
            const TTri left = Truth(*AExpr.Left, ATuple);
            if (left == TTri::True)
                return left;
            const TTri right = Truth(*AExpr.Right, ATuple);
            if (right == TTri::True)
                return right;
            return left == TTri::False && right == TTri::False ? TTri::False : TTri::Unknown;
        }
        case TExpr::eNot:
            return Not(Truth(*AExpr.Left, ATuple));
        case TExpr::eIsNull: {
            const bool null = IsNullCell(Value(*AExpr.Left, ATuple));
            return null != AExpr.Negated ? TTri::True : TTri::False;
        }
        case TExpr::eCompare: {
            const std::optional<int> c = CompareValues(Value(*AExpr.Left, ATuple), Value(*AExpr.Right, ATuple));
            if (!c)
                return TTri::Unknown;
            bool result = false;
            if (AExpr.Op == QLatin1String("="))
                result = *c == 0;
            else if (AExpr.Op == QLatin1String("<>"))
                result = *c != 0;
            else if (AExpr.Op == QLatin1String("<"))
                result = *c < 0;
            else if (AExpr.Op == QLatin1String(">"))
                result = *c > 0;
            else if (AExpr.Op == QLatin1String("<="))
                result = *c <= 0;
            else
                result = *c >= 0;
            return result ? TTri::True : TTri::False;
        }
        case TExpr::eIn: {
            const QVariant value = Value(*AExpr.Left, ATuple);
            if (IsNullCell(value))
                return TTri::Unknown;
            bool unknown = false;
            for (const TExprPtr& item : AExpr.List) {
                const std::optional<int> c = CompareValues(value, Value(*item, ATuple));
                if (c && *c == 0)
                    return AExpr.Negated ? TTri::False : TTri::True;
                unknown = unknown || !c;
            }
            if (unknown)
                return TTri::Unknown;
            return AExpr.Negated ? TTri::True : TTri::False;
        }
        case TExpr::eLike: {
            const QVariant value = Value(*AExpr.Left, ATuple);
            if (IsNullCell(value))
                return TTri::Unknown;
            const bool match = AExpr.Pattern.match(value.toString()).hasMatch();
            return match != AExpr.Negated ? TTri::True : TTri::False;
        }
        default: {
            const QVariant value = Value(AExpr, ATuple);
            if (IsNullCell(value))
                return TTri::Unknown;
            return AsNumber(value.typeId() == QMetaType::QString ? QVariant(value.toString().toDouble()) : value) != 0
                       ? TTri::True
                       : TTri::False;
        }
        }
    }

    // The tables an expression reads, as a bit set.
    static uint64_t TablesOf(const TExpr& AExpr)
    {
        uint64_t bits = 0;
        if (AExpr.Kind == TExpr::eColumn)
            bits |= uint64_t(1) << AExpr.Column.Table;
        if (AExpr.Left)
            bits |= TablesOf(*AExpr.Left);
        if (AExpr.Right)
            bits |= TablesOf(*AExpr.Right);
        for (const TExprPtr& item : AExpr.List)
            bits |= TablesOf(*item);
        return bits;
    }
    static void SplitAnd(TExprPtr AExpr, std::vector<TExprPtr>& AParts)
    {
        if (AExpr->Kind == TExpr::eAnd) {
            SplitAnd(std::move(AExpr->Left), AParts);
            SplitAnd(std::move(AExpr->Right), AParts);
            return;
        }
        AParts.push_back(std::move(AExpr));
    }

    std::vector<TTuple> JoinedRows();

    TAccessTableCache& FTables;
    QString FSQL;
    std::vector<TToken> FTokens;
    size_t FPos = 0;

    bool FDistinct = false;
    int64_t FTop = -1;
    bool FAggregate = false;
    std::vector<TSelectItem> FItems;
    std::vector<TTableRef> FFrom;
    std::vector<TExprPtr> FConditions; // joined by AND
    std::vector<TOrderItem> FOrder;
};

std::vector<TTuple> TSelectRunner::JoinedRows()
{
    const size_t tableCount = FFrom.size();
    std::vector<bool> used(FConditions.size(), false);
    std::vector<uint64_t> reads(FConditions.size());
    for (size_t i = 0; i < FConditions.size(); ++i)
        reads[i] = TablesOf(*FConditions[i]);

    // Each table's rows that pass its own conditions.
    std::vector<std::vector<int32_t>> candidates(tableCount);
    for (size_t t = 0; t < tableCount; ++t) {
        const uint64_t bit = uint64_t(1) << t;
        std::vector<size_t> own;
        for (size_t i = 0; i < FConditions.size(); ++i)
            if (reads[i] == bit || (reads[i] == 0 && t == 0)) {
                own.push_back(i);
                used[i] = true;
            }
        TTuple probe(tableCount, -1);
        const auto rows = static_cast<int32_t>(FFrom[t].Data->Rows.size());
        for (int32_t r = 0; r < rows; ++r) {
            probe[t] = r;
            bool pass = true;
            for (size_t i : own)
                if (Truth(*FConditions[i], probe) != TTri::True) {
                    pass = false;
                    break;
                }
            if (pass)
                candidates[t].push_back(r);
        }
    }

    std::vector<TTuple> tuples;
    for (int32_t r : candidates[0]) {
        TTuple tuple(tableCount, -1);
        tuple[0] = r;
        tuples.push_back(std::move(tuple));
    }
    uint64_t joined = 1;
    for (size_t t = 1; t < tableCount; ++t) {
        const uint64_t bit = uint64_t(1) << t;
        joined |= bit;
        // An equality between a column of this table and one of the tables
        // joined so far makes a hash join.
        std::optional<size_t> equi;
        TColumnRef inner, outer;
        for (size_t i = 0; i < FConditions.size() && !equi; ++i) {
            const TExpr& c = *FConditions[i];
            if (used[i] || c.Kind != TExpr::eCompare || c.Op != QLatin1String("=") || c.Left->Kind != TExpr::eColumn ||
                c.Right->Kind != TExpr::eColumn)
                continue;
            if (c.Left->Column.Table == static_cast<int>(t) && c.Right->Column.Table < static_cast<int>(t)) {
                equi = i;
                inner = c.Left->Column;
                outer = c.Right->Column;
            } else if (c.Right->Column.Table == static_cast<int>(t) && c.Left->Column.Table < static_cast<int>(t)) {
                equi = i;
                inner = c.Right->Column;
                outer = c.Left->Column;
            }
        }
        std::vector<size_t> now;
        for (size_t i = 0; i < FConditions.size(); ++i)
            if (!used[i] && (reads[i] & ~joined) == 0 && (!equi || i != *equi)) {
                now.push_back(i);
                used[i] = true;
            }
        if (equi)
            used[*equi] = true;

        std::vector<TTuple> next;
        const TAccessTableCache::TTable& data = *FFrom[t].Data;
        auto keep = [&](TTuple& ATuple) {
            for (size_t i : now)
                if (Truth(*FConditions[i], ATuple) != TTri::True)
                    return;
            next.push_back(ATuple);
        };
        if (equi) {
            // Keys as text of the number or the folded text, so that 1 and 1.0 meet.
            auto keyOf = [](const QVariant& AValue) -> QString {
                if (IsNumberLike(AValue))
                    return QString::number(AsNumber(AValue), 'g', 17);
                return AValue.toString().toCaseFolded();
            };
            QMultiHash<QString, int32_t> index;
            for (int32_t r : candidates[t]) {
                const QVariant& value = data.Rows[static_cast<size_t>(r)][inner.Column];
                if (!IsNullCell(value))
                    index.insert(keyOf(value), r);
            }
            for (TTuple& tuple : tuples) {
                const QVariant& value = Cell(tuple, outer);
                if (IsNullCell(value))
                    continue;
                QList<int32_t> matches = index.values(keyOf(value));
                std::sort(matches.begin(), matches.end());
                for (int32_t r : matches) {
                    tuple[t] = r;
                    TTuple copy = tuple;
                    // The hashed keys matched; the comparison decides (texts and numbers).
                    if (Truth(*FConditions[*equi], copy) == TTri::True)
                        keep(copy);
                }
                tuple[t] = -1;
            }
        } else {
            for (TTuple& tuple : tuples)
                for (int32_t r : candidates[t]) {
                    tuple[t] = r;
                    TTuple copy = tuple;
                    keep(copy);
                }
        }
        tuples = std::move(next);
    }
    // Conditions on no table beyond the first were taken with it; any left
    // (none should be) are checked now.
    std::vector<size_t> rest;
    for (size_t i = 0; i < FConditions.size(); ++i)
        if (!used[i])
            rest.push_back(i);
    if (!rest.empty())
        std::erase_if(tuples, [&](const TTuple& ATuple) {
            for (size_t i : rest)
                if (Truth(*FConditions[i], ATuple) != TTri::True)
                    return true;
            return false;
        });
    return tuples;
}

std::unique_ptr<TAccessRowSet> TSelectRunner::Run()
{
    ExpectWord("SELECT");
    if (TakeWord("DISTINCT"))
        FDistinct = true;
    else
        TakeWord("ALL");
    if (TakeWord("TOP")) {
        const TToken count = Take();
        if (count.Kind != TTokenKind::tkNumber || count.Value.typeId() != QMetaType::LongLong)
            RaiseSyntax(FSQL, QStringLiteral("a number expected after TOP"));
        FTop = count.Value.toLongLong();
    }
    ParseSelectList();
    ExpectWord("FROM");
    ParseTableRef();
    std::vector<std::pair<size_t, size_t>> joinSpans; // token ranges of ON conditions
    for (;;) {
        if (TakeSymbol(",")) {
            ParseTableRef();
            continue;
        }
        if (IsWord("INNER") || IsWord("JOIN")) {
            TakeWord("INNER");
            ExpectWord("JOIN");
            ParseTableRef();
            ExpectWord("ON");
            // Resolved once every table is known.
            const size_t start = FPos;
            int depth = 0;
            while (Peek().Kind != TTokenKind::tkEnd) {
                if (depth == 0 &&
                    (IsWord("WHERE") || IsWord("ORDER") || IsWord("INNER") || IsWord("JOIN") || IsSymbol(",")))
                    break;
                if (IsSymbol("("))
                    ++depth;
                if (IsSymbol(")"))
                    --depth;
                Take();
            }
            joinSpans.emplace_back(start, FPos);
            continue;
        }
        break;
    }
    if (FFrom.size() > 60)
        RaiseSyntax(FSQL, QStringLiteral("too many tables"));
    const size_t afterFrom = FPos;
    for (const auto& [start, end] : joinSpans) {
        FPos = start;
        TExprPtr on = ParseOr();
        if (FPos != end)
            RaiseSyntax(FSQL, QStringLiteral("an ON condition"));
        SplitAnd(std::move(on), FConditions);
    }
    FPos = afterFrom;
    if (TakeWord("WHERE"))
        SplitAnd(ParseOr(), FConditions);
    if (TakeWord("ORDER")) {
        ExpectWord("BY");
        do {
            TOrderItem item;
            item.Column = ParseColumnName();
            if (TakeWord("DESC"))
                item.Descending = true;
            else
                TakeWord("ASC");
            FOrder.push_back(item);
        } while (TakeSymbol(","));
    }
    if (Peek().Kind != TTokenKind::tkEnd)
        RaiseSyntax(FSQL, QStringLiteral("unexpected \"%1\"").arg(Peek().Text));

    for (TSelectItem& item : FItems) {
        if (item.Kind == TSelectItem::iStar) {
            if (item.Qualifier.isEmpty())
                continue;
            for (int t = 0; t < static_cast<int>(FFrom.size()) && item.StarTable < 0; ++t) {
                const TTableRef& ref = FFrom[static_cast<size_t>(t)];
                if (item.Qualifier.compare(ref.Alias, Qt::CaseInsensitive) == 0 ||
                    item.Qualifier.compare(ref.Name, Qt::CaseInsensitive) == 0)
                    item.StarTable = t;
            }
            if (item.StarTable < 0)
                RaiseSyntax(FSQL, QStringLiteral("no table %1").arg(item.Qualifier));
        } else if (item.Kind != TSelectItem::iCountStar) {
            item.Column = ResolveColumn(item.Qualifier, item.Name);
        }
    }

    std::vector<TTuple> tuples = JoinedRows();

    if (!FOrder.empty())
        std::stable_sort(tuples.begin(), tuples.end(), [this](const TTuple& A, const TTuple& B) {
            for (const TOrderItem& item : FOrder) {
                int c = SortCompare(Cell(A, item.Column), Cell(B, item.Column));
                if (item.Descending)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });

    // The output columns.
    TAccessColumns columns;
    QStringList names;
    auto uniqueName = [&names](const QString& AName, const QString& AQualified) {
        QString name = AName;
        if (names.contains(name, Qt::CaseInsensitive))
            name = AQualified;
        for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
            name = AName + QString::number(n);
        names << name;
        return name;
    };
    struct TOut {
        TSelectItem::TKind Kind;
        TColumnRef Column;
    };
    std::vector<TOut> outs;
    int expression = 1000;
    for (const TSelectItem& item : FItems) {
        if (item.Kind == TSelectItem::iStar) {
            for (int t = 0; t < static_cast<int>(FFrom.size()); ++t) {
                if (item.StarTable >= 0 && item.StarTable != t)
                    continue;
                const TTableRef& ref = FFrom[static_cast<size_t>(t)];
                for (int c = 0; c < ref.Data->Columns.size(); ++c) {
                    const TFieldDef& def = ref.Data->Columns[c];
                    const QString qualifier = ref.Alias.isEmpty() ? ref.Name : ref.Alias;
                    columns << TFieldDef(uniqueName(def.Name(), qualifier + QLatin1Char('.') + def.Name()),
                                         def.DataType(), def.Size(), false);
                    outs.push_back(TOut{TSelectItem::iColumn, TColumnRef{t, c}});
                }
            }
            continue;
        }
        if (item.Kind == TSelectItem::iColumn) {
            const TFieldDef& def = FFrom[static_cast<size_t>(item.Column.Table)].Data->Columns[item.Column.Column];
            const QString name = item.Alias.isEmpty() ? def.Name() : item.Alias;
            columns << TFieldDef(uniqueName(name, name), def.DataType(), def.Size(), false);
            outs.push_back(TOut{item.Kind, item.Column});
            continue;
        }
        const QString name = item.Alias.isEmpty() ? QStringLiteral("Expr%1").arg(expression++) : item.Alias;
        TFieldType type = TFieldType::ftInteger;
        int size = 0;
        if (item.Kind == TSelectItem::iMax || item.Kind == TSelectItem::iMin) {
            const TFieldDef& def = FFrom[static_cast<size_t>(item.Column.Table)].Data->Columns[item.Column.Column];
            type = def.DataType();
            size = def.Size();
        } else if (item.Kind == TSelectItem::iSum) {
            type = TFieldType::ftFloat;
        }
        columns << TFieldDef(uniqueName(name, name), type, size, false);
        outs.push_back(TOut{item.Kind, item.Column});
    }
    if (FAggregate)
        for (const TOut& out : outs)
            if (out.Kind == TSelectItem::iColumn)
                RaiseSyntax(FSQL, QStringLiteral("columns beside aggregates need GROUP BY"));

    std::vector<QVariantList> rows;
    if (FAggregate) {
        QVariantList row;
        for (const TOut& out : outs) {
            switch (out.Kind) {
            case TSelectItem::iCountStar:
                row << QVariant(static_cast<int>(tuples.size()));
                break;
            case TSelectItem::iCount: {
                int count = 0;
                for (const TTuple& tuple : tuples)
                    count += IsNullCell(Cell(tuple, out.Column)) ? 0 : 1;
                row << QVariant(count);
                break;
            }
            case TSelectItem::iMax:
            case TSelectItem::iMin: {
                QVariant best;
                for (const TTuple& tuple : tuples) {
                    const QVariant& value = Cell(tuple, out.Column);
                    if (IsNullCell(value))
                        continue;
                    const int c = IsNullCell(best) ? 1 : SortCompare(value, best);
                    if (IsNullCell(best) || (out.Kind == TSelectItem::iMax ? c > 0 : c < 0))
                        best = value;
                }
                row << best;
                break;
            }
            case TSelectItem::iSum: {
                QVariant sum;
                for (const TTuple& tuple : tuples) {
                    const QVariant& value = Cell(tuple, out.Column);
                    if (!IsNullCell(value))
                        sum = QVariant((IsNullCell(sum) ? 0.0 : sum.toDouble()) + AsNumber(value));
                }
                row << sum;
                break;
            }
            default:
                break;
            }
        }
        rows.push_back(std::move(row));
    } else {
        rows.reserve(tuples.size());
        for (const TTuple& tuple : tuples) {
            QVariantList row;
            row.reserve(static_cast<qsizetype>(outs.size()));
            for (const TOut& out : outs)
                row << Cell(tuple, out.Column);
            rows.push_back(std::move(row));
        }
        if (FDistinct) {
            std::vector<QVariantList> distinct;
            for (QVariantList& row : rows) {
                const bool seen = std::any_of(distinct.begin(), distinct.end(), [&row](const QVariantList& AOther) {
                    for (qsizetype i = 0; i < row.size(); ++i)
                        if (SortCompare(row[i], AOther[i]) != 0 || IsNullCell(row[i]) != IsNullCell(AOther[i]))
                            return false;
                    return true;
                });
                if (!seen)
                    distinct.push_back(std::move(row));
            }
            rows = std::move(distinct);
        }
    }
    if (FTop >= 0 && static_cast<int64_t>(rows.size()) > FTop)
        rows.resize(static_cast<size_t>(FTop));
    return std::make_unique<TAccessRowSet>(columns, std::move(rows));
}

} // namespace

// ---- TAccessTableCache ------------------------------------------------------------------------

const TAccessTableCache::TTable& TAccessTableCache::Table(const QString& ATableName)
{
    const QString key = ATableName.toUpper();
    auto it = FTables.constFind(key);
    if (it != FTables.constEnd())
        return *it.value();
    auto table = std::make_shared<TTable>(FSource.ReadTableValues(ATableName));
    FTables.insert(key, table);
    return *table;
}

// ---- TAccessSQL -------------------------------------------------------------------------------

std::unique_ptr<TAccessRowSet> TAccessSQL::Select(IAccessSource& ASource, const QString& ASQL)
{
    TAccessTableCache tables(ASource);
    return Select(tables, ASQL);
}

std::unique_ptr<TAccessRowSet> TAccessSQL::Select(TAccessTableCache& ATables, const QString& ASQL)
{
    try {
        TSelectRunner runner(ATables, ASQL);
        return runner.Run();
    } catch (const EqvAccessError& e) {
        const QString statement = ASQL.left(500);
        if (e.Message().contains(statement))
            throw;
        throw EqvAccessError(e.Message() + QStringLiteral(" in: ") + statement);
    }
}
