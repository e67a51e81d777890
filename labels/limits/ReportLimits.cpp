// The limits dialogs' set-ups by kind, mode and variant, and the range ends they start from.
#include "ReportLimits.h"

#include <QCoreApplication>

// Turns the numbers that describe a limits dialog (modal result, kind, mode, variant) into answers
// and filled set-ups, keeping no state between calls. The builders of the default ends are shared:
// the set-ups start from them and IsDefaultRangeEnd compares with them, so changing a length here
// changes both sides together. ItemSortOrders needs a set-up from ItemPrintDialogSetupFor first,
// since its storeSortOrder flag decides what is filtered out.
QChar ChoiceForModalResult(int modalResult)
{
    switch (modalResult) {
    case ModalResultOk:
        return ChoiceOk;
    case ModalResultView:
        return ChoiceView;
    case ModalResultPrint:
        return ChoicePrint;
    default:
        return {};
    }
}

QString DefaultTextEnd()
{
    return QString(15, QLatin1Char('Z'));
}

QString DefaultSupplierEnd()
{
    return QString(12, QLatin1Char('Z'));
}

QString DefaultNumberEnd()
{
    return QStringLiteral("99999999");
}

QString StoreRangeEnd()
{
    return QStringLiteral("99");
}

// The match is exact and case-sensitive: 14 'Z', lower-case letters or an empty end count as typed
// by the user, and so does the "99" of StoreRangeEnd.
bool IsDefaultRangeEnd(const QString& end)
{
    return end == DefaultTextEnd() || end == DefaultSupplierEnd() || end == DefaultNumberEnd();
}

namespace {

// Group captions by the last digit of the kind (k, k + 10, k + 20).
struct KindCaption {
    int kind;
    const char* caption;
};

constexpr KindCaption KindCaptions[] = {
    {.kind = 2, .caption = QT_TRANSLATE_NOOP("Kvel", "Client Limits:")},
    {.kind = 3, .caption = QT_TRANSLATE_NOOP("Kvel", "Supplier Limits:")},
    {.kind = 4, .caption = QT_TRANSLATE_NOOP("Kvel", "Item Limits:")},
    {.kind = 5, .caption = QT_TRANSLATE_NOOP("Kvel", "Category Limits:")},
    {.kind = 6, .caption = QT_TRANSLATE_NOOP("Kvel", "Description Limits:")},
    {.kind = 7, .caption = QT_TRANSLATE_NOOP("Kvel", "Repair Limits:")},
    {.kind = 8, .caption = QT_TRANSLATE_NOOP("Kvel", "Credit Note Limits:")},
};

// The caption the dialog is designed with, which kinds without one of their own keep.
constexpr const char* DesignedGroupCaption = QT_TRANSLATE_NOOP("Kvel", "Category Limits");

// Repairs and credit notes are numbered.
bool numberedKind(int kind)
{
    return kind == 7 || kind == 8 || kind == 17 || kind == 18 || kind == 27 || kind == 28;
}

}  // namespace

// Kind 8 gives View and Print, 18 gives OK alone and 28 Print alone; all three get "Credit Note
// Limits:" and the end "99999999".
PrintDialog10Setup PrintDialog10SetupFor(int kind)
{
    PrintDialog10Setup setup;
    setup.viewButton = kind < 11;
    setup.printButton = kind < 11 || (kind >= 21 && kind <= 30);
    setup.okButton = kind >= 11 && kind <= 19;
    setup.groupCaption = DesignedGroupCaption;
    // The table's kinds are all below 10, so at most one row can match: 14 finds row 4. Kinds
    // without a row, such as 1 or 9, keep the caption set above.
    for (const KindCaption& c : KindCaptions)
        if (kind == c.kind || kind == c.kind + 10 || kind == c.kind + 20)
            setup.groupCaption = c.caption;
    setup.end = numberedKind(kind) ? DefaultNumberEnd() : DefaultTextEnd();
    return setup;
}

ItemPrintDialogSetup ItemPrintDialogSetupFor(int mode, int variant)
{
    ItemPrintDialogSetup setup;
    const bool labels = mode == 9;
    setup.viewButton = !labels;
    setup.printButton = !labels;
    setup.okButton = labels;
    setup.printBarcodesBox = mode == 2;
    // Modes not named here leave the caption null, which hides the fourth box.
    if (mode == 2 || mode == 3)
        setup.detailedCaption = QT_TRANSLATE_NOOP("Kvel", "Add. Descriptions");
    else if (mode == 5)
        setup.detailedCaption = QT_TRANSLATE_NOOP("Kvel", "Different Qty. Only");
    setup.storeGroup = variant == 3;
    setup.storeSortOrder = variant == 3;
    // The store group needs 45 more, so variant 3 is 325 high and the others 280.
    setup.heightAt96Dpi = setup.storeGroup ? 280 + 45 : 280;
    return setup;
}

QStringList ItemSortOrders(const QStringList& indexNames, const ItemPrintDialogSetup& setup)
{
    QStringList orders;
    // The table's index order is kept; only the store order is dropped, in whatever letter case it
    // is spelled, when the set-up does not offer it.
    for (const QString& name : indexNames)
        if (setup.storeSortOrder || name.compare(QLatin1String(ItemStoreSortOrder), Qt::CaseInsensitive) != 0)
            orders << name;
    return orders;
}

QString ItemRangeEndFor(const QString& indexName)
{
    // Letter case is ignored as in ItemSortOrders, so a store order offered there also gets its
    // "99" here.
    return indexName.compare(QLatin1String(ItemStoreSortOrder), Qt::CaseInsensitive) == 0 ? StoreRangeEnd()
                                                                                          : DefaultTextEnd();
}

QString SupplierDialogEnd(const QString& end)
{
    // Only an empty end is replaced; one kept from an earlier run comes back as it was.
    return end.isEmpty() ? DefaultSupplierEnd() : end;
}

int PrintDialog00HeightAt96Dpi(const QString& title)
{
    return title.isEmpty() ? 90 : 120;
}
