/*
 * Turns a filter text such as a = 1 AND b LIKE 'x%' into a test that picks rows by SQL's
 * three-valued logic. The constructor splits the text into tokens and parses them into a tree, so
 * syntax errors surface there. Bind walks the tree with a set of columns and builds condition
 * objects that hold column indexes, so unknown names and unfit types surface there. Evaluate asks
 * those conditions about one row, and Select thins a list of row slots. A filter with text must be
 * bound before either is called; an empty one lets every row through.
 */
#include "FilterExpression.h"

#include "AnsiCodePage.h"

#include <QByteArray>
#include <QStringView>

#include <cmath>
#include <cstdint>
#include <limits>

// ---------------------------------------------------------------------------------------------
// The tree

namespace {

// Shared by the lexer, the tree and the conditions. Both <> and != become coNe.
enum class TCompareOp { coEq, coNe, coLt, coLe, coGt, coGe };

enum class TLiteralKind { lkNull, lkInt, lkFloat, lkBool, lkDateTime, lkText };

// The position goes into the message and into the exception object as well. Since this never
// returns, a function may end in a call to it without a return value.
[[noreturn]] void RaiseAt(int APosition, const QString& AProblem)
{
    throw EFilterExpressionError(QStringLiteral("Filter error at position %1: %2").arg(APosition).arg(AProblem),
                                 APosition);
}

} // namespace

// One struct serves the whole tree, and Kind says which fields count: Op for nkCompare, Negated
// for nkIsNull, nkLike and nkIn, HasEscape and Escape for nkLike, Literal with Text, Int or Float
// for nkLiteral.
struct TFilterExpression::TNode {
    enum class TKind { nkOr, nkAnd, nkNot, nkCompare, nkIsNull, nkLike, nkIn, nkField, nkLiteral, nkUpper };

    TNode(TKind AKind, int APos) : Kind(AKind), Pos(APos) {}
    // A parenthesis may enclose a value or a condition, and the parser learns which only after
    // reading the inside. This test tells the two apart.
    bool IsValue() const { return Kind == TKind::nkField || Kind == TKind::nkLiteral || Kind == TKind::nkUpper; }

    TKind Kind;
    // The 1-based place where an error about this node is reported: the operator or keyword for a
    // comparison, NOT, IS, LIKE and IN, but the first operand's place for AND and OR.
    int Pos;
    TCompareOp Op = TCompareOp::coEq;
    bool Negated = false;
    QString Text; // field name, text literal
    TLiteralKind Literal = TLiteralKind::lkNull;
    // Holds the value of lkInt, and 1 or 0 for lkBool.
    int64_t Int = 0;
    // Holds the value of lkFloat and lkDateTime, and for lkInt a copy as a double.
    double Float = 0;
    bool HasEscape = false;
    // Exactly one UTF-16 unit when HasEscape is set; the compiler takes its first unit without
    // checking again.
    QString Escape;
    // The operands, in an order the compiler relies on: left then right for a comparison, value
    // then pattern for LIKE, and for IN the tested value followed by the list. a IN (1, 2) has
    // three kids.
    std::vector<std::unique_ptr<TNode>> Kids;
};

using TNode = TFilterExpression::TNode;
using TNodeKind = TNode::TKind;

// ---------------------------------------------------------------------------------------------
// Lexer and parser

namespace {

// Quoted names have a token kind of their own so that [AND] or "NULL" is read as a field name,
// while the keyword tests look at tkIdent alone.
enum class TTok { tkEnd, tkIdent, tkQuotedIdent, tkString, tkNumber, tkLParen, tkRParen, tkComma, tkOp, tkMinus };

struct TToken {
    TTok Kind = TTok::tkEnd;
    // For a quoted name or text this is the content without its quotes; for the end token it is
    // empty.
    QString Text;
    int Pos = 0; // 1-based
    TCompareOp Op = TCompareOp::coEq;
};

bool IsIdentStart(QChar C)
{
    return C.isLetter() || C == QLatin1Char('_');
}

// The dot belongs to a name, so t.name is one identifier. The number scan uses the same test to
// refuse letters stuck to a number.
bool IsIdentPart(QChar C)
{
    return C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('$') || C == QLatin1Char('.');
}

// The list ends with one tkEnd token, even for a blank text. The parser depends on it to look
// ahead without running off the end.
std::vector<TToken> Tokenize(const QString& AText)
{
    std::vector<TToken> tokens;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && AText[i].isSpace())
            ++i;
        TToken tok;
        // i counts from 0 and Pos from 1. The end token gets the place after the last character:
        // for the text a = it reports position 4.
        tok.Pos = static_cast<int>(i) + 1;
        if (i >= n) {
            tokens.push_back(tok);
            return tokens;
        }
        QChar c = AText[i];
        if (IsIdentStart(c)) {
            qsizetype start = i;
            while (i < n && IsIdentPart(AText[i]))
                ++i;
            tok.Kind = TTok::tkIdent;
            tok.Text = AText.mid(start, i - start);
        } else if (c == QLatin1Char('[')) {
            // The first ] ends the name and there is no way to escape one, so a name that contains
            // ] has to be written in double quotes.
            qsizetype close = AText.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                RaiseAt(tok.Pos, QStringLiteral("']' is missing after the field name"));
            tok.Kind = TTok::tkQuotedIdent;
            tok.Text = AText.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (AText[i] == c) {
                    // A doubled quote stands for one quote in the content, so 'it''s' yields it's.
                    // This is tested before the closing case, or the text would end at the first
                    // quote of the pair.
                    if (i + 1 < n && AText[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += AText[i++];
            }
            if (!closed)
                RaiseAt(tok.Pos, c == QLatin1Char('\'') ? QStringLiteral("the text literal is not closed")
                                                        : QStringLiteral("the quoted field name is not closed"));
            // The same loop reads both forms: single quotes give a text literal, double quotes a
            // field name.
            tok.Kind = c == QLatin1Char('\'') ? TTok::tkString : TTok::tkQuotedIdent;
            tok.Text = value;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && AText[i + 1].isDigit())) {
            qsizetype start = i;
            while (i < n && AText[i].isDigit())
                ++i;
            if (i < n && AText[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && AText[i].isDigit())
                    ++i;
            }
            if (i < n && (AText[i] == QLatin1Char('e') || AText[i] == QLatin1Char('E'))) {
                // An e starts an exponent only if digits follow. 1e+5 is taken whole; for 1e+ the
                // scan goes back to the e, which the check after the scan then reports as running
                // into the number.
                qsizetype save = i;
                ++i;
                if (i < n && (AText[i] == QLatin1Char('+') || AText[i] == QLatin1Char('-')))
                    ++i;
                if (i < n && AText[i].isDigit()) {
                    while (i < n && AText[i].isDigit())
                        ++i;
                } else {
                    i = save;
                }
            }
            // Stops 12abc and 1.2.3, which would otherwise split into two tokens each. The
            // position is that of the offending character, not of the number.
            if (i < n && IsIdentPart(AText[i]))
                RaiseAt(static_cast<int>(i) + 1, QStringLiteral("a number runs into '%1'").arg(AText[i]));
            tok.Kind = TTok::tkNumber;
            tok.Text = AText.mid(start, i - start);
        } else {
            // At the end of the text this is a null character, so a final < or > matches neither
            // of its two-character forms.
            QChar next = i + 1 < n ? AText[i + 1] : QChar();
            tok.Kind = TTok::tkOp;
            switch (c.unicode()) {
            case '(':
                tok.Kind = TTok::tkLParen;
                break;
            case ')':
                tok.Kind = TTok::tkRParen;
                break;
            case ',':
                tok.Kind = TTok::tkComma;
                break;
            case '-':
                tok.Kind = TTok::tkMinus;
                break;
            case '=':
                tok.Op = TCompareOp::coEq;
                break;
            case '<':
                if (next == QLatin1Char('=')) {
                    tok.Op = TCompareOp::coLe;
                    ++i;
                } else if (next == QLatin1Char('>')) {
                    tok.Op = TCompareOp::coNe;
                    ++i;
                } else {
                    tok.Op = TCompareOp::coLt;
                }
                break;
            case '>':
                if (next == QLatin1Char('=')) {
                    tok.Op = TCompareOp::coGe;
                    ++i;
                } else {
                    tok.Op = TCompareOp::coGt;
                }
                break;
            case '!':
                if (next != QLatin1Char('='))
                    RaiseAt(tok.Pos, QStringLiteral("unexpected character '!'"));
                tok.Op = TCompareOp::coNe;
                ++i;
                break;
            default:
                RaiseAt(tok.Pos, QStringLiteral("unexpected character '%1'").arg(c));
            }
            // i is on the operator's last character here. For <= at index 4 it has moved to 5 and
            // Pos is 5, so the slice starts at 4 and is 5 + 1 - 4 = 2 long.
            tok.Text = AText.mid(tok.Pos - 1, i + 1 - (tok.Pos - 1));
            ++i;
        }
        tokens.push_back(std::move(tok));
    }
}

// Recursive descent with the loosest operator outermost: ParseOr calls ParseAnd, which calls
// ParseNot, which calls ParsePredicate, which reads its operands with ParseValue. x OR y AND NOT z
// thus groups as x OR (y AND (NOT z)). FPos only moves forward; the current token and at most the
// one after it decide each branch.
class TParser {
public:
    explicit TParser(const QString& AText) : FTokens(Tokenize(AText)) {}

    // Parentheses, NOT and UPPER nest at most this deep: the parser, the binding
    // and the evaluation each descend once per level, and filter texts may come
    // from outside.
    static constexpr int MaxNesting = 256;

