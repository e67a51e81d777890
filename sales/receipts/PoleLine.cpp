// The pole display's two lines during a sale.
#include "PoleLine.h"

#include "PoleDisplay.h"
#include "RawPrintSettings.h"
#include "SaleReceipt.h"
#include "dUtils06.h"

#include <cmath>

qint64 PoleQuantity(const QString& quantityText)
{
    bool ok = false;
    const QString text = QString(quantityText).replace(FormatSettings().decimalSeparator, QLatin1Char('.')).trimmed();
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 9.0e15)
        return 0;
    return qint64(value);
}

void ShowPoleDisplayLine(PoleDisplay& pole, const RawPrintSettings& settings, const PoleLineState& state)
{
    if (!settings.poleEnabled || state.suppressRecalc)
        return;
    const int columns = settings.displayColumn;
    const qint64 quantity = PoleQuantity(state.quantityText);
    if (state.gridFocused && quantity != 0) {
        const QString line2 = ReceiptFormat::number(double(quantity)) + QStringLiteral(" @ ")
            + ReceiptFormat::number(state.price.toDouble());
        pole.ShowPoleLines(state.description, PadLeft(line2, columns, QLatin1Char(' ')));
        return;
    }
    // Payments that cancel out, such as 20.00 and -20.00, count as nothing tendered and lead to
    // the idle messages.
    const Currency tendered = state.amount1 + state.amount2 + state.amount3;
    if (tendered != Currency()) {
        // 5 and 7 are the lengths of the two captions, so each line fills the display: with 20
        // columns the amounts get 15 and 13.
        pole.ShowPoleLines(
            QStringLiteral("TOTAL") + PadLeft(ReceiptFormat::groupedMoney(tendered), columns - 5, QLatin1Char(' ')),
            QStringLiteral("MONNAIE") + PadLeft(state.changeDueText, columns - 7, QLatin1Char(' ')));
        return;
    }
    pole.ShowPoleIdleMessages();
}
