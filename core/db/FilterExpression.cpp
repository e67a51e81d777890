// Reading a filter expression: a small tokenizer and a recursive-descent parser that writes the SQL
// clause as it goes (Or over And over Not over comparisons).
#include "FilterExpression.h"

#include "Database.h"

#include <QCoreApplication>

namespace {

// Turns the filter text into a flat token list, then walks it once from left to right, each parser
// level returning its piece of SQL as a string. Control descends from parse() through orExpr(),
// andExpr() and notExpr() to comparison(), and a parenthesis climbs back to orExpr(). Constants
// leave a "?" in the SQL and go to m_values, so pieces must be produced in the order they stand in
// the clause. Fields pass through the resolver, and errors leave as exceptions from fail().
enum class Tok { End, Word, Name, Text, Number, Op, LParen, RParen };

struct Token {
    Tok kind = Tok::End;
    QString text;  // the word, the bracketed name, the text's value, the number or the operator
    int pos = 0;
};

// Being noreturn, it lets callers go on without a return or an else: after a failed check, the
// code below may rely on the checked condition.
[[noreturn]] void fail(const QString& detail)
{
    throw EDatabaseError(QCoreApplication::translate("Kvel", "Invalid filter expression: %1").arg(detail));
}

QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == u'(' || c == u')') {
            t.kind = c == u'(' ? Tok::LParen : Tok::RParen;
            t.text = c;
            ++i;
        } else if (c == u'\'') {
            t.kind = Tok::Text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == u'\'') {
                    // A doubled quote is one quote of the text, so 'O''Brien' yields O'Brien; a
                    // quote followed by anything else closes it.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        t.text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed)
                fail(QCoreApplication::translate("Kvel", "unterminated text"));
        } else if (c == u'[') {
            t.kind = Tok::Name;
            const int close = int(s.indexOf(u']', i + 1));
            if (close < 0)
                fail(QCoreApplication::translate("Kvel", "missing ]"));
            // Blanks just inside the brackets are dropped, so [ Last Name ] looks up "Last Name".
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())
                   || (c == u'-' && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == u'.')
                       && (out.isEmpty() || out.last().kind == Tok::Op || out.last().kind == Tok::LParen
                           || out.last().kind == Tok::Word))) {
            // A minus sign starts a number only where an operand is expected.
            t.kind = Tok::Number;
            // The first character is taken before the loop because it may be a minus, which the
            // loop would not accept.
            t.text += c;
            ++i;
            // Dots are not counted here: 1.2.3 becomes one token, which operand() refuses as not a
            // number.
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                t.text += s[i++];
        } else if (c.isLetter() || c == u'_') {
            t.kind = Tok::Word;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_'))
                t.text += s[i++];
        } else if (c == u'=' || c == u'<' || c == u'>') {
            t.kind = Tok::Op;
            t.text = c;
            ++i;
            // Only <>, <= and >= are joined. "=>" gives two operators, and operand() then refuses
            // the second.
            if (i < n && ((c == u'<' && (s[i] == u'>' || s[i] == u'=')) || (c == u'>' && s[i] == u'=')))
                t.text += s[i++];
        } else {
            fail(QCoreApplication::translate("Kvel", "unexpected '%1'").arg(c));
        }
        out.append(t);
    }
    // The closing End token lets the parser look ahead without bounds checks. Each take() that can
    // meet it leads to a fail(), so the position never passes the end of the list.
    out.append(Token{.kind = Tok::End, .text = {}, .pos = int(n)});
    return out;
}

// A bracketed name has the kind Name and never matches, so [Null] or [And] can still name a field.
bool isKeyword(const Token& t, const char* word)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// One side of a comparison: a field, or a constant (null is an invalid value).
struct Operand {
    // Tells which of the other two members counts: field when true, value when false.
    bool isField = false;
    FilterField field;
    QVariant value;
};

class Parser {
public:
    // Tokenizing happens here, so a stray character or an unclosed text raises before parse() is
    // called. The resolver, converter and Like syntax are held by reference and must outlive the
    // parser.
    Parser(const QString& text, const FilterFieldResolver& resolve, const FilterValueConverter& convert,
           const FilterLikeSyntax& like)
        : m_tokens(tokenize(text)), m_resolve(resolve), m_convert(convert), m_like(like)
    {
    }

