// The limits dialogs' shared pieces.
#include "LimitsDialogParts.h"

#include "DateText.h"
#include "Dialogs.h"
#include "ReportLimits.h"
#include "ProgramSettings.h"
#include "ReportRange.h"
#include "Translation.h"
#include "dUtils06.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QToolButton>

// Supplies the pieces the limits dialogs are built from: language and colour set-up, buttons, key
// boxes, a range check and a date box. The set-up has to run before a dialog makes its controls,
// because captions are translated as they are made. The date box stores only its text and parses
// it again on each read.
void SetupDialogLanguageAndColours(QWidget* dialog)
{
    const QString language = LanguageForSetting(Settings().language);
    if (CurrentLanguage() != language)
        SetupTranslation(language, CatalogueFolder(ProgramFolder));
    if (!Settings().windowsColours)
        SetupScreenColors(dialog, Settings().formBackground, Settings().formText);
}

QPushButton* MakeDialogButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would then press
    // it.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

bool RangeBoxesFit(const Table& table, QLineEdit* start, QLineEdit* end)
{
    const QString problem = ReportRangeProblem(table, start->text(), end->text());
    if (problem.isEmpty())
        return true;
    // Asks again with End at its default: if no problem is left, Start fits and End is at fault.
    // Start "5" and End "x" on a number key select End.
    QLineEdit* box = ReportRangeProblem(table, start->text(), DefaultTextEnd()).isEmpty() ? end : start;
    ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), problem, QString());
    box->setFocus();
    box->selectAll();
    return false;
}

TMaskEdit* NewKeyRangeEdit(QWidget* parent)
{
    auto* edit = new TMaskEdit(parent);
    edit->setUpperCase(true);
    return edit;
}

TDateBox::TDateBox(QWidget* parent)
    : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &TDateBox::showCalendar);
}

QString TDateBox::text() const
{
    return m_edit->text();
}

void TDateBox::setDate(TDateTime date)
{
    // 0 stands for no date here and in date(), so an emptied box reads back as 0.
    m_edit->setText(date == 0 ? QString() : DateText::format(FormatSettings().shortDateFormat, date));
}

std::optional<TDateTime> TDateBox::date() const
{
    return ReadDateBox(m_edit->text());
}

void TDateBox::showCalendar()
{
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // Empty or unreadable text leaves the calendar on the day it selects by itself.
    const std::optional<TDateTime> current = date();
    if (current && *current != 0)
        calendar->setSelectedDate(DateTimeConv::toDate(*current));
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate picked) {
        setDate(DateTimeConv::fromDate(picked));
        // Closing deletes the calendar later, from the event loop, so it may be closed inside its
        // own signal.
        calendar->close();
        m_edit->setFocus();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}
