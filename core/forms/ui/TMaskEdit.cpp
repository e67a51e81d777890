// The masked one-line editor.
#include "TMaskEdit.h"

#include <QFocusEvent>
#include <QSignalBlocker>
#include <optional>

// Translates the parsed mask place by place. With upperCase, two required letters, a literal dash
// and a required digit, with "_" as blank, give ">AA\-9;_". An empty mask gives an empty string,
// which makes Qt's editor a plain one.
QString QtInputMaskFor(const QString& mask, bool upperCase)
{
    const EditMask parsed(mask);
    if (parsed.isEmpty())
        return {};
    QString qt;
    using Kind = EditMask::PlaceKind;
    // Qt's case marks hold until the next one, so a mark is written only when the case changes.
    // Starting with no case makes the first place write its mark, even "!".
    std::optional<EditMask::Case> currentCase;
    if (upperCase) {
        qt += u'>';
        currentCase = EditMask::Case::Upper;
    }
    for (const EditMask::Position& p : parsed.positions()) {
        if (p.kind == Kind::Literal) {
            // Escaped because a literal such as A or 9 would otherwise be read as a place to type
            // in.
            qt += u'\\';
            qt += p.literal;
            continue;
        }
        // Capitals apply only where the mask leaves the case open; a place that asks for small
        // letters keeps them.
        const EditMask::Case wanted = upperCase && p.letterCase == EditMask::Case::Keep ? EditMask::Case::Upper : p.letterCase;
        if (currentCase != wanted) {
            qt += wanted == EditMask::Case::Upper ? u'>' : wanted == EditMask::Case::Lower ? u'<' : u'!';
            currentCase = wanted;
        }
        switch (p.kind) {
        case Kind::Digit: qt += p.required ? u'9' : u'0'; break;
        case Kind::DigitOrSign: qt += u'#'; break;
        case Kind::Letter: qt += p.required ? u'A' : u'a'; break;
        case Kind::LetterOrDigit: qt += p.required ? u'N' : u'n'; break;
        case Kind::AnyChar: qt += p.required ? u'X' : u'x'; break;
        case Kind::Literal: break;
        }
    }
    return qt + u';' + parsed.blank();
}

TMaskEdit::TMaskEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &TMaskEdit::userEdited);
}

TMaskEdit::~TMaskEdit() = default;

// The value is read while the old mask still applies, since the shown text can only be taken apart
// by the mask that formatted it. m_mask and m_parsed must change together before the text is set
// again.
void TMaskEdit::setEditMask(const QString& mask)
{
    const QString v = value();
    m_mask = mask;
    m_parsed = EditMask(mask);
    applyMask();
    setValue(v);
}

void TMaskEdit::setUpperCase(bool on)
{
    const QString v = value();
    m_upperCase = on;
    applyMask();
    setValue(on ? v.toUpper() : v);
}

void TMaskEdit::setMaxValueLength(int length)
{
    if (m_parsed.isEmpty())
        setMaxLength(length);
}

void TMaskEdit::applyMask()
{
    // Changing the input mask can change the text, which must not be announced as an edit.
    const QSignalBlocker quiet(this);
    setInputMask(QtInputMaskFor(m_mask, m_upperCase));
}

QString TMaskEdit::value() const
{
    if (m_parsed.isEmpty())
        return text();
    // displayText() keeps the blanks, so each character stays at its mask position; text() would
    // leave them out.
    return m_parsed.toValue(displayText());
}

void TMaskEdit::setValue(const QString& value)
{
    const QSignalBlocker quiet(this);
    const QString v = m_upperCase ? value.toUpper() : value;
    setText(m_parsed.isEmpty() ? v : m_parsed.format(v));
    // The value's start in sight: a box narrower than its mask's places would otherwise show the
    // blanks after the value and only its last characters.
    if (!hasFocus())
        setCursorPosition(0);
}

void TMaskEdit::focusInEvent(QFocusEvent* event)
{
    // The base class goes first, as its own handling may select text or move the cursor. After a
    // mouse click the cursor stays where the user put it.
    QLineEdit::focusInEvent(event);
    // A masked box is full of blanks: typing goes on after the value, not past the last place.
    if (m_parsed.isEmpty() || event->reason() == Qt::MouseFocusReason)
        return;
    int end = 0;
    if (!value().isEmpty()) {
        const QString shown = m_parsed.format(value());
        end = int(shown.size());
        while (end > 0 && shown.at(end - 1).isSpace())
            --end;
    }
    setCursorPosition(end);
}

void TMaskEdit::userEdited(const QString& text)
{
    if (m_parsed.isEmpty() && m_upperCase && text != text.toUpper()) {
        const int cursor = cursorPosition();
        // setText() moves the cursor to the end, hence its restoring. The blocker must be gone
        // before valueChanged is emitted below, or that signal would be swallowed too.
        const QSignalBlocker quiet(this);
        setText(text.toUpper());
        setCursorPosition(cursor);
    }
    Q_EMIT valueChanged(value());
}
