// Names of the point-of-sale and purchasing tables: sales and their lines, layaways and their lines,
// credit notes, repairs, clients, purchase orders and their lines, invoices and their lines, and the
// two earlier layouts of the sales tables. Code names a field by these constants, so that a misspelt
// name does not compile; a field of a numbered run is named by calling its stem with the number
// (KvelSal::PayReceived(2), KvelCus::MSales1(month)).
#pragma once

#include "TableLayout.h"

// Sales; one record per receipt and store.
namespace KvelSal {
inline constexpr char TableName[] = "KvelSal";
inline constexpr char ReceiptNo[] = "ReceiptNo";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char Date[] = "Date";
inline constexpr char Telephone[] = "Telephone";
inline constexpr char DayReceiptNo[] = "DayReceiptNo";
inline constexpr char TransType[] = "TransType";
inline constexpr char RepairNo[] = "RepairNo";
inline constexpr char RepDescription[] = "RepDescription";
inline constexpr char RepairPrice[] = "RepairPrice";
inline constexpr char RepairCost[] = "RepairCost";
inline constexpr char RepGSTTaxable[] = "RepGSTTaxable";
inline constexpr char RepPSTTaxable[] = "RepPSTTaxable";
inline constexpr char RepCommission[] = "RepCommission";
inline constexpr char AddDiscount[] = "AddDiscount";
inline constexpr char SubTotal[] = "SubTotal";
inline constexpr char TotalGST[] = "TotalGST";
inline constexpr char TotalPST[] = "TotalPST";
inline constexpr char ControlNo[] = "ControlNo";
inline constexpr char Deposit[] = "Deposit";
inline constexpr char Balance[] = "Balance";
inline constexpr char LaySubTotal[] = "LaySubTotal";
inline constexpr char LayTotalGST[] = "LayTotalGST";
inline constexpr char LayTotalPST[] = "LayTotalPST";
inline constexpr NumberedField PaymentType{.stem = "PaymentType"};
inline constexpr NumberedField PayReceived{.stem = "PayReceived"};
inline constexpr NumberedField CreditNoteRec{.stem = "CreditNoteRec"};
inline constexpr char CreditNoteGiven[] = "CreditNoteGiven";
inline constexpr char CurrRate1[] = "CurrRate1";
inline constexpr char CurrRate2[] = "CurrRate2";
inline constexpr char GSTRate[] = "GSTRate";
inline constexpr char PSTRate[] = "PSTRate";
inline constexpr char Commission[] = "Commission";
inline constexpr char UserName[] = "UserName";
// Indexes
inline constexpr char ByTransactionNo[] = "By Transaction No";
inline constexpr char BySaleDate[] = "By Sale Date";
inline constexpr char ByClientTelephone[] = "By Client Telephone";
inline constexpr char BySalesperson[] = "By Salesperson";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelSal

// Sale lines.
namespace KvelSld {
inline constexpr char TableName[] = "KvelSld";
inline constexpr char ReceiptNo[] = "ReceiptNo";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char LineNo[] = "LineNo";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Description[] = "Description";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char RegularPrice[] = "RegularPrice";
inline constexpr char DiscountRate[] = "DiscountRate";
inline constexpr char Price[] = "Price";
inline constexpr char AddDiscount[] = "AddDiscount";
inline constexpr char GSTTaxable[] = "GSTTaxable";
inline constexpr char PSTTaxable[] = "PSTTaxable";
inline constexpr char Commission[] = "Commission";
inline constexpr char MaxDiscount[] = "MaxDiscount";
inline constexpr char Cost[] = "Cost";
inline constexpr char NonInventory[] = "NonInventory";
// Indexes
inline constexpr char ByTransactionNo[] = "By Transaction No";
inline constexpr char ByItemCode[] = "By Item Code";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelSld

// The earlier layout of the sales table: the fields of KvelSal without AddDiscount, GSTRate and
// PSTRate, then NonInventory; the same indexes. Kept in the table list; nothing opens or writes it.
namespace KvelSal01 {
inline constexpr char TableName[] = "KvelSal01";
inline constexpr char NonInventory[] = "NonInventory";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelSal01

// The earlier layout of the sale-lines table: the fields of KvelSld without AddDiscount and
// NonInventory; the same indexes. Kept in the table list; nothing opens or writes it.
namespace KvelSld01 {
inline constexpr char TableName[] = "KvelSld01";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelSld01

// Layaway headers; one record per control number and store. Deposit0 follows Deposit9.
namespace KvelLay {
inline constexpr char TableName[] = "KvelLay";
inline constexpr char RecID[] = "RecID";
inline constexpr char ControlNo[] = "ControlNo";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char ControlStr[] = "ControlStr";
inline constexpr char ReceiptNo[] = "ReceiptNo";
inline constexpr char Telephone[] = "Telephone";
inline constexpr NumberedField TransNo{.stem = "TransNo"};
inline constexpr NumberedField Deposit{.stem = "Deposit"};
inline constexpr char Deposit0[] = "Deposit0";
inline constexpr NumberedField Date{.stem = "Date"};
inline constexpr char AddDiscount[] = "AddDiscount";
inline constexpr char SubTotal[] = "SubTotal";
inline constexpr char TotalGST[] = "TotalGST";
inline constexpr char TotalPST[] = "TotalPST";
inline constexpr char CurrRate[] = "CurrRate";
inline constexpr char Completed[] = "Completed";
inline constexpr char Cancelled[] = "Cancelled";
inline constexpr char UserName[] = "UserName";
// Indexes
inline constexpr char ByControlCode[] = "By Control Code";
inline constexpr char ByReceiptNo[] = "By Receipt No";
inline constexpr char ByClientTelephone[] = "By Client Telephone";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelLay

// Layaway lines.
namespace KvelLyd {
inline constexpr char TableName[] = "KvelLyd";
inline constexpr char ControlNo[] = "ControlNo";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char ReceiptNo[] = "ReceiptNo";
inline constexpr char LineNo[] = "LineNo";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Description[] = "Description";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char RegularPrice[] = "RegularPrice";
inline constexpr char DiscountRate[] = "DiscountRate";
inline constexpr char Price[] = "Price";
inline constexpr char AddDiscount[] = "AddDiscount";
inline constexpr char GSTTaxable[] = "GSTTaxable";
inline constexpr char PSTTaxable[] = "PSTTaxable";
inline constexpr char Commission[] = "Commission";
inline constexpr char MaxDiscount[] = "MaxDiscount";
inline constexpr char Completed[] = "Completed";
// Indexes
inline constexpr char ByControlCode[] = "By Control Code";
inline constexpr char ByItemCode[] = "By Item Code";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelLyd

// Credit notes.
namespace KvelCdt {
inline constexpr char TableName[] = "KvelCdt";
inline constexpr char RecID[] = "RecID";
inline constexpr char CreditNo[] = "CreditNo";
inline constexpr char CreditStr[] = "CreditStr";
inline constexpr char Date[] = "Date";
inline constexpr char CdtAmtGiven[] = "CdtAmtGiven";
inline constexpr char CdtAmtReceived[] = "CdtAmtReceived";
inline constexpr char Telephone[] = "Telephone";
inline constexpr char ReceiptNo[] = "ReceiptNo";
inline constexpr char CreditReceived[] = "CreditReceived";
// Indexes
inline constexpr char ByCreditNo[] = "By Credit No";
inline constexpr char ByClientTelephone[] = "By Client Telephone";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelCdt

// Repairs; one record per repair number and store.
namespace KvelRep {
inline constexpr char TableName[] = "KvelRep";
inline constexpr char RepairNo[] = "RepairNo";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char RepairStr[] = "RepairStr";
inline constexpr char Telephone[] = "Telephone";
inline constexpr char DateEntered[] = "DateEntered";
inline constexpr char DatePromised[] = "DatePromised";
inline constexpr char Estimation[] = "Estimation";
inline constexpr char Price[] = "Price";
inline constexpr char GSTTaxable[] = "GSTTaxable";
inline constexpr char PSTTaxable[] = "PSTTaxable";
inline constexpr char Commission[] = "Commission";
inline constexpr char DateSent[] = "DateSent";
inline constexpr char DateReceived[] = "DateReceived";
inline constexpr char Cost[] = "Cost";
inline constexpr char Description[] = "Description";
inline constexpr char Completed[] = "Completed";
inline constexpr char Cancelled[] = "Cancelled";
inline constexpr char SuppCode[] = "SuppCode";
inline constexpr char SuppNotes[] = "SuppNotes";
inline constexpr char PicFileName[] = "PicFileName";
inline constexpr char ReceiptNo[] = "ReceiptNo";
inline constexpr char UserName[] = "UserName";
inline constexpr char DateModified[] = "DateModified";
// Indexes
inline constexpr char ByRepairNo[] = "By Repair No";
inline constexpr char ByDatePromised[] = "By Date Promised";
inline constexpr char ByTelephoneNo[] = "By Telephone No";
inline constexpr char BySupplierCode[] = "By Supplier Code";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelRep

// Clients; one record per first telephone number and store.
namespace KvelCus {
inline constexpr char TableName[] = "KvelCus";
inline constexpr char RecID[] = "RecID";
inline constexpr char Name[] = "Name";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char Address1[] = "Address1";
inline constexpr char Address2[] = "Address2";
inline constexpr char City[] = "City";
inline constexpr char Province[] = "Province";
inline constexpr char PostCode[] = "PostCode";
inline constexpr char Telephone1[] = "Telephone1";
inline constexpr char TelExt1[] = "TelExt1";
inline constexpr char Telephone2[] = "Telephone2";
inline constexpr char TelExt2[] = "TelExt2";
inline constexpr char FaxNumber[] = "FaxNumber";
inline constexpr char CellNumber[] = "CellNumber";
inline constexpr char Email[] = "Email";
inline constexpr char DateEntered[] = "DateEntered";
inline constexpr char PrintLabels[] = "PrintLabels";
inline constexpr char Active[] = "Active";
inline constexpr char PointSystem[] = "PointSystem";
inline constexpr char LastInvDate[] = "LastInvDate";
inline constexpr char LastInvAmt[] = "LastInvAmt";
inline constexpr char TotalInvoice[] = "TotalInvoice";
inline constexpr char LastYearInv[] = "LastYearInv";
inline constexpr char TotalOrders[] = "TotalOrders";
inline constexpr char TotalPoints[] = "TotalPoints";
inline constexpr char PointsDateStart[] = "PointsDateStart";
inline constexpr char Language[] = "Language";
inline constexpr char Region[] = "Region";
inline constexpr NumberedField MailDate{.stem = "MailDate"};
inline constexpr char AccPoints[] = "AccPoints";
inline constexpr NumberedField MSales1{.stem = "MSales1", .digits = 2};
inline constexpr NumberedField MSales2{.stem = "MSales2", .digits = 2};
inline constexpr char Remarks[] = "Remarks";
inline constexpr char Notes[] = "Notes";
inline constexpr char UserName[] = "UserName";
inline constexpr char DateModified[] = "DateModified";
// Indexes
inline constexpr char ByClientTelephone[] = "By Client Telephone";
inline constexpr char ByClientName[] = "By Client Name";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelCus

// Purchase-order headers.
namespace KvelPos {
inline constexpr char TableName[] = "KvelPos";
inline constexpr char RecID[] = "RecID";
inline constexpr char PONumber[] = "PONumber";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char Date[] = "Date";
inline constexpr char SuppCode[] = "SuppCode";
inline constexpr char SuppName[] = "SuppName";
inline constexpr char Delivery[] = "Delivery";
inline constexpr char Amount[] = "Amount";
inline constexpr char UserName[] = "UserName";
inline constexpr char DateModified[] = "DateModified";
inline constexpr char Notes[] = "Notes";
inline constexpr char SpecialOrder[] = "SpecialOrder";
// Indexes
inline constexpr char ByPONumber[] = "By PO Number";
inline constexpr char ByPODate[] = "By PO Date";
inline constexpr char BySupplierCode[] = "By Supplier Code";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelPos

// Purchase-order lines.
namespace KvelPod {
inline constexpr char TableName[] = "KvelPod";
inline constexpr char PONumber[] = "PONumber";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char LineNo[] = "LineNo";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Description[] = "Description";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char Price[] = "Price";
inline constexpr char Amount[] = "Amount";
// Indexes
inline constexpr char ByPONumber[] = "By PO Number";
inline constexpr char ByItemCode[] = "By Item Code";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelPod

// Invoices.
namespace KvelInv {
inline constexpr char TableName[] = "KvelInv";
inline constexpr char InvoiceNo[] = "InvoiceNo";
inline constexpr char Date[] = "Date";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char StoreName[] = "StoreName";
inline constexpr char TotalAmt[] = "TotalAmt";
inline constexpr char TotalQty[] = "TotalQty";
inline constexpr char TotalCost[] = "TotalCost";
inline constexpr char Terms[] = "Terms";
// Indexes
inline constexpr char ByInvoiceNo[] = "By Invoice No";
inline constexpr char ByDate[] = "By Date";
inline constexpr char ByStoreNo[] = "By Store No";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelInv

// Invoice lines.
namespace KvelInd {
inline constexpr char TableName[] = "KvelInd";
inline constexpr char InvoiceNo[] = "InvoiceNo";
inline constexpr char LineNo[] = "LineNo";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Description[] = "Description";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char Price[] = "Price";
inline constexpr char Cost[] = "Cost";
// Indexes
inline constexpr char ByInvoiceNo[] = "By Invoice No";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelInd

