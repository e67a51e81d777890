// Resolving the label queue, and queueing the item labels of the main menu.
#include "LabelQueue.h"

#include "Exceptions.h"
#include "ItemTables.h"
#include "ReportRange.h"
#include "Table.h"

#include <QCoreApplication>
#include <QSet>
#include <cmath>
#include <limits>

namespace {

// Fills the queue with item labels and turns queued codes into labels ready to paint, with the
// queue table as the link between the two. Queueing reads items in blocks, tests plain value rows
// against the limits and appends one row per unit on hand. Resolving walks the queue once, moves
// the source to each row's record, reads the fields the format names and writes the results back,
// so the table and the returned list agree. Kinds 4 and 5 share their tables and differ only in
// resolving, where kind 5 looks nothing up.
constexpr LabelKind LabelKinds[] = {
    {.kind = 1, .formatTable = "KvelIlb", .sourceTable = "KvelItm"},
    {.kind = 2, .formatTable = "KvelClb", .sourceTable = "KvelCus"},
    {.kind = 3, .formatTable = "KvelSlb", .sourceTable = "KvelSup"},
    {.kind = 4, .formatTable = "KvelRlb", .sourceTable = "KvelRep"},
    {.kind = 5, .formatTable = "KvelRlb", .sourceTable = "KvelRep"},
};

// Finds the queued code in the source: by code and store for items, falling back to the code alone for
// store 0; by the first key field for the other kinds. A code the key cannot take is not found.
bool locateSource(Table& source, int kind, const QString& code, int storeNo)
{
    try {
        if (kind == 1) {
            if (source.findKey({code, storeNo}))
                return true;
            // Only the first key field is given, so the item found may belong to another store. A
            // code queued for store 7 and missing there is not found, even if another store has
            // it.
            return storeNo == 0 && source.findKey({code});
        }
        return source.findKey({code});
    } catch (const Exception&) {
        return false;
    }
}

// Text limits compare without regard to case or surrounding blanks, as the program's text keys do.
bool sameText(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The pointer leads into the static table, so it stays valid and is not to be freed.
const LabelKind* FindLabelKind(int kind)
{
    for (const LabelKind& k : LabelKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

QString LblTmpField::Line(int n)
{
    return QStringLiteral("Line%1").arg(n);
}

QList<QueuedLabel> ResolveLabelQueue(Table& queue, Table& source, const LabelFormatData& format, int kind,
                                     const PictureFileOf& pictureFile, ResolveReport& report)
{
    QList<QueuedLabel> labels;
    // The set makes the test for repeats quick, while the report's list keeps the queue order.
    QSet<QString> reported;
    auto fieldText = [&](const QString& field) -> QString {
        if (field.isEmpty())
            return {};
        // A missing field gives empty text for every row but is noted only once.
        if (!source.hasField(field)) {
            const QString problem = QCoreApplication::translate("Kvel", "Field '%1' not found").arg(field);
            if (!report.problems.contains(problem))
                report.problems << problem;
            return {};
        }
        return source.fieldByName(field).text();
    };
    const QString barcodeField = QString::fromLatin1(LblTmpField::Barcode);
    const QString imageField = QString::fromLatin1(LblTmpField::Image);

    queue.checkBrowseMode();
    for (queue.first(); !queue.eof(); queue.next()) {
        QueuedLabel label;
        label.code = queue.value(QLatin1String(LblTmpField::Code)).toString();
        label.storeNo = int(queue.value(QLatin1String(LblTmpField::Storno)).toLongLong());
        if (kind == 5) {
            label.barcode = label.code;
        } else if (locateSource(source, kind, label.code, label.storeNo)) {
            for (int n = 0; n < 8; ++n)
                label.lines[n] = fieldText(format.lines[n].field);
            // The barcode takes asString() where the lines take text(). The else branch serves an
            // unset or unknown field: the text is empty, and the unknown one is noted.
            if (!format.barcodeField.isEmpty() && source.hasField(format.barcodeField))
                label.barcode = source.fieldByName(format.barcodeField).asString();
            else
                label.barcode = fieldText(format.barcodeField);
            label.image = format.imageField.isEmpty() ? format.imageFile : (pictureFile ? pictureFile(source) : QString());
        } else {
            if (!reported.contains(label.code)) {
                reported.insert(label.code);
                report.codesNotFound << label.code;
            }
            // A fixed picture does not depend on the record, so it prints even when the code is
            // not found.
            label.image = format.imageField.isEmpty() ? format.imageFile : QString();
        }
        // Rows whose code was not found are written too, so values from an earlier resolving do
        // not stay in them.
        queue.edit();
        // Fields count from 1 and array places from 0: lines[0] goes to Line1.
        for (int n = 0; n < 8; ++n)
            queue.setValue(LblTmpField::Line(n + 1), label.lines[n]);
        queue.setValue(barcodeField, label.barcode);
        queue.setValue(imageField, label.image);
        queue.post();
        labels << label;
    }
    queue.first();
    return labels;
}

ItemLabelsQueued QueueItemLabels(Table& items, const ItemLimits& limits, Table& queue, const QueueProgress& progress)
{
    using namespace KvelItm;
    SetReportRange(items, limits.Start, limits.End);
    const QStringList fields{Code, StoreNo, PrintLabels, Active, Location, SubCategory,
                             Supplier, QtyOnHand, Category1, Category2};
    // Positions within a row as requested by the list above; both must keep the same order, or a
    // limit tests the wrong column.
    enum { FCode, FStore, FPrint, FActive, FLocation, FSub, FSupplier, FQty, FCat1, FCat2 };
    auto passes = [&](const QVariantList& row) {
        if (!row[FPrint].toBool())
            return false;
        if (!limits.IncludeNonActive && !row[FActive].toBool())
            return false;
        if (!limits.AllLocations && !sameText(row[FLocation].toString(), limits.Location))
            return false;
        if (!limits.AllSubcategories && !sameText(row[FSub].toString(), limits.SubCategory))
            return false;
        if (!limits.AllSuppliers && !sameText(row[FSupplier].toString(), limits.Supplier))
            return false;
        if (!limits.AllStores && row[FStore].toLongLong() != limits.StoreNo)
            return false;
        // Drops exactly zero only. A negative quantity passes, counts as chosen and then queues no
        // label.
        if (!limits.IncludeZeroQty && row[FQty].toDouble() == 0)
            return false;
        if (!limits.Category1.isEmpty() && !sameText(row[FCat1].toString(), limits.Category1))
            return false;
        if (!limits.Category2.isEmpty() && !sameText(row[FCat2].toString(), limits.Category2))
            return false;
        return true;
    };

    constexpr int PageRows = 256;
    ItemLabelsQueued result;
    // The total serves only the progress, so without one the records are not counted.
    const qint64 inRange = progress ? items.recordCount() : 0;
    qint64 read = 0;
    queue.checkBrowseMode();
    for (qint64 first = 0;; first += PageRows) {
        const QList<QVariantList> rows = items.readRows(first, PageRows, fields);
        for (const QVariantList& row : rows) {
            ++read;
            if (!passes(row))
                continue;
            // Counted before the quantity is looked at, so that NothingQueuedText can tell no item
            // chosen from items chosen without stock.
            ++result.itemsChosen;
            // One label per unit on hand, halves to the even count.
            const double quantity = std::nearbyint(row[FQty].toDouble());
            // A quantity of 0.5 rounds to 0 and queues nothing, while 1.5 gives 2 labels. NaN is
            // not less than 1, so it needs the finite test.
            if (!std::isfinite(quantity) || quantity < 1)
                continue;
            // Converting a double beyond the range of qint64 is undefined, so the count is capped
            // from 9.0e18, a little under the limit of about 9.22e18.
            const qint64 count = quantity >= 9.0e18 ? std::numeric_limits<qint64>::max() : qint64(quantity);
            const QString code = row[FCode].toString().trimmed();
            const qint64 storeNo = row[FStore].toLongLong();
            for (qint64 i = 0; i < count; ++i) {
                queue.append();
                queue.setValue(QLatin1String(LblTmpField::Code), code);
                queue.setValue(QLatin1String(LblTmpField::Storno), storeNo);
                queue.post();
                ++result.labels;
                // A single item can stand for a huge number of labels, so stopping must be
                // possible inside its loop as well.
                if (progress && result.labels % ProgressLabelStep == 0 && !progress(read, inRange, result.labels)) {
                    result.stopped = true;
                    return result;
                }
            }
        }
        // Asked even when the block queued nothing, so a long stretch of items outside the limits
        // can be stopped too.
        if (progress && !progress(read, inRange, result.labels)) {
            result.stopped = true;
            return result;
        }
        // A short block marks the end; 512 items take two full reads and a third, empty one.
        if (rows.size() < PageRows)
            break;
    }
    return result;
}

QString NothingQueuedText(const ItemLabelsQueued& result)
{
    if (result.itemsChosen == 0)
        return QCoreApplication::translate(
            "Kvel", "No label was queued: no item within the limits is marked to print labels.");
    return QCoreApplication::translate("Kvel", "No label was queued: the items chosen have no quantity on hand.");
}
