// The entry dialogs' shared screen parts.
#include "EntryWidgets.h"

#include "EnterAsTab.h"
#include "ProgramSettings.h"
#include "dUtils06.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <cmath>

// With keyboard tracking on, the value changes at each keystroke, so totals can follow the typing.
// Text left unfinished goes back to the previous value.
EntryNumberBox::EntryNumberBox(Kind kind, QWidget* parent)
    : QDoubleSpinBox(parent)
    , m_kind(kind)
{
    setDecimals(4);
    setRange(-1e12, 1e12);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

Currency EntryNumberBox::money() const
{
    return Currency::fromDouble(value());
}

void EntryNumberBox::setMoney(Currency value)
{
    setValue(value.toDouble());
}

QString EntryNumberBox::textFromValue(double value) const
{
    if (m_kind == Kind::Money) {
        const Currency amount = Currency::fromDouble(value);
        // The raw amount counts ten-thousandths, so a remainder by 100 means digits past the
        // second decimal: 12.50 is 125000 and shows two decimals, 1.2345 is 12345 and shows four.
        return EntryMoneyText(amount, amount.raw() % 100 == 0 ? 2 : 4);
    }
    if (value == std::nearbyint(value))
        return EntryQuantityText(value);
    return QString::number(value, 'f', 4);
}

double EntryNumberBox::valueFromText(const QString& text) const
{
    QString plain = text;
    // Thousand separators go before the decimal one becomes a point. With "." for thousands and
    // "," for decimals, "1.234,50" gives 1234.50; in the other order the decimal point would be
    // removed too.
    plain.remove(FormatSettings().currencyString).remove(FormatSettings().thousandSeparator).remove(QLatin1Char(' '));
    plain.replace(FormatSettings().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? v : 0;
}

// Strips the text just as valueFromText does, so the two must be changed together. An empty text,
// a lone sign or a lone point is Intermediate, so that the user can go on typing.
QValidator::State EntryNumberBox::validate(QString& text, int&) const
{
    QString plain = text;
    plain.remove(FormatSettings().currencyString).remove(FormatSettings().thousandSeparator).remove(QLatin1Char(' '));
    plain.replace(FormatSettings().decimalSeparator, QLatin1Char('.'));
    if (plain.isEmpty() || plain == QLatin1String("-") || plain == QLatin1String("."))
        return QValidator::Intermediate;
    bool ok = false;
    plain.toDouble(&ok);
    if (!ok)
        return QValidator::Invalid;
    // Applies only to a quantity box whose decimals were set to 0 after construction, as the
    // constructor sets 4.
    if (m_kind == Kind::Quantity && decimals() == 0 && plain.contains(QLatin1Char('.')))
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

void ApplyEntryLook(QDialog* dialog, const ProgramSettings* settings)
{
    // Setting the flags replaces the earlier ones and hides a window already shown, so this
    // belongs before the dialog is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setModal(true);
    if (settings && !settings->windowsColours)
        SetupScreenColors(dialog, settings->formBackground, settings->formText);
    InstallEnterAsTab(dialog);
}

// Gives a function that shows the box and returns another that takes it down. The owner is kept as
// a plain pointer and must outlive the notice; the returned function deletes the box, so it must
// run exactly once.
PostingNotice EntryPostingNotice(QWidget* owner)
{
    return [owner](const QString& text) -> std::function<void()> {
        QWidget* main = owner ? owner->window() : QApplication::activeWindow();
        // Climbs from the dialog through its parents to the outermost window. Without one, the box
        // is placed by the primary screen's free area.
        while (main && main->parentWidget())
            main = main->parentWidget()->window();
        QRect area = main ? main->frameGeometry() : QRect();
        if (area.isEmpty() && QApplication::primaryScreen())
            area = QApplication::primaryScreen()->availableGeometry();
        QWidget* box = DisplayMessageForm(area, text);
        return [box] { delete box; };
    };
}
