// The label queue: the kinds of label, the rows callers queue in LblTmp, resolving each row against its
// source record, and the item labels of the main menu's "Print Item Labels".
//
// Queue rules:
//  (1) a caller appends one row per label with Code (the source record's key) and, for item labels,
//      Storno (the item's store); the print run resolves the rest;
//  (2) items are found by code and store, or by code alone when the store is 0 and finds none; the other
//      kinds by the first key of their source's first index; kind 5 prints the code as its barcode and
//      nothing else;
//  (3) a code the source does not hold prints a label of empty values and is reported once;
//  (4) the resolved lines, barcode and picture are written back into the queue's rows.
#pragma once

#include "LabelFormatData.h"
#include "ReportLimits.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class Table;

// Label kinds 1 to 5, with the table of their formats and of their source records.
struct LabelKind {
    int kind = 0;
    const char* formatTable = nullptr;
    const char* sourceTable = nullptr;
};
// The kind's entry, or nullptr for a kind that is not defined.
const LabelKind* FindLabelKind(int kind);

// The queue's field names.
namespace LblTmpField {
inline constexpr char RecID[] = "RecID";
inline constexpr char Code[] = "Code";
inline constexpr char Storno[] = "Storno";
inline constexpr char Barcode[] = "Barcode";
inline constexpr char Image[] = "Image";
QString Line(int n);  // "Line1" .. "Line8"
}  // namespace LblTmpField

struct QueuedLabel {
    QString code;
    int storeNo = 0;
    std::array<QString, 8> lines;
    QString barcode;
    QString image;
};

struct ResolveReport {
    QStringList codesNotFound;  // each code once, in queue order
    QStringList problems;       // fields the format names that the source lacks
};

// The picture file of the source's current record (ItemPictureFile for items).
using PictureFileOf = std::function<QString(const Table& source)>;

// Resolves every queued row in order against source (opened on its first index) by format, writes the
// results into the rows and answers the labels. The queue is left on its first row.
QList<QueuedLabel> ResolveLabelQueue(Table& queue, Table& source, const LabelFormatData& format, int kind,
                                     const PictureFileOf& pictureFile, ResolveReport& report);

// What queueing the item labels did.
struct ItemLabelsQueued {
    qint64 labels = 0;        // labels queued
    qint64 itemsChosen = 0;   // items that passed the limits and are marked PrintLabels
    bool stopped = false;     // the progress asked to stop; the labels queued so far stay queued
};

// The progress of queueing: items read of those in range, labels queued so far. Answers false to stop.
using QueueProgress = std::function<bool(qint64 itemsRead, qint64 itemsInRange, qint64 labelsQueued)>;

// Queues item labels: for every item of items (in its index order, within the range of limits' Start
// and End) that is marked PrintLabels and passes every limit that is not "all" (non-active items only
// when they are asked for), Round(QtyOnHand) rows with the item's code and store (nothing for a quantity
// that is not a positive finite number). Counts are 64-bit; progress is asked after every block of items
// read and every ProgressLabelStep labels queued.
inline constexpr qint64 ProgressLabelStep = 1000;
ItemLabelsQueued QueueItemLabels(Table& items, const ItemLimits& limits, Table& queue, const QueueProgress& progress = {});

// Why nothing was queued, in the user's words, for a queueing that queued no label and was not stopped.
QString NothingQueuedText(const ItemLabelsQueued& result);