    std::unique_ptr<TNode> ParseAll()
    {
        if (Peek().Kind == TTok::tkEnd)
            return nullptr;
        auto node = ParseOr();
        // A complete condition must use up the text. This refuses a second name after a first, or
        // a closing parenthesis too many.
        if (Peek().Kind != TTok::tkEnd)
            Unexpected();
        if (node->IsValue())
            CheckBareCondition(*node);
        return node;
    }

private:
    // One level of nesting for the life of the object; raises at the position
    // of the token that opens a level past the limit.
    class TNestingLevel {
    public:
        // The check comes before the count goes up, because a constructor that throws gets no
        // destructor call to bring it down again. With 256 levels open, the next one raises.
        TNestingLevel(TParser& AParser, int APosition) : FParser(AParser)
        {
            if (FParser.FNesting >= MaxNesting)
                RaiseAt(APosition, QStringLiteral("the filter nests deeper than %1 levels").arg(MaxNesting));
            ++FParser.FNesting;
        }
        ~TNestingLevel() { --FParser.FNesting; }
        // A copy would lower the count a second time when it is destroyed.
        TNestingLevel(const TNestingLevel&) = delete;
        TNestingLevel& operator=(const TNestingLevel&) = delete;

    private:
        TParser& FParser;
    };

    // The index is held at the last token, which is tkEnd, so looking past the end keeps answering
    // tkEnd.
    const TToken& Peek(size_t AAhead = 0) const
    {
        size_t index = std::min(FPos + AAhead, FTokens.size() - 1);
        return FTokens[index];
    }
    // Stays on the end token instead of passing it, which keeps FPos a valid index. The reference
    // points into FTokens, which parsing does not change, so it may be used after later calls.
    const TToken& Take() { return FTokens[FPos < FTokens.size() - 1 ? FPos++ : FPos]; }

    bool IsKeyword(const TToken& ATok, const char* AWord) const
    {
        return ATok.Kind == TTok::tkIdent && ATok.Text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
    }
    bool TakeKeyword(const char* AWord)
    {
        if (!IsKeyword(Peek(), AWord))
            return false;
        ++FPos;
        return true;
    }
    // NULL, TRUE and FALSE are left out because ParseWord reads them as values. DATE, TIME,
    // TIMESTAMP and UPPER are left out because they may also name fields.
    static bool IsReserved(const TToken& ATok)
    {
        static const char* const words[] = {"AND", "OR", "NOT", "IS", "LIKE", "IN", "ESCAPE"};
        if (ATok.Kind != TTok::tkIdent)
            return false;
        for (const char* word : words)
            if (ATok.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Reports the token at the current position, so a caller must not have consumed the offending
    // token yet.
    [[noreturn]] void Unexpected() const
    {
        const TToken& tok = Peek();
        if (tok.Kind == TTok::tkEnd)
            RaiseAt(tok.Pos, QStringLiteral("the filter ends too early"));
        // The lexer stripped the quotes from a text, so they are put back for the message.
        QString shown = tok.Kind == TTok::tkString ? QLatin1Char('\'') + tok.Text + QLatin1Char('\'') : tok.Text;
        if (tok.Kind == TTok::tkLParen)
            shown = QStringLiteral("(");
        else if (tok.Kind == TTok::tkRParen)
            shown = QStringLiteral(")");
        else if (tok.Kind == TTok::tkComma)
            shown = QStringLiteral(",");
        else if (tok.Kind == TTok::tkMinus)
            shown = QStringLiteral("-");
        RaiseAt(tok.Pos, QStringLiteral("unexpected %1").arg(shown));
    }

    // The wording tells a text that ended too early from one with another token in this place; on
    // success the token is consumed.
    void Expect(TTok AKind, const QString& AWhat)
    {
        if (Peek().Kind != AKind) {
            if (Peek().Kind == TTok::tkEnd)
                RaiseAt(Peek().Pos, QStringLiteral("%1 is missing").arg(AWhat));
            RaiseAt(Peek().Pos, QStringLiteral("%1 is expected").arg(AWhat));
        }
        ++FPos;
    }

    // A value standing alone where a condition belongs: a field or TRUE/FALSE/NULL
    // (whether the field is boolean is checked at bind time).
    void CheckBareCondition(const TNode& ANode) const
    {
        // A number, a text, a date-time or UPPER() alone is refused here, at parse time, because
        // no column type could make it a condition.
        if (ANode.Kind == TNodeKind::nkLiteral &&
            (ANode.Literal == TLiteralKind::lkBool || ANode.Literal == TLiteralKind::lkNull))
            return;
        if (ANode.Kind == TNodeKind::nkField)
            return;
        RaiseAt(ANode.Pos, QStringLiteral("a condition is expected"));
    }

    // Without an OR the operand goes up unchanged. That lets a lone value travel through the
    // condition levels to a caller that wants a value, as in (5) = a. It is checked as a condition
    // only when it becomes an operand of AND, OR or NOT or the whole filter.
    std::unique_ptr<TNode> ParseOr()
    {
        auto left = ParseAnd();
        if (!IsKeyword(Peek(), "OR"))
            return left;
        auto node = std::make_unique<TNode>(TNodeKind::nkOr, left->Pos);
        AddCondition(*node, std::move(left));
        while (TakeKeyword("OR"))
            AddCondition(*node, ParseAnd());
        return node;
    }

    std::unique_ptr<TNode> ParseAnd()
    {
        auto left = ParseNot();
        if (!IsKeyword(Peek(), "AND"))
            return left;
        auto node = std::make_unique<TNode>(TNodeKind::nkAnd, left->Pos);
        AddCondition(*node, std::move(left));
        while (TakeKeyword("AND"))
            AddCondition(*node, ParseNot());
        return node;
    }

    // The first operand and the later ones all pass through here, so a = 1 AND 5 raises at the 5.
    void AddCondition(TNode& AParent, std::unique_ptr<TNode> AKid)
    {
        if (AKid->IsValue())
            CheckBareCondition(*AKid);
        // Flatten chains of the same operator.
        if (AKid->Kind == AParent.Kind) {
            // a = 1 OR (b = 2 OR c = 3) becomes one node with three kids. The grandchildren were
            // checked when their own node was built, and regrouping operands of the same operator
            // does not change the result.
            for (auto& grandKid : AKid->Kids)
                AParent.Kids.push_back(std::move(grandKid));
            return;
        }
        AParent.Kids.push_back(std::move(AKid));
    }

    std::unique_ptr<TNode> ParseNot()
    {
        if (IsKeyword(Peek(), "NOT")) {
            // NOT binds tighter than AND but looser than a comparison, so NOT a = 1 negates the
            // whole comparison. In a chain of NOTs each one holds its own nesting level until its
            // operand is parsed.
            int pos = Take().Pos;
            TNestingLevel level(*this, pos);
            auto node = std::make_unique<TNode>(TNodeKind::nkNot, pos);
            auto kid = ParseNot();
            if (kid->IsValue())
                CheckBareCondition(*kid);
            node->Kids.push_back(std::move(kid));
            return node;
        }
        return ParsePredicate();
    }

    // Reads one operand and then the test that follows it, if there is one. With no test the
    // operand goes back to the caller, which decides whether it may stand as a condition.
    std::unique_ptr<TNode> ParsePredicate()
    {
        std::unique_ptr<TNode> left;
        if (Peek().Kind == TTok::tkLParen) {
            {
                // Taking the parenthesis in the argument makes a nesting error point at it. The
                // inner block ends the level before the rest of the predicate is read, so
                // parentheses side by side do not add up.
                TNestingLevel level(*this, Take().Pos);
                left = ParseOr();
            }
            Expect(TTok::tkRParen, QStringLiteral("')'"));
            // A parenthesised value such as (a) goes on to be compared. A parenthesised condition
            // is complete, and a test after it, as in (a = 1) = 2, raises at the operator.
            if (!left->IsValue()) {
                if (Peek().Kind == TTok::tkOp || IsKeyword(Peek(), "IS") || IsKeyword(Peek(), "LIKE") ||
                    IsKeyword(Peek(), "IN"))
                    Unexpected();
                return left;
            }
        } else {
            left = ParseValue();
        }
        const TToken& tok = Peek();
        if (tok.Kind == TTok::tkOp) {
            Take();
            auto node = std::make_unique<TNode>(TNodeKind::nkCompare, tok.Pos);
            node->Op = tok.Op;
            node->Kids.push_back(std::move(left));
            // The right side is a value and not another predicate, so comparisons do not chain: in
            // a = b = c the second = is left over and refused by a caller.
            node->Kids.push_back(ParseValue());
            return node;
        }
        if (IsKeyword(tok, "IS")) {
            auto node = std::make_unique<TNode>(TNodeKind::nkIsNull, Take().Pos);
            // IS NOT NULL is one node with Negated set, not an nkNot around an nkIsNull.
            node->Negated = TakeKeyword("NOT");
            if (!TakeKeyword("NULL"))
                RaiseAt(Peek().Pos, QStringLiteral("NULL is expected after IS"));
            node->Kids.push_back(std::move(left));
            return node;
        }
        bool negated = false;
        // NOT is consumed only when LIKE or IN comes right after it. In a NOT b it stays in place,
        // and a caller that finds it there raises.
        if (IsKeyword(tok, "NOT") && (IsKeyword(Peek(1), "LIKE") || IsKeyword(Peek(1), "IN"))) {
            Take();
            negated = true;
        }
        if (IsKeyword(Peek(), "LIKE")) {
            auto node = std::make_unique<TNode>(TNodeKind::nkLike, Take().Pos);
            node->Negated = negated;
            node->Kids.push_back(std::move(left));
            // The grammar accepts any value as the pattern; the compiler insists on a text or NULL
            // literal when the filter is bound.
            node->Kids.push_back(ParseValue());
            if (TakeKeyword("ESCAPE")) {
                const TToken& esc = Peek();
                if (esc.Kind != TTok::tkString)
                    RaiseAt(esc.Pos, QStringLiteral("a quoted escape character is expected"));
                // The size counts UTF-16 units, so a character that needs a surrogate pair is
                // refused too.
                if (esc.Text.size() != 1)
                    RaiseAt(esc.Pos, QStringLiteral("the escape text must be one character"));
                node->HasEscape = true;
                node->Escape = Take().Text;
            }
            return node;
        }
        if (IsKeyword(Peek(), "IN")) {
            auto node = std::make_unique<TNode>(TNodeKind::nkIn, Take().Pos);
            node->Negated = negated;
            node->Kids.push_back(std::move(left));
            Expect(TTok::tkLParen, QStringLiteral("'(' after IN"));
            // At least one item is required: IN () raises, and so does a comma with nothing after
            // it. Items may be fields as well as literals.
            node->Kids.push_back(ParseValue());
            while (Peek().Kind == TTok::tkComma) {
                Take();
                node->Kids.push_back(ParseValue());
            }
            Expect(TTok::tkRParen, QStringLiteral("')'"));
            return node;
        }
        return left;
    }

    std::unique_ptr<TNode> ParseValue()
    {
        const TToken& tok = Peek();
        switch (tok.Kind) {
        case TTok::tkLParen: {
            // The inside is parsed as a full condition and then has to turn out to be a value. a =
            // ((5)) is accepted, while a = (b = 1) raises at the inner comparison.
            TNestingLevel level(*this, Take().Pos);
            auto inner = ParseOr();
            Expect(TTok::tkRParen, QStringLiteral("')'"));
            if (!inner->IsValue())
                RaiseAt(inner->Pos, QStringLiteral("a value is expected"));
            return inner;
        }
        case TTok::tkString: {
            auto node = std::make_unique<TNode>(TNodeKind::nkLiteral, tok.Pos);
            node->Literal = TLiteralKind::lkText;
            node->Text = Take().Text;
            return node;
        }
        case TTok::tkNumber:
            return ParseNumber(false, tok.Pos);
        case TTok::tkMinus: {
            // The minus belongs to a number literal only; -a and -(5) raise at what follows the
            // sign. The node keeps the position of the sign.
            int pos = Take().Pos;
            if (Peek().Kind != TTok::tkNumber)
                RaiseAt(Peek().Pos, QStringLiteral("a number is expected after '-'"));
            return ParseNumber(true, pos);
        }
        case TTok::tkQuotedIdent: {
            if (tok.Text.isEmpty())
                RaiseAt(tok.Pos, QStringLiteral("a field name is empty"));
            auto node = std::make_unique<TNode>(TNodeKind::nkField, tok.Pos);
            node->Text = Take().Text;
            return node;
        }
        case TTok::tkIdent:
            return ParseWord();
        default:
            if (tok.Kind == TTok::tkEnd)
                RaiseAt(tok.Pos, QStringLiteral("a value is expected but the filter ends"));
            Unexpected();
        }
    }

    std::unique_ptr<TNode> ParseNumber(bool ANegative, int APos)
    {
        const TToken& tok = Take();
        auto node = std::make_unique<TNode>(TNodeKind::nkLiteral, APos);
        // The sign is joined before the conversion because -9223372036854775808 fits into 64 bits,
        // while 9223372036854775808 on its own does not and would become a float.
        QString text = ANegative ? QLatin1Char('-') + tok.Text : tok.Text;
        bool ok = false;
        qlonglong asInt = text.toLongLong(&ok);
        if (ok) {
            node->Literal = TLiteralKind::lkInt;
            node->Int = asInt;
            node->Float = static_cast<double>(asInt);
        } else {
            // Reached by fractions, exponents and integers that overflow 64 bits. A number beyond
            // the range of a double, such as 1e999, raises instead of becoming infinity.
            node->Float = text.toDouble(&ok);
            if (!ok || !std::isfinite(node->Float))
                RaiseAt(tok.Pos, QStringLiteral("'%1' is not a valid number").arg(tok.Text));
            node->Literal = TLiteralKind::lkFloat;
        }
        return node;
    }

    std::unique_ptr<TNode> ParseWord()
    {
        const TToken& tok = Peek();
        int pos = tok.Pos;
        // A reserved word can name a field only in brackets or double quotes, as in [IN].
        if (IsReserved(tok))
            Unexpected();
        auto literal = [&](TLiteralKind AKind) {
            auto node = std::make_unique<TNode>(TNodeKind::nkLiteral, pos);
            node->Literal = AKind;
            return node;
        };
        if (TakeKeyword("NULL"))
            return literal(TLiteralKind::lkNull);
        if (IsKeyword(tok, "TRUE") || IsKeyword(tok, "FALSE")) {
            auto node = literal(TLiteralKind::lkBool);
            node->Int = IsKeyword(tok, "TRUE") ? 1 : 0;
            Take();
            return node;
        }
        bool typed = IsKeyword(tok, "DATE") || IsKeyword(tok, "TIME") || IsKeyword(tok, "TIMESTAMP");
        // DATE, TIME and TIMESTAMP are ordinary field names unless a quoted text follows, so DATE
        // = 5 tests a field called DATE.
        if (typed && Peek(1).Kind == TTok::tkString) {
            QString word = Take().Text.toUpper();
            const TToken& text = Take();
            auto node = literal(TLiteralKind::lkDateTime);
            double value = 0;
            if (!TryParseDateTimeText(text.Text, value))
                RaiseAt(text.Pos, QStringLiteral("'%1' is not a valid date and time").arg(text.Text));
            // The whole part of the value is the day and the fraction the time, so 45000.75
            // becomes 45000. The other two words keep the value as it was parsed.
            if (word == QLatin1String("DATE"))
                value = std::trunc(value);
            node->Float = value;
            return node;
        }
        // UPPER without a parenthesis after it is a field name; any other word in front of a
        // parenthesis raises.
        if (Peek(1).Kind == TTok::tkLParen) {
            if (!IsKeyword(tok, "UPPER"))
                RaiseAt(pos, QStringLiteral("unknown function '%1'").arg(tok.Text));
            TNestingLevel level(*this, pos);
            // The first Take passes the word UPPER, the second its opening parenthesis. The level
            // is opened before them so that a nesting error points at the word.
            Take();
            Take();
            auto node = std::make_unique<TNode>(TNodeKind::nkUpper, pos);
            node->Kids.push_back(ParseValue());
            Expect(TTok::tkRParen, QStringLiteral("')'"));
            return node;
        }
        auto node = std::make_unique<TNode>(TNodeKind::nkField, pos);
        node->Text = Take().Text;
        return node;
    }

    std::vector<TToken> FTokens;
    size_t FPos = 0;
    int FNesting = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The evaluator

namespace {

// Three-valued logic of SQL: a row passes only when the condition is true.
enum TTri : uint8_t { trFalse = 0, trTrue = 1, trUnknown = 2 };

// A stored row: the cells of one slot.
struct TRowRef {
    // Borrowed, not owned. Views and pointers read through a row refer into this store, so it must
    // stay alive and unchanged while they are in use.
    const TRowStore* Store;
    int32_t Slot;
    bool IsNull(int AColumn) const { return Store->IsNull(Slot, AColumn); }
    // T has to be the type the column is stored in. The conditions get it from the column's
    // storage kind when they are built, and ask IsNull before they read.
    template <class T> const T& At(int AColumn) const { return Store->At<T>(Slot, AColumn); }
};

template <class T> inline bool ApplyOp(TCompareOp AOp, const T& A, const T& B)
{
    switch (AOp) {
    case TCompareOp::coEq:
        return A == B;
    case TCompareOp::coNe:
        return A != B;
    case TCompareOp::coLt:
        return A < B;
    case TCompareOp::coLe:
        return A <= B;
    case TCompareOp::coGt:
        return A > B;
    case TCompareOp::coGe:
        return A >= B;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

// Turns a three-way order into the operator's answer by comparing it with 0. An order of -1
// satisfies coLt, coLe and coNe.
inline bool ApplyOrder(TCompareOp AOp, int AOrder)
{
    return ApplyOp(AOp, AOrder, 0);
}

inline TTri ToTri(bool AValue)
{
    return AValue ? trTrue : trFalse;
}

// The kinds by which Compare picks a comparison. Both integer widths share vkInt, and date-times
// are kept apart from plain numbers because a text opposite them is parsed differently.
enum class TValueKind { vkNull, vkInt, vkFloat, vkBool, vkDateTime, vkText, vkBytes };

// A number that compares exactly when both sides are integers.
struct TNum {
    bool IsInt = true;
    int64_t I = 0;
    double D = 0;
};

inline int CompareNum(const TNum& A, const TNum& B)
{
    // Doubles cannot tell 9007199254740993 from 9007199254740992, so two integers are compared as
    // integers. As soon as one side is a double, both are compared as doubles.
    if (A.IsInt && B.IsInt)
        return A.I < B.I ? -1 : (A.I > B.I ? 1 : 0);
    double a = A.IsInt ? static_cast<double>(A.I) : A.D;
    double b = B.IsInt ? static_cast<double>(B.I) : B.D;
    return a < b ? -1 : (a > b ? 1 : 0);
}

class TNumValue {
public:
    virtual ~TNumValue() = default;
    // False for Null (or a text that is no number).
    virtual bool Get(TRowRef ARow, TNum& AValue) const = 0;
};

class TTextValue {
public:
    virtual ~TTextValue() = default;
    // False for Null. The view lives until the next call on this value.
    virtual bool Get(TRowRef ARow, QStringView& AValue) const = 0;
};

// Hands out a pointer to the stored or constant array instead of a copy; false means Null.
class TBytesValue {
public:
    virtual ~TBytesValue() = default;
    virtual bool Get(TRowRef ARow, const QByteArray*& AValue) const = 0;
};

// Only double cells come out as D. Both integer widths and booleans come out as integers, false as
// 0 and true as 1, so they compare exactly with each other.
template <class TCell> class TFieldNum final : public TNumValue {
public:
    explicit TFieldNum(int AIndex) : FIndex(AIndex) {}
    bool Get(TRowRef ARow, TNum& AValue) const override
    {
        if (ARow.IsNull(FIndex))
            return false;
        if constexpr (std::is_same_v<TCell, double>) {
            AValue.IsInt = false;
            AValue.D = ARow.At<double>(FIndex);
        } else {
            AValue.IsInt = true;
            AValue.I = static_cast<int64_t>(ARow.At<TCell>(FIndex));
        }
        return true;
    }

private:
    int FIndex;
};

// It has a value for every row, because Compare settles NULL literals before a constant is built.
class TConstNum final : public TNumValue {
public:
    explicit TConstNum(const TNum& AValue) : FValue(AValue) {}
    bool Get(TRowRef, TNum& AValue) const override
    {
        AValue = FValue;
        return true;
    }

private:
    TNum FValue;
};

// A text read as a number per row (a text field compared with a number).
class TTextAsNum final : public TNumValue {
public:
    TTextAsNum(std::unique_ptr<TTextValue> AText, bool ADateTime) : FText(std::move(AText)), FDateTime(ADateTime) {}
    bool Get(TRowRef ARow, TNum& AValue) const override
    {
        QStringView text;
        if (!FText->Get(ARow, text))
            return false;
        // The parsed value is a double, so the text '5' takes part as 5.0. A text that does not
        // parse returns false, which makes the comparison unknown for that row instead of stopping
        // the filter with an error.
        AValue.IsInt = false;
        if (FDateTime)
            return TryParseDateTimeText(text, AValue.D);
        bool ok = false;
        AValue.D = text.trimmed().toDouble(&ok);
        return ok;
    }

private:
    std::unique_ptr<TTextValue> FText;
    bool FDateTime;
};

class TFieldText final : public TTextValue {
public:
    explicit TFieldText(int AIndex) : FIndex(AIndex) {}
    bool Get(TRowRef ARow, QStringView& AValue) const override
    {
        if (ARow.IsNull(FIndex))
            return false;
        // A view of the stored cell without a copy, good for as long as the cell is unchanged.
        AValue = ARow.At<QString>(FIndex);
        return true;
    }
    // Lets Like take the column index out and build the condition that reads the column directly.
    int Index() const { return FIndex; }

private:
    int FIndex;
};

class TConstText final : public TTextValue {
public:
    explicit TConstText(const QString& AValue) : FValue(AValue) {}
    bool Get(TRowRef, QStringView& AValue) const override
    {
        // The view refers to the object's own copy of the text, so it lasts as long as the object.
        AValue = FValue;
        return true;
    }

private:
    QString FValue;
};

// UPPER(): ASCII texts are converted into a reused buffer, others by Qt's rules.
class TUpperText final : public TTextValue {
public:
    explicit TUpperText(std::unique_ptr<TTextValue> AInner) : FInner(std::move(AInner)) {}
    bool Get(TRowRef ARow, QStringView& AValue) const override
    {
        QStringView text;
        if (!FInner->Get(ARow, text))
            return false;
        // There are three outcomes. ASCII without small letters is passed on as the inner view,
        // with no copy; ASCII with small letters is converted unit by unit; any other text goes
        // through toUpper, which may change its length.
        bool ascii = true;
        bool lower = false;
        for (QChar c : text) {
            char16_t u = c.unicode();
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            if (u >= u'a' && u <= u'z')
                lower = true;
        }
        if (ascii && !lower) {
            AValue = text;
            return true;
        }
        if (ascii) {
            FScratch.resize(text.size());
            QChar* out = FScratch.data();
            for (qsizetype i = 0; i < text.size(); ++i) {
                char16_t u = text[i].unicode();
                // Small ASCII letters lie 32 above their capitals: a is 97 and A is 65.
                out[i] = QChar(static_cast<char16_t>((u >= u'a' && u <= u'z') ? u - 32 : u));
            }
        } else {
            FScratch = text.toString().toUpper();
        }
        AValue = FScratch;
        return true;
    }

private:
    std::unique_ptr<TTextValue> FInner;
    // Each object has its own buffer, so two UPPER() values in one comparison do not overwrite
    // each other. Get is const but writes here, so two threads must not evaluate the same bound
    // filter at once.
    mutable QString FScratch;
};

class TFieldBytes final : public TBytesValue {
public:
    explicit TFieldBytes(int AIndex) : FIndex(AIndex) {}
    bool Get(TRowRef ARow, const QByteArray*& AValue) const override
    {
        if (ARow.IsNull(FIndex))
            return false;
        AValue = &ARow.At<QByteArray>(FIndex);
        return true;
    }

private:
    int FIndex;
};

// Holds a quoted text already encoded to bytes when the filter was bound, so nothing is converted
// per row.
class TConstBytes final : public TBytesValue {
public:
    explicit TConstBytes(QByteArray AValue) : FValue(std::move(AValue)) {}
    bool Get(TRowRef, const QByteArray*& AValue) const override
    {
        AValue = &FValue;
        return true;
    }

private:
    QByteArray FValue;
};

} // namespace

class TFilterExpression::TCondition {
public:
    virtual ~TCondition() = default;
    // trUnknown must be kept apart from trFalse although neither lets a row pass: NOT turns false
    // into true but leaves unknown as it is.
    virtual TTri Eval(TRowRef ARow) const = 0;
    // Keeps, in their order, the slots whose rows make the condition true.
    virtual void Select(std::vector<int32_t>& ASlots, const TRowStore& AStore) const
    {
        // The list is compacted in place. kept never gets ahead of the slot being read, so no
        // unread slot is overwritten. With slots 4, 7, 9 where 7 fails, 9 moves to the second
        // place and the size becomes 2. An override must keep the same slots that Eval would.
        size_t kept = 0;
        for (int32_t slot : ASlots)
            if (Eval(TRowRef{&AStore, slot}) == trTrue)
                ASlots[kept++] = slot;
        ASlots.resize(kept);
    }
};

using TCondition = TFilterExpression::TCondition;
using TConditionPtr = std::unique_ptr<TCondition>;

namespace {

// For tests whose answer is known when the filter is bound, such as TRUE or a comparison with
// NULL.
class TConstCondition final : public TCondition {
public:
    explicit TConstCondition(TTri AValue) : FValue(AValue) {}
    TTri Eval(TRowRef) const override { return FValue; }

private:
    TTri FValue;
};

class TAndCondition final : public TCondition {
public:
    explicit TAndCondition(std::vector<TConditionPtr> AKids) : FKids(std::move(AKids)) {}
    // The conditions that must all be true, nested ANDs flattened.
    void CollectParts(std::vector<const TCondition*>& AParts) const
    {
        // The collected pointers remain owned by this condition, so the list must not outlive it.
        // An AND beneath an OR or a NOT stays inside its part, since it need not be true for the
        // row to pass.
        for (const auto& kid : FKids) {
            if (auto* inner = dynamic_cast<const TAndCondition*>(kid.get()))
                inner->CollectParts(AParts);
            else
                AParts.push_back(kid.get());
        }
    }
    TTri Eval(TRowRef ARow) const override
    {
        // False outranks unknown, and unknown outranks true. The loop may stop at a false but has
        // to go on after an unknown, because a later false still changes the answer, and a NOT
        // above would show the difference.
        TTri result = trTrue;
        for (const auto& kid : FKids) {
            TTri r = kid->Eval(ARow);
            if (r == trFalse)
                return trFalse;
            if (r == trUnknown)
                result = trUnknown;
        }
        return result;
    }

private:
    std::vector<TConditionPtr> FKids;
};

class TOrCondition final : public TCondition {
public:
    explicit TOrCondition(std::vector<TConditionPtr> AKids) : FKids(std::move(AKids)) {}
    TTri Eval(TRowRef ARow) const override
    {
        // The mirror image of AND: true outranks unknown, which outranks false, so only a true
        // ends the loop early. For a IN (1, NULL), a row with a = 1 gives true and one with a = 2
        // gives unknown.
        TTri result = trFalse;
        for (const auto& kid : FKids) {
            TTri r = kid->Eval(ARow);
            if (r == trTrue)
                return trTrue;
            if (r == trUnknown)
                result = trUnknown;
        }
        return result;
    }

private:
    std::vector<TConditionPtr> FKids;
};

class TNotCondition final : public TCondition {
public:
    explicit TNotCondition(TConditionPtr AKid) : FKid(std::move(AKid)) {}
    TTri Eval(TRowRef ARow) const override
    {
        TTri r = FKid->Eval(ARow);
        // Unknown stays unknown, so a row whose a is Null passes neither a = 1 nor NOT (a = 1).
        return r == trUnknown ? trUnknown : (r == trTrue ? trFalse : trTrue);
    }

private:
    TConditionPtr FKid;
};

class TFieldIsNull final : public TCondition {
public:
    TFieldIsNull(int AIndex, bool ANegated) : FIndex(AIndex), FNegated(ANegated) {}
    // The result is never unknown, unlike a comparison's. The != flips the answer when FNegated is
    // set, for IS NOT NULL.
    TTri Eval(TRowRef ARow) const override { return ToTri(ARow.IsNull(FIndex) != FNegated); }

private:
    int FIndex;
    bool FNegated;
};

class TTextIsNull final : public TCondition {
public:
    TTextIsNull(std::unique_ptr<TTextValue> AValue, bool ANegated) : FValue(std::move(AValue)), FNegated(ANegated) {}
    TTri Eval(TRowRef ARow) const override
    {
        QStringView text;
        // Get returns true when there is a value, the opposite sense of IsNull, hence == where
        // TFieldIsNull has !=. A present value with FNegated false gives true == false, which is
        // false.
        return ToTri(FValue->Get(ARow, text) == FNegated);
    }

private:
    std::unique_ptr<TTextValue> FValue;
    bool FNegated;
};

// Keeps the slots whose cell in AColumn holds a value that passes ATest(value),
// reading the column block by block; a Null cell never passes.
template <class T, class TTest>
void KeepMatching(std::vector<int32_t>& ASlots, const TRowStore& AStore, int AColumn, TTest ATest)
{
    size_t kept = 0;
    // A number that no slot's block has, so the first slot fetches its block.
    size_t block = SIZE_MAX;
    TRowStore::TBlockCells<T> cells{};
    for (int32_t slot : ASlots) {
        // The upper bits of a slot number give the block and the lower bits the row in it. Cells
        // are fetched again only when the block changes, so any order of slots gives the right
        // result, but runs within one block cost least.
        const size_t b = static_cast<size_t>(slot) >> TRowStore::BlockShift;
        if (b != block) {
            block = b;
            cells = AStore.BlockColumn<T>(b, AColumn);
        }
        const size_t r = static_cast<size_t>(slot) & TRowStore::BlockMask;
        // HasValue is asked first, so ATest does not see the cell of a Null.
        if (cells.HasValue(r) && ATest(cells.Values[r]))
            ASlots[kept++] = slot;
    }
    ASlots.resize(kept);
}

// KeepMatching for a comparison with a constant, the loop chosen once per operator.
template <class T, class TValue>
void KeepCompared(std::vector<int32_t>& ASlots, const TRowStore& AStore, int AColumn, TCompareOp AOp, TValue AConst)
{
    // Cell and constant are compared as TValue. An int32_t cell is widened for an int64_t
    // constant; against 5.5 it becomes a double, so a cell of 5 passes coLt.
    auto as = [](const T& AValue) { return static_cast<TValue>(AValue); };
    switch (AOp) {
    case TCompareOp::coEq:
        return KeepMatching<T>(ASlots, AStore, AColumn, [&](const T& v) { return as(v) == AConst; });
    case TCompareOp::coNe:
        return KeepMatching<T>(ASlots, AStore, AColumn, [&](const T& v) { return as(v) != AConst; });
    case TCompareOp::coLt:
        return KeepMatching<T>(ASlots, AStore, AColumn, [&](const T& v) { return as(v) < AConst; });
    case TCompareOp::coLe:
        return KeepMatching<T>(ASlots, AStore, AColumn, [&](const T& v) { return as(v) <= AConst; });
    case TCompareOp::coGt:
        return KeepMatching<T>(ASlots, AStore, AColumn, [&](const T& v) { return as(v) > AConst; });
    case TCompareOp::coGe:
        return KeepMatching<T>(ASlots, AStore, AColumn, [&](const T& v) { return as(v) >= AConst; });
    }
}

// A number field against a constant: the common case, read straight from the cell.
template <class TCell> class TFieldConstCompare final : public TCondition {
public:
    TFieldConstCompare(int AIndex, TCompareOp AOp, const TNum& AConst) : FIndex(AIndex), FOp(AOp), FConst(AConst) {}
    TTri Eval(TRowRef ARow) const override
    {
        if (ARow.IsNull(FIndex))
            return trUnknown;
        // A double cell is compared as a double even with an integer constant. An integer cell
        // stays exact against an integer constant and is turned into a double only for a floating
        // one.
        if constexpr (std::is_same_v<TCell, double>) {
            double c = FConst.IsInt ? static_cast<double>(FConst.I) : FConst.D;
            return ToTri(ApplyOp(FOp, ARow.At<double>(FIndex), c));
        } else {
            int64_t x = static_cast<int64_t>(ARow.At<TCell>(FIndex));
            if (FConst.IsInt)
                return ToTri(ApplyOp(FOp, x, FConst.I));
            return ToTri(ApplyOp(FOp, static_cast<double>(x), FConst.D));
        }
    }
    // Must select the rows for which Eval gives true. Null rows, unknown in Eval, drop out because
    // KeepMatching skips them.
    void Select(std::vector<int32_t>& ASlots, const TRowStore& AStore) const override
    {
        // Double cells must not take the integer branch: KeepCompared would cast each cell to
        // int64_t, and 1.5 would then equal 1.
        if constexpr (!std::is_same_v<TCell, double>) {
            if (FConst.IsInt) {
                KeepCompared<TCell>(ASlots, AStore, FIndex, FOp, FConst.I);
                return;
            }
        }
        KeepCompared<TCell>(ASlots, AStore, FIndex, FOp, FConst.IsInt ? static_cast<double>(FConst.I) : FConst.D);
    }

private:
    int FIndex;
    TCompareOp FOp;
    TNum FConst;
};

// The general form for pairs that have no direct field-and-constant condition, such as two fields
// or a text field against a number.
class TNumCompare final : public TCondition {
public:
    TNumCompare(std::unique_ptr<TNumValue> ALeft, TCompareOp AOp, std::unique_ptr<TNumValue> ARight)
        : FLeft(std::move(ALeft)), FOp(AOp), FRight(std::move(ARight))
    {
    }
    TTri Eval(TRowRef ARow) const override
    {
        TNum a, b;
        // A side without a value, be it a Null or a text that is no number, makes the comparison
        // unknown. The right side is then not read if the left one already failed.
        if (!FLeft->Get(ARow, a) || !FRight->Get(ARow, b))
            return trUnknown;
        return ToTri(ApplyOrder(FOp, CompareNum(a, b)));
    }

private:
    std::unique_ptr<TNumValue> FLeft;
    TCompareOp FOp;
    std::unique_ptr<TNumValue> FRight;
};

class TFieldConstTextCompare final : public TCondition {
public:
    TFieldConstTextCompare(int AIndex, TCompareOp AOp, const QString& AConst, Qt::CaseSensitivity ACase)
        : FIndex(AIndex), FOp(AOp), FConst(AConst), FCase(ACase)
    {
    }
    TTri Eval(TRowRef ARow) const override
    {
        if (ARow.IsNull(FIndex))
            return trUnknown;
        const QString& s = ARow.At<QString>(FIndex);
        if (FOp == TCompareOp::coEq || FOp == TCompareOp::coNe) {
            // Different lengths settle the question without comparing characters.
            bool equal = s.size() == FConst.size() && QStringView(s).compare(FConst, FCase) == 0;
            // For coNe the bracket is false, so the result is true exactly when equal is false.
            return ToTri(equal == (FOp == TCompareOp::coEq));
        }
        // The order is Qt's locale-independent comparison of the characters, not a language's sort
        // order.
        return ToTri(ApplyOrder(FOp, QStringView(s).compare(FConst, FCase)));
    }

private:
    int FIndex;
    TCompareOp FOp;
    QString FConst;
    Qt::CaseSensitivity FCase;
};

class TTextCompare final : public TCondition {
public:
    TTextCompare(std::unique_ptr<TTextValue> ALeft, TCompareOp AOp, std::unique_ptr<TTextValue> ARight,
                 Qt::CaseSensitivity ACase)
        : FLeft(std::move(ALeft)), FOp(AOp), FRight(std::move(ARight)), FCase(ACase)
    {
    }
    TTri Eval(TRowRef ARow) const override
    {
        QStringView a, b;
        // Both views are in use at the same time below, so the two sides must not share a buffer;
        // each value object keeps its own.
        if (!FLeft->Get(ARow, a) || !FRight->Get(ARow, b))
            return trUnknown;
        return ToTri(ApplyOrder(FOp, a.compare(b, FCase)));
    }

private:
    std::unique_ptr<TTextValue> FLeft;
    TCompareOp FOp;
    std::unique_ptr<TTextValue> FRight;
    Qt::CaseSensitivity FCase;
};

class TBytesCompare final : public TCondition {
public:
    TBytesCompare(std::unique_ptr<TBytesValue> ALeft, TCompareOp AOp, std::unique_ptr<TBytesValue> ARight)
        : FLeft(std::move(ALeft)), FOp(AOp), FRight(std::move(ARight))
    {
    }
    TTri Eval(TRowRef ARow) const override
    {
        const QByteArray* a = nullptr;
        const QByteArray* b = nullptr;
        if (!FLeft->Get(ARow, a) || !FRight->Get(ARow, b))
            return trUnknown;
        // Bytes are compared as they are; the filter's case setting has no effect on blobs.
        return ToTri(ApplyOrder(FOp, a->compare(*b)));
    }

private:
    std::unique_ptr<TBytesValue> FLeft;
    TCompareOp FOp;
    std::unique_ptr<TBytesValue> FRight;
};

// A LIKE pattern: literal runs, "_" and "%", matched with the common shapes
// (exact, prefix, suffix, contains) taking short cuts.
class TLikePattern {
public:
    // Cuts the pattern into parts and then names its shape. ab% gives the text ab and a ptAny, so
    // it is shPrefix with FText ab; a_c gives three parts that fit no short cut and is shGeneral.
    TLikePattern(const QString& APattern, QChar AEscape, Qt::CaseSensitivity ACase) : FCase(ACase)
    {
        QString literal;
        // Ends the current literal run. It has to run before a wildcard is added, or the parts
        // would lose the order of the pattern.
        auto flush = [&] {
            if (!literal.isEmpty()) {
                FParts.push_back({TPart::ptText, literal});
                literal.clear();
            }
        };
        for (qsizetype i = 0; i < APattern.size(); ++i) {
            QChar c = APattern[i];
            // The escape counts only before %, _ or itself; elsewhere it goes through the tests
            // below like any other character. With ! as the escape, 50!% becomes the single
            // literal 50%, an exact match, while a!b keeps its !.
            if (c == AEscape && i + 1 < APattern.size() &&
                (APattern[i + 1] == QLatin1Char('%') || APattern[i + 1] == QLatin1Char('_') ||
                 APattern[i + 1] == AEscape)) {
                literal += APattern[++i];
            } else if (c == QLatin1Char('%')) {
                flush();
                // Neighbouring % signs collapse into one, so %% still has the shape that matches
                // anything.
                if (FParts.empty() || FParts.back().Kind != TPart::ptAny)
                    FParts.push_back({TPart::ptAny, QString()});
            } else if (c == QLatin1Char('_')) {
                flush();
                FParts.push_back({TPart::ptOne, QString()});
            } else {
                literal += c;
            }
        }
        flush();
        auto is = [&](size_t AIndex, TPart::TKind AKind) { return FParts[AIndex].Kind == AKind; };
        size_t n = FParts.size();
        if (n == 0) {
            // An empty pattern leaves FText empty and so matches only an empty text.
            FShape = shExact;
        } else if (n == 1 && is(0, TPart::ptText)) {
            FShape = shExact;
            FText = FParts[0].Text;
        } else if (n == 1 && is(0, TPart::ptAny)) {
            FShape = shAnything;
        } else if (n == 2 && is(0, TPart::ptText) && is(1, TPart::ptAny)) {
            FShape = shPrefix;
            FText = FParts[0].Text;
        } else if (n == 2 && is(0, TPart::ptAny) && is(1, TPart::ptText)) {
            FShape = shSuffix;
            FText = FParts[1].Text;
        } else if (n == 3 && is(0, TPart::ptAny) && is(1, TPart::ptText) && is(2, TPart::ptAny)) {
            FShape = shContains;
            FText = FParts[1].Text;
        } else {
            FShape = shGeneral;
        }
    }

    bool Match(QStringView AText) const
    {
        if (FCase == Qt::CaseSensitive) {
            // Case-sensitive texts are equal exactly when their UTF-16 units are.
            const auto n = FText.size();
            // Only three shapes are answered here; the others, shContains among them, leave this
            // switch and are handled by the next one.
            switch (FShape) {
            case shExact:
                return AText.size() == n && SameUnits(AText.data(), n);
            case shPrefix:
                return AText.size() >= n && SameUnits(AText.data(), n);
            case shSuffix:
                // Compares the last n units. The length test has to come first, since SameUnits
                // reads n units unchecked and the start would otherwise lie before the text.
                return AText.size() >= n && SameUnits(AText.data() + (AText.size() - n), n);
            default:
                break;
            }
        }
        switch (FShape) {
        case shExact:
            return AText.size() == FText.size() && AText.compare(FText, FCase) == 0;
        case shPrefix:
            return AText.startsWith(FText, FCase);
        case shSuffix:
            return AText.endsWith(FText, FCase);
        case shContains:
            return AText.contains(FText, FCase);
        case shAnything:
            return true;
        case shGeneral:
            break;
        }
        return MatchGeneral(AText);
    }

private:
    struct TPart {
        // ptOne is _ and ptAny is %. Text is filled for ptText only.
        enum TKind { ptText, ptOne, ptAny } Kind;
        QString Text;
    };
    enum TShape { shExact, shPrefix, shSuffix, shContains, shAnything, shGeneral };

    bool SameUnits(const QChar* AText, qsizetype ACount) const
    {
        const QChar* pattern = FText.constData();
        for (qsizetype i = 0; i < ACount; ++i)
            if (AText[i] != pattern[i])
                return false;
        return true;
    }

    // A surrogate pair counts as one character, so _ matches an emoji that takes two units. A lone
    // surrogate counts as one. APos must lie inside the text.
    static qsizetype CharLength(QStringView AText, qsizetype APos)
    {
        if (AText[APos].isHighSurrogate() && APos + 1 < AText.size() && AText[APos + 1].isLowSurrogate())
            return 2;
        return 1;
    }

    // Matching with backtracking to the last "%" only: linear for most patterns.
    bool MatchGeneral(QStringView AText) const
    {
        const qsizetype n = AText.size();
        size_t part = 0;
        qsizetype pos = 0;
        // FParts.size() means that no % has been met yet, in which case the first mismatch is
        // final.
        size_t starPart = FParts.size();
        qsizetype starPos = 0;
        // Take a%c against abcc. The a matches and % is noted at position 1; c fails on b, so %
        // swallows b. Then c matches at 2, but one character is left, so % swallows that c as
        // well; c matches at 3, the text is used up and the result is true.
        while (true) {
            if (part < FParts.size()) {
                const TPart& p = FParts[part];
                if (p.Kind == TPart::ptAny) {
                    // % matches nothing at first; the noted part and position are where later
                    // retries start. A newer % replaces an older one, whose earliest match is
                    // sufficient.
                    starPart = part++;
                    starPos = pos;
                    continue;
                }
                if (p.Kind == TPart::ptOne) {
                    if (pos < n) {
                        pos += CharLength(AText, pos);
                        ++part;
                        continue;
                    }
                } else if (AText.sliced(pos).startsWith(p.Text, FCase)) {
                    pos += p.Text.size();
                    ++part;
                    continue;
                }
            } else if (pos == n) {
                return true;
            }
            // Mismatch: let the last "%" swallow one more character.
            if (starPart == FParts.size() || starPos >= n)
                return false;
            // Advancing by a whole character keeps a retry from starting in the middle of a
            // surrogate pair. The parts after the % are then matched afresh from there.
            starPos += CharLength(AText, starPos);
            pos = starPos;
            part = starPart + 1;
        }
    }

    std::vector<TPart> FParts;
    TShape FShape = shGeneral;
    // The one literal run of a short-cut shape; it stays empty for shAnything and shGeneral.
    QString FText;
    Qt::CaseSensitivity FCase;
};

// For values that are no plain field, such as UPPER(a) LIKE 'X%'. A Null is unknown for LIKE and
// NOT LIKE alike.
class TLikeCondition final : public TCondition {
public:
    TLikeCondition(std::unique_ptr<TTextValue> AText, TLikePattern APattern, bool ANegated)
        : FText(std::move(AText)), FPattern(std::move(APattern)), FNegated(ANegated)
    {
    }
    TTri Eval(TRowRef ARow) const override
    {
        QStringView text;
        if (!FText->Get(ARow, text))
            return trUnknown;
        return ToTri(FPattern.Match(text) != FNegated);
    }

private:
    std::unique_ptr<TTextValue> FText;
    TLikePattern FPattern;
    bool FNegated;
};

// LIKE straight on a text field, the common case.
class TFieldLikeCondition final : public TCondition {
public:
    TFieldLikeCondition(int AIndex, TLikePattern APattern, bool ANegated)
        : FIndex(AIndex), FPattern(std::move(APattern)), FNegated(ANegated)
    {
    }
    TTri Eval(TRowRef ARow) const override
    {
        if (ARow.IsNull(FIndex))
            return trUnknown;
        return ToTri(FPattern.Match(ARow.At<QString>(FIndex)) != FNegated);
    }
    void Select(std::vector<int32_t>& ASlots, const TRowStore& AStore) const override
    {
        // Null cells are skipped before the pattern is tried, so they do not pass NOT LIKE either,
        // in agreement with Eval.
        KeepMatching<QString>(ASlots, AStore, FIndex,
                              [this](const QString& AText) { return FPattern.Match(AText) != FNegated; });
    }

private:
    int FIndex;
    TLikePattern FPattern;
    bool FNegated;
};

// Turns the tree into conditions over one set of columns.
class TCompiler {
public:
    TCompiler(const std::vector<TFilterExpression::TColumn>& AColumns, bool ACaseInsensitive)
        : FColumns(AColumns), FCase(ACaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
    {
    }

    // Walks the tree from the top and raises at the first name or type that does not fit. Nothing
    // is kept in the compiler between calls, so a subtree may be compiled more than once.
    TConditionPtr Condition(const TNode& ANode)
    {
        switch (ANode.Kind) {
        case TNodeKind::nkAnd:
        case TNodeKind::nkOr: {
            std::vector<TConditionPtr> kids;
            for (const auto& kid : ANode.Kids)
                kids.push_back(Condition(*kid));
            if (ANode.Kind == TNodeKind::nkAnd)
                return std::make_unique<TAndCondition>(std::move(kids));
            return std::make_unique<TOrCondition>(std::move(kids));
        }
        case TNodeKind::nkNot:
            return std::make_unique<TNotCondition>(Condition(*ANode.Kids[0]));
        case TNodeKind::nkCompare:
            return Compare(*ANode.Kids[0], ANode.Op, *ANode.Kids[1], ANode.Pos);
        case TNodeKind::nkIsNull:
            return IsNull(*ANode.Kids[0], ANode.Negated);
        case TNodeKind::nkLike:
            return Like(ANode);
        case TNodeKind::nkIn: {
            std::vector<TConditionPtr> kids;
            // a IN (1, 2) becomes a = 1 OR a = 2. The tested value is compiled anew for each item,
            // so each comparison owns its operands.
            for (size_t i = 1; i < ANode.Kids.size(); ++i)
                kids.push_back(Compare(*ANode.Kids[0], TCompareOp::coEq, *ANode.Kids[i], ANode.Kids[i]->Pos));
            TConditionPtr any = std::make_unique<TOrCondition>(std::move(kids));
            // NOT IN follows from the three-valued OR. For 3 NOT IN (1, NULL) the parts are false
            // and unknown, the OR is unknown and so is its NOT, and the row does not pass.
            if (ANode.Negated)
                return std::make_unique<TNotCondition>(std::move(any));
            return any;
        }
        case TNodeKind::nkField:
        case TNodeKind::nkLiteral:
        case TNodeKind::nkUpper:
            return BareValue(ANode);
        }
        RaiseAt(ANode.Pos, QStringLiteral("a condition is expected"));
    }

private:
    // Names are matched without regard to case, whatever the filter's case setting, and the first
    // match wins. The conditions keep only this index, so rows must later present their columns in
    // the same order.
    int ColumnOf(const TNode& AField) const
    {
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (FColumns[i].Name.compare(AField.Text, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        RaiseAt(AField.Pos, QStringLiteral("field '%1' not found").arg(AField.Text));
    }

    TValueKind KindOf(const TNode& ANode) const
    {
        switch (ANode.Kind) {
        case TNodeKind::nkField: {
            TFieldType type = FColumns[static_cast<size_t>(ColumnOf(ANode))].DataType;
            // Tested before the storage kind, because no storage kind stands for date-times and
            // the switch below could not tell them apart.
            if (IsDateTimeFieldType(type))
                return TValueKind::vkDateTime;
            switch (FieldStorageOf(type)) {
            case TFieldStorage::fsInt32:
            case TFieldStorage::fsInt64:
                return TValueKind::vkInt;
            case TFieldStorage::fsBoolean:
                return TValueKind::vkBool;
            case TFieldStorage::fsDouble:
                return TValueKind::vkFloat;
            case TFieldStorage::fsText:
                return TValueKind::vkText;
            case TFieldStorage::fsBytes:
                return TValueKind::vkBytes;
            }
            break;
        }
        case TNodeKind::nkLiteral:
            switch (ANode.Literal) {
            case TLiteralKind::lkNull:
                return TValueKind::vkNull;
            case TLiteralKind::lkInt:
                return TValueKind::vkInt;
            case TLiteralKind::lkFloat:
                return TValueKind::vkFloat;
            case TLiteralKind::lkBool:
                return TValueKind::vkBool;
            case TLiteralKind::lkDateTime:
                return TValueKind::vkDateTime;
            case TLiteralKind::lkText:
                return TValueKind::vkText;
            }
            break;
        case TNodeKind::nkUpper:
            return TValueKind::vkText;
        default:
            break;
        }
        // Reached by nodes that are conditions and so have no value kind.
        RaiseAt(ANode.Pos, QStringLiteral("a value is expected"));
    }

    TFieldStorage StorageOf(int AColumn) const
    {
        return FieldStorageOf(FColumns[static_cast<size_t>(AColumn)].DataType);
    }

    // A text literal read as a value of the given kind.
    TNum ParseLiteral(const TNode& ANode, TValueKind ATarget) const
    {
        TNum num;
        // A literal that is no text already carries its value, and ATarget does not matter to it.
        // TRUE becomes the integer 1, a date-time literal a double.
        if (ANode.Literal != TLiteralKind::lkText) {
            num.IsInt = ANode.Literal == TLiteralKind::lkInt || ANode.Literal == TLiteralKind::lkBool;
            num.I = ANode.Int;
            num.D = ANode.Float;
            return num;
        }
        const QString& text = ANode.Text;
        if (ATarget == TValueKind::vkDateTime) {
            num.IsInt = false;
            if (!TryParseDateTimeText(text, num.D))
                RaiseAt(ANode.Pos, QStringLiteral("'%1' is not a valid date and time").arg(text));
            return num;
        }
        // The words are accepted in any case, with blanks around them, besides 1 and 0. The result
        // stays an integer, as boolean cells are read as integers too.
        if (ATarget == TValueKind::vkBool) {
            QString t = text.trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
                num.I = 1;
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
                num.I = 0;
            else
                RaiseAt(ANode.Pos, QStringLiteral("'%1' is not a valid boolean value").arg(text));
            return num;
        }
        bool ok = false;
        // Integers are tried first to keep their exact value. '12' becomes the integer 12; '12.5'
        // fails here and becomes the double 12.5 below.
        qlonglong i = text.trimmed().toLongLong(&ok);
        if (ok) {
            num.I = i;
            return num;
        }
        num.IsInt = false;
        num.D = text.trimmed().toDouble(&ok);
        if (!ok)
            RaiseAt(ANode.Pos, QStringLiteral("'%1' is not a valid number").arg(text));
        return num;
    }

    std::unique_ptr<TNumValue> Number(const TNode& ANode, TValueKind ATarget)
    {
        if (ANode.Kind == TNodeKind::nkLiteral)
            return std::make_unique<TConstNum>(ParseLiteral(ANode, ATarget));
        if (ANode.Kind == TNodeKind::nkField) {
            int column = ColumnOf(ANode);
            switch (StorageOf(column)) {
            case TFieldStorage::fsInt32:
                return std::make_unique<TFieldNum<int32_t>>(column);
            case TFieldStorage::fsInt64:
                return std::make_unique<TFieldNum<int64_t>>(column);
            case TFieldStorage::fsBoolean:
                return std::make_unique<TFieldNum<bool>>(column);
            case TFieldStorage::fsDouble:
                return std::make_unique<TFieldNum<double>>(column);
            // Leaves the switch for the conversion per row at the end, which also serves UPPER().
            case TFieldStorage::fsText:
                break;
            case TFieldStorage::fsBytes:
                RaiseAt(ANode.Pos, QStringLiteral("the blob field '%1' cannot be compared with a number")
                                       .arg(FColumns[static_cast<size_t>(column)].Name));
            }
        }
        return std::make_unique<TTextAsNum>(Text(ANode), ATarget == TValueKind::vkDateTime);
    }

    std::unique_ptr<TTextValue> Text(const TNode& ANode)
    {
        switch (ANode.Kind) {
        case TNodeKind::nkField: {
            int column = ColumnOf(ANode);
            if (StorageOf(column) != TFieldStorage::fsText)
                RaiseAt(ANode.Pos,
                        QStringLiteral("the field '%1' holds no text").arg(FColumns[static_cast<size_t>(column)].Name));
            return std::make_unique<TFieldText>(column);
        }
        case TNodeKind::nkLiteral:
            if (ANode.Literal != TLiteralKind::lkText)
                RaiseAt(ANode.Pos, QStringLiteral("a text is expected"));
            return std::make_unique<TConstText>(ANode.Text);
        case TNodeKind::nkUpper:
            // The argument is compiled as a text in turn, so UPPER(UPPER(a)) works, and UPPER of a
            // number field raises at the field.
            return std::make_unique<TUpperText>(Text(*ANode.Kids[0]));
        default:
            RaiseAt(ANode.Pos, QStringLiteral("a text is expected"));
        }
    }

    std::unique_ptr<TBytesValue> Bytes(const TNode& ANode)
    {
        if (ANode.Kind == TNodeKind::nkField && StorageOf(ColumnOf(ANode)) == TFieldStorage::fsBytes)
            return std::make_unique<TFieldBytes>(ColumnOf(ANode));
        // The text is encoded with TAnsiCodePage here, once, because a blob holds bytes and not
        // characters.
        if (ANode.Kind == TNodeKind::nkLiteral && ANode.Literal == TLiteralKind::lkText)
            return std::make_unique<TConstBytes>(TAnsiCodePage::Encode(ANode.Text));
        RaiseAt(ANode.Pos, QStringLiteral("a blob can only be compared with a blob field or a quoted text"));
    }

    // The order of the cases matters. NULL comes before the type checks, so a blob compared with
    // NULL is unknown and not an error. KindOf has run on both sides by then, so a field that does
    // not exist raises even opposite NULL.
    TConditionPtr Compare(const TNode& ALeft, TCompareOp AOp, const TNode& ARight, int APos)
    {
        TValueKind left = KindOf(ALeft);
        TValueKind right = KindOf(ARight);
        if (left == TValueKind::vkNull || right == TValueKind::vkNull)
            return std::make_unique<TConstCondition>(trUnknown);
        if (left == TValueKind::vkBytes || right == TValueKind::vkBytes)
            return std::make_unique<TBytesCompare>(Bytes(ALeft), AOp, Bytes(ARight));
        if (left == TValueKind::vkText && right == TValueKind::vkText) {
            // A field against a literal gets a condition that reads the cell itself, without value
            // objects for the two sides.
            if (ALeft.Kind == TNodeKind::nkField && ARight.Kind == TNodeKind::nkLiteral)
                return std::make_unique<TFieldConstTextCompare>(ColumnOf(ALeft), AOp, ARight.Text, FCase);
            // The condition expects the field on the left, so the sides are swapped and the
            // operator turned: 'm' < name becomes name > 'm'.
            if (ARight.Kind == TNodeKind::nkField && ALeft.Kind == TNodeKind::nkLiteral)
                return std::make_unique<TFieldConstTextCompare>(ColumnOf(ARight), Mirror(AOp), ALeft.Text, FCase);
            return std::make_unique<TTextCompare>(Text(ALeft), AOp, Text(ARight), FCase);
        }
        // Numbers, booleans and date-times; a text side is read as the other side's kind.
        TValueKind target = TValueKind::vkFloat;
        // A date-time on either side wins, then a boolean; otherwise vkFloat stands for any plain
        // number. For a boolean field and the text '1' the target is vkBool, and the text is read
        // as a boolean.
        for (TValueKind k : {left, right})
            if (k == TValueKind::vkDateTime || (k == TValueKind::vkBool && target != TValueKind::vkDateTime))
                target = k;
        Q_UNUSED(APos);
        // A text field is kept out because its cells hold no number. It goes to TNumCompare, which
        // converts the text for each row.
        if (ALeft.Kind == TNodeKind::nkField && ARight.Kind == TNodeKind::nkLiteral && left != TValueKind::vkText)
            return FieldConst(ColumnOf(ALeft), AOp, ParseLiteral(ARight, target));
        if (ARight.Kind == TNodeKind::nkField && ALeft.Kind == TNodeKind::nkLiteral && right != TValueKind::vkText)
            return FieldConst(ColumnOf(ARight), Mirror(AOp), ParseLiteral(ALeft, target));
        return std::make_unique<TNumCompare>(Number(ALeft, target), AOp, Number(ARight, target));
    }

    TConditionPtr FieldConst(int AColumn, TCompareOp AOp, const TNum& AConst)
    {
        switch (StorageOf(AColumn)) {
        case TFieldStorage::fsInt32:
            return std::make_unique<TFieldConstCompare<int32_t>>(AColumn, AOp, AConst);
        case TFieldStorage::fsInt64:
            return std::make_unique<TFieldConstCompare<int64_t>>(AColumn, AOp, AConst);
        case TFieldStorage::fsBoolean:
            return std::make_unique<TFieldConstCompare<bool>>(AColumn, AOp, AConst);
        // Doubles, date-times stored as doubles included. Compare has dealt with blob and text
        // columns before it calls this.
        default:
            return std::make_unique<TFieldConstCompare<double>>(AColumn, AOp, AConst);
        }
    }

    // The operator that keeps the meaning when the sides change places: 5 <= a is a >= 5. Equality
    // and inequality read the same both ways.
    static TCompareOp Mirror(TCompareOp AOp)
    {
        switch (AOp) {
        case TCompareOp::coLt:
            return TCompareOp::coGt;
        case TCompareOp::coLe:
            return TCompareOp::coGe;
        case TCompareOp::coGt:
            return TCompareOp::coLt;
        case TCompareOp::coGe:
            return TCompareOp::coLe;
        default:
            return AOp;
        }
    }

    TConditionPtr IsNull(const TNode& AValue, bool ANegated)
    {
        switch (AValue.Kind) {
        case TNodeKind::nkField:
            // Works for a column of any type, blobs included, because only the Null mark is read.
            return std::make_unique<TFieldIsNull>(ColumnOf(AValue), ANegated);
        case TNodeKind::nkLiteral:
            // A literal is settled at once: NULL IS NULL is true and 5 IS NULL is false, with the
            // answers reversed for IS NOT NULL.
            return std::make_unique<TConstCondition>(ToTri((AValue.Literal == TLiteralKind::lkNull) != ANegated));
        case TNodeKind::nkUpper:
            return std::make_unique<TTextIsNull>(Text(AValue), ANegated);
        default:
            RaiseAt(AValue.Pos, QStringLiteral("a value is expected before IS"));
        }
    }

    TConditionPtr Like(const TNode& ANode)
    {
        const TNode& value = *ANode.Kids[0];
        const TNode& pattern = *ANode.Kids[1];
        // KindOf also raises for a field that does not exist, before the pattern is looked at.
        if (KindOf(value) == TValueKind::vkNull)
            return std::make_unique<TConstCondition>(trUnknown);
        if (pattern.Kind != TNodeKind::nkLiteral ||
            (pattern.Literal != TLiteralKind::lkText && pattern.Literal != TLiteralKind::lkNull))
            RaiseAt(pattern.Pos, QStringLiteral("LIKE needs a quoted pattern"));
        if (pattern.Literal == TLiteralKind::lkNull)
            return std::make_unique<TConstCondition>(trUnknown);
        // The parser made sure that Escape holds one unit whenever HasEscape is set, so the index
        // is valid.
        QChar escape = ANode.HasEscape ? ANode.Escape[0] : QChar(TFilterExpression::DefaultLikeEscape);
        TLikePattern compiled(pattern.Text, escape, FCase);
        std::unique_ptr<TTextValue> text = Text(value);
        // For a plain field only the index is taken over and the TFieldText is dropped. The
        // condition built from it has a Select that reads the column block by block.
        if (auto* field = dynamic_cast<TFieldText*>(text.get()))
            return std::make_unique<TFieldLikeCondition>(field->Index(), std::move(compiled), ANode.Negated);
        return std::make_unique<TLikeCondition>(std::move(text), std::move(compiled), ANode.Negated);
    }

    TConditionPtr BareValue(const TNode& ANode)
    {
        if (ANode.Kind == TNodeKind::nkLiteral) {
            if (ANode.Literal == TLiteralKind::lkBool)
                return std::make_unique<TConstCondition>(ToTri(ANode.Int != 0));
            if (ANode.Literal == TLiteralKind::lkNull)
                return std::make_unique<TConstCondition>(trUnknown);
        }
        if (ANode.Kind == TNodeKind::nkField) {
            int column = ColumnOf(ANode);
            // A boolean field standing alone means field <> 0, with TNum{} as the integer 0. A
            // Null cell is unknown, so NOT field does not pass it either.
            if (StorageOf(column) == TFieldStorage::fsBoolean)
                return std::make_unique<TFieldConstCompare<bool>>(column, TCompareOp::coNe, TNum{});
            RaiseAt(ANode.Pos, QStringLiteral("the field '%1' is no boolean field and cannot stand as a condition")
                                   .arg(FColumns[static_cast<size_t>(column)].Name));
        }
        RaiseAt(ANode.Pos, QStringLiteral("a condition is expected"));
    }

    // Borrowed from the caller of Bind. The finished conditions copy the indexes and texts they
    // need and do not refer to the compiler or this list.
    const std::vector<TFilterExpression::TColumn>& FColumns;
    Qt::CaseSensitivity FCase;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TFilterExpression

TFilterExpression::TFilterExpression(const QString& AText) : FText(AText)
{
    // A text of blanks has no tree and counts as no filter. A syntax error raises out of the
    // constructor.
    if (!AText.trimmed().isEmpty())
        FRoot = TParser(AText).ParseAll();
    // Without a tree there is nothing to resolve, so the filter counts as bound from the start.
    FBound = !FRoot;
}

TFilterExpression::~TFilterExpression() = default;

void TFilterExpression::Bind(const std::vector<TColumn>& AColumns, bool ACaseInsensitive)
{
    if (!FRoot) {
        FBound = true;
        return;
    }
    TCompiler compiler(AColumns, ACaseInsensitive);
    // The old condition is replaced only after the whole tree has compiled. If compiling raises,
    // an earlier binding and its column types remain in force.
    FCondition = compiler.Condition(*FRoot);
    FColumnTypes.clear();
    // The types are kept so that Evaluate can bring loose values into the form the conditions
    // read.
    for (const TColumn& column : AColumns)
        FColumnTypes.push_back(column.DataType);
    FBound = true;
}

void TFilterExpression::CheckBound() const
{
    // Tests the condition itself and not FBound. Callers return before this when there is no tree,
    // since an empty filter has no condition either.
    if (!FCondition)
        throw EDatabaseError(QStringLiteral("The filter '%1' is not bound to fields").arg(FText));
}

bool TFilterExpression::Evaluate(const QVariant* ARow) const
{
    // ARow must point to one value for each bound column, in the order given to Bind.
    return Evaluate(TConstRowCells(ARow, 1));
}

// Each call builds and fills a store of its own, so rows that already lie in a TRowStore are
// better tested through the overload that takes a slot.
bool TFilterExpression::Evaluate(const TConstRowCells& ARow) const
{
    if (!FRoot)
        return true;
    CheckBound();
    // The row goes into a store of one row, as the data set keeps its rows.
    std::vector<TFieldStorage> storages;
    for (TFieldType type : FColumnTypes)
        storages.push_back(FieldStorageOf(type));
    TRowStore store;
    store.Reset(storages);
    store.Grow();
    // The conditions read cells by storage type, so each value is coerced to its column's type
    // first. Slot 0 is the one row that the Eval below reads.
    for (size_t i = 0; i < FColumnTypes.size(); ++i)
        store.Set(0, static_cast<int>(i), CoerceFieldValue(FColumnTypes[i], ARow[static_cast<int>(i)]));
    // Unknown counts as not passing, the same as false.
    return FCondition->Eval(TRowRef{&store, 0}) == trTrue;
}

bool TFilterExpression::Evaluate(const TRowStore& AStore, int32_t ASlot) const
{
    if (!FRoot)
        return true;
    CheckBound();
    return FCondition->Eval(TRowRef{&AStore, ASlot}) == trTrue;
}

// Thins ASlots in place and keeps the order of what remains. With an empty filter the list is left
// as it is.
void TFilterExpression::Select(std::vector<int32_t>& ASlots, const TRowStore& AStore) const
{
    if (!FRoot)
        return;
    CheckBound();
    // The parts are borrowed from FCondition. Splitting a top-level AND lets each part use its own
    // Select, block by block where it has one.
    std::vector<const TCondition*> parts;
    if (auto* conjunction = dynamic_cast<const TAndCondition*>(FCondition.get()))
        conjunction->CollectParts(parts);
    else
        parts.push_back(FCondition.get());
    // A row passes an AND exactly when every part is true.
    for (const TCondition* part : parts) {
        // Each part sees only the slots that the parts before it left. If the first leaves 10 of
        // 1000, the second tests 10. Dropping unknown rows early is right, since an AND with an
        // unknown part cannot be true.
        part->Select(ASlots, AStore);
        if (ASlots.empty())
            break;
    }
}

QString TFilterExpression::EscapeLikeText(const QString& AText)
{
    QString result;
    // The 8 is room for a few escapes before the string has to grow.
    result.reserve(AText.size() + 8);
    for (QChar c : AText) {
        // The escape character itself is escaped too, or it would swallow a following % or _ when
        // the pattern is read. The result fits a LIKE without an ESCAPE clause, which uses the
        // same default. Quotes are left as they are, and the lexer expects them doubled inside a
        // quoted text.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QChar(DefaultLikeEscape))
            result += QChar(DefaultLikeEscape);
        result += c;
    }
    return result;
}
