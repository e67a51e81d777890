// Pieces the four limits dialogs share: the set-up every one runs when it is created (language and
// colours), boxes that type capitals, and a date box with a calendar. Enter moves to the next control
// through the window kit's InstallEnterAsTab.
#pragma once

#include "DateTime.h"
#include "EnterAsTab.h"
#include "TMaskEdit.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

class QToolButton;
class Table;

// Selects the language of the "Language" setting and, unless "Windows Colours" is on, applies the
// form and text colours.
void SetupDialogLanguageAndColours(QWidget* dialog);

// A push button that Enter does not press.
QPushButton* MakeDialogButton(const QString& caption, QWidget* parent);

// Checks the range boxes against the first key of table's index in force (ReportRange.h); shows the
// message of a box that does not fit, puts the focus on it and answers false.
bool RangeBoxesFit(const Table& table, QLineEdit* start, QLineEdit* end);

// A key-range box: whatever is typed is shown and kept in capitals.
TMaskEdit* NewKeyRangeEdit(QWidget* parent);

// A date typed in the program's short date format, with a calendar to pick it from; it may be empty.
class TDateBox : public QWidget {
    Q_OBJECT
public:
    explicit TDateBox(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* dropDownButton() const { return m_button; }
    QString text() const;
    void setDate(TDateTime date);  // 0 empties the box
    // The date typed: 0 when empty, nothing when the text is no date.
    std::optional<TDateTime> date() const;
    void showCalendar();

private:
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
};
