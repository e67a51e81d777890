// The printer chooser.
#include "TdPrinterSelect.h"

#include <QPainter>
#include <QPrinterInfo>
#include <QStyledItemDelegate>

namespace {

// Each entry on the highlight colour when selected, else on the list's colour, its name centred
// vertically.
class PrinterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints background and text itself without calling the base class, so an icon or focus frame
    // would not appear. The text keeps 2 pixels free on the left and the right.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
            index.data(Qt::DisplayRole).toString());
    }
};

} // namespace

TdPrinterSelect::TdPrinterSelect(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new PrinterItemDelegate(this));
    fillInstalled();
}

void TdPrinterSelect::fill(const QStringList& names, const QString& current)
{
    clear();
    addItems(names);
    // Set last, because adding to an empty combo box makes its first entry current. findText gives
    // -1 for a name not in the list, which leaves nothing chosen; an empty name goes straight to
    // -1.
    setCurrentIndex(current.isEmpty() ? -1 : findText(current));
}

void TdPrinterSelect::fillInstalled()
{
    fill(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
}
