// A one-line editor for codes, telephone numbers and the like: it shows an edit mask's literals and
// blanks but its value is what the mask stores ("(514) 555-1234" is the value 5145551234), it can turn
// what is typed to capitals, and it tells only of changes the user makes.
#pragma once

#include "EditMask.h"

#include <QLineEdit>

class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);
    ~TMaskEdit() override;

    // A mask in the program's notation (EditMask.h); empty: a plain editor.
    void setEditMask(const QString& mask);
    const QString& editMask() const { return m_mask; }
    // Typed letters become capitals.
    void setUpperCase(bool on);
    bool upperCase() const { return m_upperCase; }
    // The longest value a plain editor takes (a masked one takes what its places hold).
    void setMaxValueLength(int length);

    QString value() const;
    // Shows a stored value; valueChanged is not emitted.
    void setValue(const QString& value);

Q_SIGNALS:
    // The user changed the value (typing, pasting, deleting).
    void valueChanged(const QString& value);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void applyMask();
    void userEdited(const QString& text);

    QString m_mask;
    EditMask m_parsed;
    bool m_upperCase = false;
};

// The line-editor mask of Qt that shows what mask shows: the same places, literals and blank.
QString QtInputMaskFor(const QString& mask, bool upperCase);