    FilterSql parse()
    {
        FilterSql out;
        // Blank text has only the End token and gives an empty clause with no values.
        if (peek().kind == Tok::End)
            return out;
        out.sql = orExpr();
        // A complete expression may be followed by more tokens: in "A = 1 B = 2" the parser stops
        // at B, which is refused here.
        if (peek().kind != Tok::End)
            fail(QCoreApplication::translate("Kvel", "unexpected '%1'").arg(peek().text));
        out.values = m_values;
        return out;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }

    // The parts of an Or that are Ands are put in parentheses, so the clause reads as it binds.
    QString orExpr()
    {
        QStringList parts{andExpr()};
        while (isKeyword(peek(), "or")) {
            take();
            parts << andExpr();
        }
        // "A=1 And B=2 Or C=3" becomes (A = ? AND B = ?) OR C = ?. A part that already starts with
        // a parenthesis is left alone; SQL binds AND before OR anyway, so the meaning holds either
        // way.
        if (parts.size() > 1)
            for (QString& p : parts)
                if (p.contains(QLatin1String(" AND ")) && !p.startsWith(u'('))
                    p = u'(' + p + u')';
        return parts.join(QStringLiteral(" OR "));
    }

    QString andExpr()
    {
        QString sql = notExpr();
        while (isKeyword(peek(), "and")) {
            take();
            sql = sql + QStringLiteral(" AND ") + notExpr();
        }
        return sql;
    }

    QString notExpr()
    {
        if (isKeyword(peek(), "not")) {
            take();
            // Calling itself allows "Not Not X". The operand is a whole comparison, so "Not A = 1"
            // negates A = 1, not A.
            const QString inner = notExpr();
            if (inner.startsWith(u'('))
                return QStringLiteral("NOT ") + inner;
            return QStringLiteral("NOT (") + inner + u')';
        }
        if (peek().kind == Tok::LParen) {
            take();
            const QString inner = orExpr();
            if (take().kind != Tok::RParen)
                fail(QCoreApplication::translate("Kvel", "missing )"));
            // The parentheses are kept in the SQL, since the caller may join this piece with AND:
            // (A=1 Or B=2) And C=3 would otherwise bind differently.
            return u'(' + inner + u')';
        }
        return comparison();
    }

    Operand operand()
    {
        const Token t = take();
        Operand o;
        switch (t.kind) {
        case Tok::Text:
            o.value = t.text;
            return o;
        case Tok::Number: {
            bool ok = false;
            // A whole number is tried first and stays an exact 64-bit integer; 2.5, or digits too
            // long for 64 bits, fall through to a double.
            const qint64 whole = t.text.toLongLong(&ok);
            if (ok) {
                o.value = whole;
                return o;
            }
            const double real = t.text.toDouble(&ok);
            if (!ok)
                fail(QCoreApplication::translate("Kvel", "'%1' is not a number").arg(t.text));
            o.value = real;
            return o;
        }
        case Tok::Word:
            // True, False and Null are tested before the resolver, so an unbracketed word of that
            // spelling is always the constant.
            if (isKeyword(t, "true") || isKeyword(t, "false")) {
                o.value = isKeyword(t, "true");
                return o;
            }
            if (isKeyword(t, "null"))
                return o;
            [[fallthrough]];
        case Tok::Name: {
            const auto field = m_resolve(t.text);
            if (!field)
                fail(QCoreApplication::translate("Kvel", "no field '%1'").arg(t.text));
            o.isField = true;
            o.field = *field;
            return o;
        }
        case Tok::End:
            fail(QCoreApplication::translate("Kvel", "incomplete expression"));
        default:
            fail(QCoreApplication::translate("Kvel", "unexpected '%1'").arg(t.text));
        }
    }

