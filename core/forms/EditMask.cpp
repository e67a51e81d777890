// Edit masks: parsing the notation, and the shown text and stored value of a masked box.
#include "EditMask.h"

namespace {

QChar charAt(const QString& text, int i, QChar missing)
{
    return i < text.size() ? text.at(i) : missing;
}

} // namespace

// Parses the first part in one pass, then the optional parts after the first unescaped ';'. With
// "!\(999\) 999-9999;0; " the '!' only sets the alignment, and the rest makes 14 positions, 10 of
// them places; then "0" turns the literals off and the blank character becomes a space.
EditMask::EditMask(const QString& mask)
{
    Case letterCase = Case::Keep;
    int i = 0;
    for (; i < mask.size(); ++i) {
        const QChar ch = mask.at(i);
        // An escaped ';' does not end the part, because the '\\' case below has already stepped
        // over it: "\;" yields a literal semicolon.
        if (ch == u';')
            break;
        Position p;
        p.letterCase = letterCase;
        switch (ch.unicode()) {
        case '\\':
            // A backslash at the very end of the mask has nothing to escape and adds no position.
            if (i + 1 < mask.size()) {
                p.literal = mask.at(++i);
                m_positions << p;
            }
            continue;
        case '>':
            if (i + 1 < mask.size() && mask.at(i + 1) == u'<') {
                ++i;
                letterCase = Case::Keep;
            } else {
                letterCase = Case::Upper;
            }
            continue;
        case '<':
            letterCase = Case::Lower;
            continue;
        case '!':
            // Applies to the whole mask wherever it stands, and takes up no position.
            m_rightAligned = true;
            continue;
        case '0': p.kind = PlaceKind::Digit; p.required = true; break;
        case '9': p.kind = PlaceKind::Digit; break;
        case '#': p.kind = PlaceKind::DigitOrSign; break;
        case 'L': p.kind = PlaceKind::Letter; p.required = true; break;
        case 'l': p.kind = PlaceKind::Letter; break;
        case 'A': p.kind = PlaceKind::LetterOrDigit; p.required = true; break;
        case 'a': p.kind = PlaceKind::LetterOrDigit; break;
        case 'C': p.kind = PlaceKind::AnyChar; p.required = true; break;
        case 'c': p.kind = PlaceKind::AnyChar; break;
        default: p.literal = ch; break;
        }
        m_positions << p;
    }
    // ";0" or ";1", then ";" and the blank character.
    const QStringList rest = mask.mid(i + 1).split(u';');
    // A mask without ';' leaves i at its size and keeps the defaults. An empty second or third
    // part keeps its default too, and any second part that does not begin with '0' keeps the
    // literals in the value.
    if (i < mask.size()) {
        if (!rest.value(0).isEmpty())
            m_saveLiterals = rest.value(0).at(0) != u'0';
        if (rest.size() > 1 && !rest.at(1).isEmpty())
            m_blank = rest.at(1).at(0);
    }
}

int EditMask::placeCount() const
{
    int n = 0;
    for (const Position& p : m_positions)
        n += p.kind != PlaceKind::Literal;
    return n;
}

// The digit and letter tests are Unicode ones, so accented letters pass as letters. AnyChar takes
// a blank as well, which is why isComplete tests for blanks itself.
bool EditMask::accepts(const Position& place, QChar ch)
{
    switch (place.kind) {
    case PlaceKind::Literal: return ch == place.literal;
    case PlaceKind::Digit: return ch.isDigit();
    case PlaceKind::DigitOrSign: return ch.isDigit() || ch == u'+' || ch == u'-';
    case PlaceKind::Letter: return ch.isLetter();
    case PlaceKind::LetterOrDigit: return ch.isLetterOrNumber();
    case PlaceKind::AnyChar: return !ch.isNull();
    }
    return false;
}

QChar EditMask::applyCase(const Position& place, QChar ch)
{
    switch (place.letterCase) {
    case Case::Upper: return ch.toUpper();
    case Case::Lower: return ch.toLower();
    case Case::Keep: break;
    }
    return ch;
}

// With literals in the value, value and mask run index by index: "00-00" shows "12" as "12-__",
// the dash coming from the mask. Without them, a separate index advances only on places. Case is
// applied here and not in toValue, so a lower-case value under '>' comes back in upper case.
QString EditMask::format(const QString& storedValue) const
{
    if (m_positions.isEmpty())
        return storedValue;
    QString shown;
    shown.reserve(m_positions.size());
    if (m_saveLiterals) {
        for (int i = 0; i < m_positions.size(); ++i) {
            const Position& p = m_positions[i];
            const QChar ch = charAt(storedValue, i, u' ');
            if (p.kind == PlaceKind::Literal)
                shown += p.literal;
            else
                shown += ch == u' ' ? m_blank : applyCase(p, ch);
        }
        return shown + storedValue.mid(m_positions.size());
    }
    // Padding to the number of places keeps chars.at(next++) in range. Under '!' the blanks go in
    // front: 5551234 in the ten-place telephone mask becomes "(   ) 555-1234".
    const int places = placeCount();
    QString chars = storedValue;
    if (chars.size() < places)
        chars = m_rightAligned ? chars.rightJustified(places, u' ') : chars.leftJustified(places, u' ');
    int next = 0;
    for (const Position& p : m_positions) {
        if (p.kind == PlaceKind::Literal) {
            shown += p.literal;
            continue;
        }
        const QChar ch = chars.at(next++);
        shown += ch == u' ' ? m_blank : applyCase(p, ch);
    }
    return shown + chars.mid(next);  // what does not fit stays visible
}

// Reads by position, so the literals must still stand where format put them. Characters beyond the
// mask are appended, which brings back the tail that format left visible.
QString EditMask::toValue(const QString& shownText) const
{
    if (m_positions.isEmpty())
        return shownText;
    QString value;
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position& p = m_positions[i];
        if (p.kind == PlaceKind::Literal) {
            if (m_saveLiterals)
                value += p.literal;
            continue;
        }
        const QChar ch = charAt(shownText, i, m_blank);
        value += ch == m_blank ? QChar(u' ') : ch;
    }
    value += shownText.mid(m_positions.size());
    // Trailing blanks go under either alignment, leading ones only under '!', so "(   ) 555-1234"
    // gives 5551234 again. Blanks between filled places stay, since dropping them would shift the
    // later characters.
    int end = value.size();
    while (end > 0 && value.at(end - 1) == u' ')
        --end;
    int start = 0;
    if (m_rightAligned)
        while (start < end && value.at(start) == u' ')
            ++start;
    return value.mid(start, end - start);
}

// Optional places are not checked, whatever they hold. A text that ends early counts as blank
// there: "12-3" fails "00-00" at its last digit. A mask without required places is complete with
// any text.
bool EditMask::isComplete(const QString& shownText) const
{
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position& p = m_positions[i];
        if (p.kind == PlaceKind::Literal || !p.required)
            continue;
        const QChar ch = charAt(shownText, i, m_blank);
        if (ch == m_blank || ch == u' ' || !accepts(p, ch))
            return false;
    }
    return true;
}

// This and the two functions below parse the mask anew on each call; for many values with one
// mask, keep an EditMask instead.
QString FormatMaskText(const QString& mask, const QString& storedValue)
{
    return EditMask(mask).format(storedValue);
}

QString MaskTextToValue(const QString& mask, const QString& shownText)
{
    return EditMask(mask).toValue(shownText);
}

bool MaskIsComplete(const QString& mask, const QString& shownText)
{
    return EditMask(mask).isComplete(shownText);
}
