// The label set-up window's choices.
#include "LabelSetup.h"

#include <QCoreApplication>

// Keeps the set-up choices as plain members: begin() resets them and accept() looks up the typed
// text. A match moves the index that stock() reads; a text that matches nothing leaves it as it
// was.
QStringList LabelSetup::stockNames()
{
    QStringList names;
    names.reserve(LabelStockCount);
    for (const LabelStock& stock : LabelStocks())
        names << stock.displayName();
    return names;
}

void LabelSetup::begin()
{
    rows = LabelRowsChoice::TwoRows;
    include = LabelIncludeChoice::Nothing;
    m_stockIndex = 0;
    stockText = LabelStockAt(0)->displayName();
}

bool LabelSetup::accept(QString* refusal)
{
    const int index = FindLabelStock(stockText);
    if (index < 0) {
        // refusal may be null; the return value alone then tells.
        if (refusal) {
            *refusal = QCoreApplication::translate("Kvel", "Label type \"%1\" is not in the list.").arg(stockText);
        }
        return false;
    }
    m_stockIndex = index;
    return true;
}
