// The purchase line file ("PurItem.Txt", and the data terminal's file): one item a line, fields
// separated by commas, no header. Both purchase windows read it through here and then look the items up.
//
// Line rules:
//  (1) a line without a comma is the barcode (by barcode) or the item code (by item code), quantity 1;
//  (2) by barcode: barcode, item code, quantity; a line with a single comma holds barcode and quantity;
//  (3) by item code: item code, quantity (the rest of the line after the first comma);
//  (4) fields are not trimmed; a field the line does not hold is empty (a blank line gives empty fields);
//  (5) the quantity is a whole number, blanks around its digits allowed; an empty or unreadable one is
//      1, and 0 becomes 1; a negative one stays.
#pragma once

#include <QList>
#include <QString>

namespace Purchasing {

struct PurchaseFileLine {
    int lineNumber = 0;
    QString barcode;
    QString code;
    int quantity = 1;
};

struct PurchaseFile {
    QString fileName; // the file read (it may differ in case from the name asked)
    QList<PurchaseFileLine> lines;
};

// The quantity of rule 5.
int LineQuantity(const QString& text);

// One line under rules 1 to 5.
PurchaseFileLine ParsePurchaseLine(const QString& line, bool byBarcode);

// Reads the whole file (LineFile.h's rules); raises EExchangeFileError, nothing read, when refused.
PurchaseFile ReadPurchaseFile(const QString& fileName, bool byBarcode);

}  // namespace Purchasing
