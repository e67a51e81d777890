// The details of one item transaction, read-only ("Inventory Transaction Details"), from which a sale's
// receipt can be opened and a purchase of the main office revised.
//
// Rules:
//  (1) the row is read through a cursor of its own on "KvelItr"; when (store, number) is not there the
//      user is told "Not Found" and the details stay empty, with neither "&Invoice" nor "&Revise";
//  (2) "&Invoice" is offered when the row has a receipt number (a null one is empty);
//  (3) "&Revise" is offered for a purchase of store 0 (the revision works on store 0's item), enabled
//      by the user's right ItmTrnRevision.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class TData;
class Table;

// Opens the posted sale of a receipt (receipt number, store) and answers true when the details close.
// The sale screen sets it; unset, "&Invoice" answers "Module Not Available.".
using PostedSaleOpener = std::function<bool(const QString& receiptNo, int storeNo)>;
void SetPostedSaleOpener(PostedSaleOpener opener);
PostedSaleOpener PostedSaleOpenerHook();

class TransactionDetails {
public:
    explicit TransactionDetails(TData& data);
    ~TransactionDetails();

    // Locates the row; "Not Found" told and false when it is not there.
    bool showTransaction(int storeNo, qint64 invTransNo);
    bool found() const { return m_found; }

    struct Shown {
        QString typeName;
        QString itemCode;
        QString description;
        QString dateText;
        QString reference;
        QString supplierLabel; // "Supplier:" for a purchase, "Client:" for a sale, else empty
        QString supplier;
        QString quantity;
        QString price;
        QString amount;
        QString userName;
        QString invTransNo;
    };
    const Shown& shown() const { return m_shown; }

    bool invoiceVisible() const;
    bool reviseVisible() const;
    bool reviseEnabled() const;

    // The revision's question; true on Yes.
    bool askRevision() const;
    // "&Invoice": true when the details close.
    bool openInvoice() const;

    // The cursor on the shown row, for the revision.
    Table& trnFile() { return *m_trnFile; }

private:
    bool locateRow(int storeNo, qint64 invTransNo);

    TData& m_data;
    std::unique_ptr<Table> m_trnFile;
    bool m_found = false;
    QString m_receiptNo;
    int m_storeNo = 0;
    int m_type = -1;
    Shown m_shown;
};
