// The item columns shared by the order and the receiving grids.
#include "PurchaseGridColumns.h"

#include "FormUtils.h"
#include "GridCellEditors.h"
#include "GridModel.h"
#include "ItemTables.h"
#include "KvelText.h"
#include "PostingSupport.h"
#include "RecordRules.h"
#include "SettingsFile.h"
#include "TAddItemForm.h"
#include "TData.h"
#include "TdcxGrid.h"
#include "Table.h"
#include "SettingsTables.h"
#include "WindowMessages.h"

#include <memory>

using Kvel::tr;

// The column shows the line's ItemCode but its lookup is tied to the line's Code. ItemCode is
// filled from the item list, so a code the list does not hold leaves the cell blank while Code
// keeps what was stored.
GridColumn ItemCodeColumn(const ItemCodeLookup& lookup, Table& defaults)
{
    // The hooks are copied out because the lambdas below run long after the lookup parameter, a
    // reference, may be gone.
    const auto addNewItem = lookup.addNewItem;
    const auto addUnknownCode = lookup.addUnknownCode;
    // Text and key are the same field, so what the user types is itself the key searched for.
    // Copies of the column share this one lookup.
    auto list = std::make_shared<GridLookup>(GridLookup {
        .list = lookup.itemList,
        .textField = QString::fromLatin1(KvelItm::Code),
        .keyField = QString::fromLatin1(KvelItm::Code),
        .lineField = QStringLiteral("Code"),
        .columns = {GridColumn {.field = KvelItm::Code, .caption = tr("Item Code"), .width = 120},
                    GridColumn {.field = KvelItm::Description1, .caption = tr("Description"), .width = 240},
                    GridColumn {.field = KvelItm::QtyOnHand, .caption = tr("On Hand"), .type = FieldType::Double, .width = 70},
                    GridColumn {.field = lookup.priceField, .caption = lookup.priceCaption, .type = FieldType::Currency, .width = 90}},
        .dropDownWidth = int(ScaleToScreen(lookup.dropDownWidth)),
        .textButton = tr("Add"),
        .onTextButton = [addNewItem](GridLookupEdit& box) {
            if (!addNewItem)
                return;
            if (const std::optional<QString> code = addNewItem(box.text())) {
                // The box gets the code before the refresh goes out, so it already holds the new
                // item's code when the lists are read again.
                box.setText(*code);
                BroadcastRefresh();
            }
        },
        .onUnknownText = [addUnknownCode](const QString& text, GridLookupEdit&) -> QVariant {
            const QString code = addUnknownCode ? addUnknownCode(text) : QString();
            // An empty answer, from a declined question or an unset hook, becomes an invalid
            // QVariant, which keeps "no code" apart from a code that is an empty string.
            return code.isEmpty() ? QVariant() : QVariant(code);
        },
    });
    // Captured as a pointer and read at each display, so the defaults table must outlive the
    // column.
    Table* defaultsRecord = &defaults;
    return GridColumn {.field = QStringLiteral("ItemCode"), .caption = tr("Item Code"), .width = 130, .editable = true,
                       .upperCase = true, .maxLength = 15, .lookup = list,
                       .display = [defaultsRecord](const QVariant& v) {
                           // A blank code stays blank instead of going through the formatter.
                           return v.toString().isEmpty() ? QString()
                                                         : FormatItemCode(v.toString().trimmed(), *defaultsRecord);
                       }};
}

GridColumn ItemPictureColumn(const Table& lines)
{
    const Table* source = &lines;
    return GridColumn {.field = QStringLiteral("Picture"), .caption = tr("Picture"), .width = 45, .editable = true,
                       .pictureFile = [source](qint64 row) {
                           // Values come back in the order the fields are asked for: 0 is the
                           // code, 1 the picture. A row that yields no record has no picture.
                           const QList<QVariantList> rows
                               = source->readRows(row, 1, {QStringLiteral("Code"), QStringLiteral("Picture")});
                           return rows.isEmpty() ? QString()
                                                 : ItemPictureFileFor(rows.first().at(0).toString(),
                                                                      rows.first().at(1).toString());
                       }};
}

// Tells whether a row's item is found by its ItemCode, not its Code: a line with Code "AB1" that
// the list lacks has a blank ItemCode and answers false, as does a row that no longer exists. The
// lines table must outlive the returned function.
std::function<bool(qint64 row)> LineItemFound(const Table& lines)
{
    const Table* source = &lines;
    return [source](qint64 row) {
        const QList<QVariantList> rows = source->readRows(row, 1, {QStringLiteral("ItemCode")});
        return !rows.isEmpty() && !rows.first().first().toString().trimmed().isEmpty();
    };
}

namespace {

// Built anew for each quick entry, so the user and the right to add items are those of that
// moment.
QuickEntryContext quickContext(TData& data)
{
    return QuickEntryContext {.userName = PostingSupport::activeUserName(data),
                              .itmAdd = PostingSupport::userMay(data, KvelUsr::ItmAdd)};
}

}  // namespace

// The grid comes as a function, called only when the entry opens, so the hook can be made before
// the grid exists. Both data and parent must outlive the hook.
QuickEntryHook QuickEntryUnderCell(TData& data, QWidget* parent, std::function<TdcxGrid*()> grid)
{
    return [&data, parent, grid = std::move(grid)](const QString& code) -> std::optional<QString> {
        TAddItemForm form(data, quickContext(data), parent);
        QString typed = code;
        TdcxGrid* cells = grid();
        // visualRect answers in viewport coordinates, so the viewport does the mapping, not the
        // grid, whose headers would shift the result. A cell at (130, 44) in a viewport with its
        // corner at (500, 300) on screen gives (630, 344).
        const QRect cell = cells->visualRect(cells->currentIndex());
        const QPoint at = cells->viewport()->mapToGlobal(cell.topLeft());
        // typed goes in as the code to start from and comes back as the code entered; an empty one
        // counts as a cancel.
        if (!form.ShowAt(typed, at.x(), cell.height(), at.y()) || typed.isEmpty())
            return std::nullopt;
        return typed;
    };
}

// For a code read from a file no cell is being edited, so this hook needs no grid and gives the
// form no position.
QuickEntryHook QuickEntryForFileCode(TData& data, QWidget* parent)
{
    return [&data, parent](const QString& code) -> std::optional<QString> {
        TAddItemForm form(data, quickContext(data), parent);
        QString typed = code;
        form.ShowForCode(typed);
        return typed;
    };
}
