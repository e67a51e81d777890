// The program's shared data components: the database connection, one table cursor per central table
// (closed until the log-in's verification opens them), the memory tables of the label queue and the
// receipt record, the raw printers of the receipt printer and the pole display, and the field handlers
// that windows and the verification install. One instance, created at start-up before any window.
#pragma once

#include "Database.h"
#include "Table.h"

#include <QObject>
#include <memory>

class TRAWPrinter;

class TData : public QObject {
    Q_OBJECT
public:
    // Connects dbTmp (in memory) at once; dbKvel is connected by the start-up with connect().
    explicit TData(QObject* parent = nullptr);
    ~TData() override;

    // Connects dbKvel and points every table cursor at it. Raises EDatabaseError when it cannot.
    void connect(const ConnectionSpec& spec);
    void disconnect();

    std::unique_ptr<Database> dbKvel;  // every table of the program
    std::unique_ptr<Database> dbTmp;   // in memory: LblTmp, TmpRec, windows' memory tables, copies

    // Table cursors on dbKvel (nullptr until connect), named as the windows know them.
    Table* VYRTrk = nullptr;   // "KvelTrk"
    Table* CmpFile = nullptr;  // "KvelCmp"
    Table* DefFile = nullptr;  // "KvelDef"
    Table* UsrFile = nullptr;  // "KvelUsr", "By User Name"; the current record is the active user
    Table* TimFile = nullptr;  // "KvelTim"
    Table* StrFile = nullptr;  // "KvelStr", "Store Number"
    Table* CusFile = nullptr;  // "KvelCus", "By Client Telephone"
    Table* ClbFile = nullptr;  // "KvelClb", "By Name"
    Table* VenFile = nullptr;  // "KvelSup", "By Supplier Code"
    Table* SlbFile = nullptr;  // "KvelSlb", "By Name"
    Table* ItmFile = nullptr;  // "KvelItm", "By Item Code"
    Table* IcTrn = nullptr;    // "KvelItr", "By Item Code"
    Table* ItmTrn = nullptr;   // "KvelItr", key fields "Code;StoreNo", detail of ItmFile
    Table* IlbFile = nullptr;  // "KvelIlb", "By Name"
    Table* CatFile = nullptr;  // "KvelCat", "By Category Code"
    Table* DesFile = nullptr;  // "KvelDes", "By Category"
    Table* LayFile = nullptr;  // "KvelLay", "By Control Code"
    Table* LydFile = nullptr;  // "KvelLyd", key field "ControlNo", detail of LayFile
    Table* CdtFile = nullptr;  // "KvelCdt", "By Credit No"
    Table* RepFile = nullptr;  // "KvelRep", "By Repair No"
    Table* RlbFile = nullptr;  // "KvelRlb", "By Name"
    Table* SalFile = nullptr;  // "KvelSal", "By Transaction No"
    Table* SldFile = nullptr;  // "KvelSld", key fields "ReceiptNo;StoreNo", detail of SalFile
    Table* PosFile = nullptr;  // "KvelPos", "By PO Number"; new records through PosFileNewRecord
    Table* PodFile = nullptr;  // "KvelPod", "By PO Number"
    Table* InvFile = nullptr;  // "KvelInv", "By Invoice No"
    Table* IndFile = nullptr;  // "KvelInd", key field "InvoiceNo", detail of InvFile

    // Memory tables on dbTmp.
    Table* LblTmp = nullptr;   // the label queue
    Table* TmpRec = nullptr;   // the one-record header of a receipt printed through a template

    // The receipt printer and the pole display.
    TRAWPrinter* Prn = nullptr;
    TRAWPrinter* Pole = nullptr;

    // Field handlers.
    static QString UsrFilePasswordGetText(const Table& table, const QString& field, bool displayText);
    static void UsrFilePasswordSetText(Table& table, const QString& field, const QString& text);
    static QString NullAsEmptyGetText(const Table& table, const QString& field, bool displayText);
    QString CategoryCodeGetText(const Table& table, const QString& field, bool displayText) const;
    static void PosFileNewRecord(Table& table);
};

// The one instance (nullptr before start-up and after exit).
TData* Data();
