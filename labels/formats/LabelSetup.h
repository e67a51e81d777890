// What the label set-up window does, without its widgets: it offers the catalogue's stocks, the number
// of text rows and whether a barcode or a picture goes on the label, and hands the choice to the
// format editor, which makes a format of it.
//
// Set-up rules:
//  (1) it opens on the first stock ("Bow Label"), two rows and nothing included;
//  (2) the stock box may be typed into: OK takes the stock the text names, without regard to case, and
//      refuses a text that names none with a message naming the text, the window staying open;
//  (3) Cancel makes nothing.
#pragma once

#include "LabelFormatRecord.h"
#include "LabelStockCatalogue.h"

#include <QString>
#include <QStringList>

class LabelSetup {
public:
    // The names of the stock box, in catalogue order.
    static QStringList stockNames();

    // Back to the opening state (rule 1).
    void begin();

    LabelRowsChoice rows = LabelRowsChoice::TwoRows;
    LabelIncludeChoice include = LabelIncludeChoice::Nothing;
    QString stockText;

    // The choice on OK: true with the stock chosen; false with the user's message (rule 2).
    bool accept(QString* refusal);
    // The stock chosen by the last accepted OK.
    const LabelStock& stock() const { return *LabelStockAt(m_stockIndex); }
    int stockIndex() const { return m_stockIndex; }

private:
    int m_stockIndex = 0;
};
