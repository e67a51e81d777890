// What the customer pole display shows while a sale is entered: the line being typed, or the amounts
// paid and the change, or the idle messages.
#pragma once

#include "Currency.h"

#include <QString>
#include <QVariant>

class PoleDisplay;
struct RawPrintSettings;

// The sale screen's state the pole follows.
struct PoleLineState {
    bool suppressRecalc = false;  // the screen is loading or recomputing: the pole is left alone
    bool gridFocused = false;     // the lines grid has the focus
    QString description;          // the current line's
    QString quantityText;         // the current line's quantity as the grid holds it
    Currency price;               // the current line's unit price
    Currency amount1, amount2, amount3;  // the payment lines
    QString changeDueText;        // the change as the screen shows it
};

// The whole number a line's quantity shows: 0 when it is no number or has a fraction, as the retail
// sum counts it.
qint64 PoleQuantity(const QString& quantityText);

// Nothing unless [Client Display] "Enabled" is set and the screen does not suppress recalculation.
// With the grid focused and a quantity that is not 0: the description, and "quantity @ price" right-
// aligned in "DisplayColumn" characters. Otherwise, with an amount tendered: "TOTAL" and the sum,
// "MONNAIE" and the change. Otherwise the idle messages.
void ShowPoleDisplayLine(PoleDisplay& pole, const RawPrintSettings& settings, const PoleLineState& state);
