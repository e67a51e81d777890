// A reader of the item file that a transfer out writes, with the checks the imports make: it reads what
// ExportTransferItems wrote back into typed values, for the tests and the exchange benchmark (the
// receiving store's program is what reads it in a shop).
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct ItemFile {
    QString fileName;
    QString location;              // line 1
    QList<QVariantList> records;   // 51 values each, typed as their fields (ItemFileLayout())
    QList<int> lineNumbers;        // the line of each record
};

// Raises EExchangeFileError for a file that the checks refuse: the opening checks, a record without 51
// fields, a value its field cannot hold. An empty line ends the records.
ItemFile ReadItemFile(const QString& fileName);