    // The SQL of one side; a constant is bound, converted to the type of the field on the other side.
    QString side(const Operand& o, const Operand& other)
    {
        if (o.isField)
            return o.field.column;
        QVariant v = o.value;
        // With constants on both sides there is no field type to convert to, and each is bound as
        // it was read.
        if (other.isField) {
            try {
                // The converter's own error type is turned into the filter error here, keeping its
                // message, so callers see one kind of exception for a bad constant.
                v = m_convert(other.field.def, v);
            } catch (const EConvertError& e) {
                fail(e.message());
            }
        }
        m_values.append(v);
        return QStringLiteral("?");
    }

    QString comparison()
    {
        const Operand left = operand();
        // A Boolean field alone is true when set.
        if (left.isField && left.field.def.type == FieldType::Boolean
            && (peek().kind == Tok::End || peek().kind == Tok::RParen || isKeyword(peek(), "and")
                || isKeyword(peek(), "or"))) {
            Operand yes;
            yes.value = true;
            return left.field.column + QStringLiteral(" = ") + side(yes, left);
        }
        if (isKeyword(peek(), "is")) {
            take();
            bool negate = false;
            if (isKeyword(peek(), "not")) {
                take();
                negate = true;
            }
            if (!isKeyword(take(), "null"))
                fail(QCoreApplication::translate("Kvel", "Is without Null"));
            return isNull(left, negate);
        }
        bool notLike = false;
        // Looking one token further is within the list, because a Word is always followed by at
        // least the End token.
        if (isKeyword(peek(), "not") && isKeyword(m_tokens[m_pos + 1], "like")) {
            take();
            notLike = true;
        }
        if (isKeyword(peek(), "like")) {
            take();
            const Operand pattern = operand();
            if (!pattern.isField && !pattern.value.isValid())
                fail(QCoreApplication::translate("Kvel", "Like needs a pattern"));
            // Patterns are matched as texts, whatever the field's type.
            QString sql = left.isField ? left.field.likeColumn : bindRaw(left.value.toString());
            sql += notLike ? QStringLiteral(" NOT ") : QStringLiteral(" ");
            sql += m_like.keyword + u' ';
            sql += pattern.isField ? pattern.field.likeColumn : bindRaw(pattern.value.toString());
            return sql + m_like.escapeClause;
        }
        if (peek().kind != Tok::Op)
            fail(peek().kind == Tok::End ? QCoreApplication::translate("Kvel", "a comparison is missing")
                                         : QCoreApplication::translate("Kvel", "unexpected '%1'").arg(peek().text));
        const QString op = take().text;
        const Operand right = operand();
        const bool leftNull = !left.isField && !left.value.isValid();
        const bool rightNull = !right.isField && !right.value.isValid();
        // Null is settled before side() is called, because "= NULL" in SQL is never true. "Null <>
        // Qty" becomes Qty IS NOT NULL, whichever side the null is on.
        if (leftNull || rightNull) {
            if (op != u"=" && op != u"<>")
                return QStringLiteral("(1=0)");  // an order against null holds for no record
            if (leftNull && rightNull)
                return op == u"=" ? QStringLiteral("(1=1)") : QStringLiteral("(1=0)");
            return isNull(leftNull ? right : left, op == u"<>");
        }
        // Two separate statements fix the order: the left value must enter m_values before the
        // right one, which a single expression would not guarantee.
        const QString l = side(left, right);
        const QString r = side(right, left);
        return l + u' ' + op + u' ' + r;
    }

    QString isNull(const Operand& o, bool negate)
    {
        const QString what = o.isField ? o.field.column : bindRaw(o.value);
        return what + (negate ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }

    // Binds without the converter, for Like texts and Is Null tests, where the type of a field
    // does not matter.
    QString bindRaw(const QVariant& v)
    {
        m_values.append(v);
        return QStringLiteral("?");
    }

    QList<Token> m_tokens;
    int m_pos = 0;
    const FilterFieldResolver& m_resolve;
    const FilterValueConverter& m_convert;
    const FilterLikeSyntax& m_like;
    // One entry for each "?" written, in the same order; a piece of SQL that is dropped or moved
    // after binding would shift the later values.
    QVariantList m_values;
};

}  // namespace

FilterSql FilterToSql(const QString& expression, const FilterFieldResolver& resolveField,
                      const FilterValueConverter& toStorage, const FilterLikeSyntax& like)
{
    return Parser(expression, resolveField, toStorage, like).parse();
}
