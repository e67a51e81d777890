// Edit masks in the program's notation, as the telephone, postal and item-code boxes and the list
// reports use them: "!\(999\) 999-9999;0; " shows the ten stored digits 5145551234 as "(514) 555-1234".
//
// Mask notation (first part of the mask, up to the first unescaped ';'):
//   0 digit, required          9 digit, optional          # digit, '+' or '-', optional
//   L letter, required         l letter, optional
//   A letter or digit, req.    a letter or digit, optional
//   C any character, required  c any character, optional
//   >  upper case from here    <  lower case from here    <>  no case change from here
//   !  an optional place left empty is a leading blank (the value is right-aligned in its places);
//      without it, empty places trail (the value is left-aligned)
//   \x the character x as a literal; any other character (blank, '-', '(' ...) is a literal too
// Second part: "0" the literals are not part of the stored value, "1" they are (default "1").
// Third part: the character that shows an empty place (default '_').
//
// Mask rules:
//  (1) the stored value of a mask without literals is the characters of its places, empty places
//      being blanks, with the padding blanks (trailing, or leading under '!') dropped;
//  (2) FormatMaskText and MaskTextToValue are each other's inverse for every value that fits its
//      places and has no padding blanks of its own;
//  (3) a character that a place does not accept is shown as it is (a stored value is never lost).
#pragma once

#include <QChar>
#include <QList>
#include <QString>

// The parsed form of a mask: one entry per shown position.
class EditMask {
public:
    enum class PlaceKind { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, AnyChar };
    enum class Case { Keep, Upper, Lower };

    struct Position {
        PlaceKind kind = PlaceKind::Literal;
        QChar literal = {};      // for a literal
        bool required = false;   // for a place
        Case letterCase = Case::Keep;
    };

    EditMask() = default;
    explicit EditMask(const QString& mask);

    bool isEmpty() const { return m_positions.isEmpty(); }
    const QList<Position>& positions() const { return m_positions; }
    int placeCount() const;
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    bool rightAligned() const { return m_rightAligned; }

    // Whether ch may stand in the place; ch as the place's case turns it.
    static bool accepts(const Position& place, QChar ch);
    static QChar applyCase(const Position& place, QChar ch);

    // The shown text of a stored value (rule 2); an empty mask shows the value as it is.
    QString format(const QString& storedValue) const;
    // The stored value of a shown text, position by position; blanks in places are empty places.
    QString toValue(const QString& shownText) const;
    // Every required place of the shown text holds a character the place accepts.
    bool isComplete(const QString& shownText) const;

private:
    QList<Position> m_positions;
    bool m_saveLiterals = true;
    bool m_rightAligned = false;
    QChar m_blank = QLatin1Char('_');
};

QString FormatMaskText(const QString& mask, const QString& storedValue);
QString MaskTextToValue(const QString& mask, const QString& shownText);
bool MaskIsComplete(const QString& mask, const QString& shownText);
