// The exchange files between the stores of a chain: the item file a transfer out writes for the
// receiving store, the store list and the settings, each exported to and imported from a folder the
// user confirms (layouts in ExchangeLayouts.h, whole-file writing and reading in ExchangeFileIO.h).
//
// Exchange rules:
//  (1) every question goes through the dialog seam; the folder picker is installed by the window layer,
//      and without one a "&Select" is a cancelled choice;
//  (2) closing a folder question answers its second button, Cancel; closing "File ... already exists."
//      answers Append;
//  (3) a file is written whole or not at all, and a routine that wrote nothing answers false, so that a
//      transfer is posted only once its item file is there;
//  (4) an import reads and checks the whole file before it changes anything, then changes its records
//      in one transaction: all of them or none;
//  (5) a field value that held a TAB or a line break was written with a blank in its place; the export
//      says which records;
//  (6) a long export tells its progress after every record and stops when asked (EAbort): the old file
//      then stays as it was.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class TData;
class Table;

// Records written and the whole; answers false to stop the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

namespace Exchange {

// The folder picker: true with folder changed to the one chosen, false when cancelled.
using FolderChooser = std::function<bool(QString& folder)>;
void SetFolderChooser(FolderChooser chooser);

// "Select Export Directory": Ok keeps the folder, Select asks the picker; nothing when cancelled.
std::optional<QString> AskExportFolder(const QString& folder);
// "Select Import Directory", the same way.
std::optional<QString> AskImportFolder(const QString& folder);

}  // namespace Exchange

// Writes the item file of a transfer out for store storeNo into folder. lines holds the transfer's lines
// with the fields ItemCode, Cost and Quantity, written in its order; each item is read from the item
// table, store 0. Asks before it replaces or appends to an existing file; answers false when it wrote
// nothing (Cancel, or the file could not be opened, which it reports). Raises Exception
// "<code> - Item does not exist." for a line whose item is missing and for a failed write, EAbort when the
// progress asked to stop (rule 6); the old file then stays as it was. The progress is first told once
// the questions are answered, before the writing starts.
bool ExportTransferItems(TData& data, Table& lines, int storeNo, const QString& folder,
                         const ExportProgress& progress = {});

// Writes "StrExp.txt" into folder and says so; false when it could not be opened (reported). Raises
// Exception for a failed write.
bool ExportStores(TData& data, const QString& folder);
// Writes "DefExp.txt" into folder, the same way.
bool ExportSettings(TData& data, const QString& folder);

// Asks for the folder (starting at startFolder), reads "StrExp.txt" and stores every store it lists.
// True when the stores table was changed; every failure has been reported and changed nothing.
bool ImportStores(TData& data, const QString& startFolder);
// Asks for the folder, reads "DefExp.txt" and stores its values into the company and defaults records.
bool ImportSettings(TData& data, const QString& startFolder);
