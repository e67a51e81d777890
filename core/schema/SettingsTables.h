// Names of the settings and people tables: the company record, the defaults record, the users and
// their rights, the stores, the audit tracker and the work-hours time sheet. Code names a field by
// these constants, so that a misspelt name does not compile; a field of a numbered run is named by
// calling its stem with the number (KvelDef::PaymentType(7) is "PaymentType07").
#pragma once

#include "TableLayout.h"

// The company record; one record.
namespace KvelCmp {
// The strings are the stored names, so changing one makes every use name a different table or
// field, and the code still compiles. The constants are inline, so the source files that include
// this header share one array each. A constant alone creates no field: the table's dictionary has
// to list it too.
inline constexpr char TableName[] = "KvelCmp";
inline constexpr char CompanyName[] = "CompanyName";
// StoreNo is declared again in KvelStr and KvelTim with the same text. Only the namespace tells
// them apart, so code that opens two of these namespaces with using directives gets an ambiguous
// name as soon as it writes StoreNo.
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char Location[] = "Location";
inline constexpr char Address1[] = "Address1";
inline constexpr char Address2[] = "Address2";
inline constexpr char City[] = "City";
inline constexpr char Province[] = "Province";
inline constexpr char PostCode[] = "PostCode";
inline constexpr char Telephone[] = "Telephone";
inline constexpr char FaxNumber[] = "FaxNumber";
inline constexpr char CellNumber[] = "CellNumber";
inline constexpr char Email[] = "Email";
inline constexpr char FedTaxRate[] = "FedTaxRate";
inline constexpr char ProvTaxRate[] = "ProvTaxRate";
inline constexpr char GSTPSTTaxable[] = "GSTPSTTaxable";
inline constexpr char GSTNumber[] = "GSTNumber";
inline constexpr char PSTNumber[] = "PSTNumber";
inline constexpr char DataVersion[] = "DataVersion";
inline constexpr char ProgVersion[] = "ProgVersion";
inline constexpr char Update[] = "Update";
inline constexpr char InfoAddress[] = "InfoAddress";
inline constexpr char CompanyLogo[] = "CompanyLogo";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelCmp

// The defaults record (system settings, numbering counters, receipt texts); one record.
namespace KvelDef {
// TableInfo pairs this name with the dictionary() of the same namespace. GetTableDictionary()
// ignores case when it looks for it, so "kveldef" finds this table as well.
inline constexpr char TableName[] = "KvelDef";
inline constexpr char ItmGSTTaxable[] = "ItmGSTTaxable";
inline constexpr char ItmPSTTaxable[] = "ItmPSTTaxable";
inline constexpr char ItmCommission[] = "ItmCommission";
inline constexpr char PrintItmLabels[] = "PrintItmLabels";
inline constexpr char QtyDecimal[] = "QtyDecimal";
inline constexpr char CatLength[] = "CatLength";
inline constexpr char ItemLength[] = "ItemLength";
inline constexpr char RetailPrice[] = "RetailPrice";
inline constexpr char MaxDiscount[] = "MaxDiscount";
inline constexpr char MinimumQty[] = "MinimumQty";
inline constexpr char MaximumQty[] = "MaximumQty";
inline constexpr char ItmPointRate[] = "ItmPointRate";
// This is a callable object and not a string: Description(1) builds the QString "Description1" at
// run time. The default of one digit is a minimum width, so 12 gives "Description12". The call
// does not check that the number is one the table has; the from and to of a layout row set the
// range of fields that exist.
inline constexpr NumberedField Description{.stem = "Description"};
// These three are written out singly and are plain character arrays. They can be used where a
// constant string_view is needed, such as the name of a FieldRow or the field of a KeyRow, which
// the result of a numbered call cannot.
inline constexpr char DescPrice1[] = "DescPrice1";
inline constexpr char DescPrice2[] = "DescPrice2";
inline constexpr char DescPrice3[] = "DescPrice3";
inline constexpr char PhyInvDate[] = "PhyInvDate";
inline constexpr char QtyVerification[] = "QtyVerification";
inline constexpr char CostLabel[] = "CostLabel";
// The Rep names repeat the tax and commission endings of the Itm names above, but they are
// separate fields. A change to ItmGSTTaxable leaves RepGSTTaxable as it was.
inline constexpr char RepGSTTaxable[] = "RepGSTTaxable";
inline constexpr char RepPSTTaxable[] = "RepPSTTaxable";
inline constexpr char RepCommission[] = "RepCommission";
inline constexpr char RepDatePromised[] = "RepDatePromised";
inline constexpr char RepDateReminder[] = "RepDateReminder";
inline constexpr char PrintCusLabels[] = "PrintCusLabels";
inline constexpr char CusPointSystem[] = "CusPointSystem";
inline constexpr char CusLanguage[] = "CusLanguage";
// One digit and no suffix, so MailDate(3) is "MailDate3". A row that declares the run has to use
// this same stem and width, or the names built here would not match the fields in the dictionary.
inline constexpr NumberedField MailDate{.stem = "MailDate"};
inline constexpr char SupLanguage[] = "SupLanguage";
inline constexpr char PrintSupLabels[] = "PrintSupLabels";
inline constexpr char PrintPricesOnPOs[] = "PrintPricesOnPOs";
inline constexpr char DefPriceCostRatio[] = "DefPriceCostRatio";
// TopMsg and BottomMsg are two runs with stems of their own. TopMsg(2) and BottomMsg(2) give
// "TopMsg2" and "BottomMsg2", two fields that share nothing but the number.
inline constexpr NumberedField TopMsg{.stem = "TopMsg"};
inline constexpr NumberedField BottomMsg{.stem = "BottomMsg"};
inline constexpr char LayawayMessage[] = "LayawayMessage";
inline constexpr char CreditNoteMessage[] = "CreditNoteMessage";
inline constexpr char SecondCopyMessage[] = "SecondCopyMessage";
inline constexpr char AddCopyMessage[] = "AddCopyMessage";
inline constexpr char PrintAddDescr[] = "PrintAddDescr";
// The table has a plain field "PrintAddDescr" and a run with the same stem. One C++ name cannot
// stand for both, so the run takes an N that is not part of the stored name: PrintAddDescrN(2)
// gives "PrintAddDescr2", not "PrintAddDescrN2".
inline constexpr NumberedField PrintAddDescrN{.stem = "PrintAddDescr"};
// The two digits matter for numbers below ten. With a width of one, number 7 would give
// "PaymentType7", which is a different name from the stored "PaymentType07". From 10 upwards both
// widths give the same text.
inline constexpr NumberedField PaymentType{.stem = "PaymentType", .digits = 2};
// PaymentType(50) builds this same text, so the constant and the call name one field. A layout
// whose run reached 50 and that also had a single row for this constant would declare the field
// twice.
inline constexpr char PaymentType50[] = "PaymentType50";
inline constexpr char PaymentType60[] = "PaymentType60";
inline constexpr char PaymentType70[] = "PaymentType70";
// The width is the same as that of PaymentType, so one number gives names with matching ends: 7
// gives "PaymentType07" and "PaymentRank07". The fixed names below cover 60 and 70; unlike
// PaymentType, there is no constant here for 50.
inline constexpr NumberedField PaymentRank{.stem = "PaymentRank", .digits = 2};
inline constexpr char PaymentRank60[] = "PaymentRank60";
inline constexpr char PaymentRank70[] = "PaymentRank70";
inline constexpr char MainCurrency[] = "MainCurrency";
// Currency1 and Currency2 are single constants and not a run, so Currency1 is used as it stands
// and cannot be called with a number. The same holds for CurrRate1 and CurrRate2.
inline constexpr char Currency1[] = "Currency1";
inline constexpr char Currency2[] = "Currency2";
inline constexpr char CurrRate1[] = "CurrRate1";
inline constexpr char CurrRate2[] = "CurrRate2";
inline constexpr char StrictDiscount[] = "StrictDiscount";
inline constexpr char AddDiscountDescr[] = "AddDiscountDescr";
inline constexpr char AddDiscountPass[] = "AddDiscountPass";
inline constexpr char AddFullDiscountPass[] = "AddFullDiscountPass";
inline constexpr char MaxAddDiscount[] = "MaxAddDiscount";
inline constexpr char PrintAddDiscount[] = "PrintAddDiscount";
inline constexpr char NextPOrderNo[] = "NextPOrderNo";
inline constexpr char LastLayawayNo[] = "LastLayawayNo";
inline constexpr char LastCreditNo[] = "LastCreditNo";
inline constexpr char LastRepairNo[] = "LastRepairNo";
inline constexpr char LastTransferInNo[] = "LastTransferInNo";
inline constexpr char LastTransferOutNo[] = "LastTransferOutNo";
inline constexpr char LastBarcodeNo[] = "LastBarcodeNo";
inline constexpr char UseWindowPrinter[] = "UseWindowPrinter";
inline constexpr char PrintSalesPerson[] = "PrintSalesPerson";
inline constexpr char PrintClientName[] = "PrintClientName";
inline constexpr char PrintDiscount[] = "PrintDiscount";
inline constexpr char PrintEngReceipt[] = "PrintEngReceipt";
inline constexpr char PrintDate[] = "PrintDate";
inline constexpr char PrintTime[] = "PrintTime";
inline constexpr char PrintReceiptNo[] = "PrintReceiptNo";
inline constexpr char PrintDayReceiptNo[] = "PrintDayReceiptNo";
inline constexpr char PrintDateCode[] = "PrintDateCode";
// The number is padded with zeros to one digit, which adds nothing: AddInvCol(1) is "AddInvCol1".
// The same goes for AddLineDescr and AddInfoDescr.
inline constexpr NumberedField AddInvCol{.stem = "AddInvCol"};
inline constexpr NumberedField AddLineDescr{.stem = "AddLineDescr"};
inline constexpr char OrderIncDescr[] = "OrderIncDescr";
inline constexpr char PointSystem[] = "PointSystem";
inline constexpr NumberedField AddInfoDescr{.stem = "AddInfoDescr"};
inline constexpr char PrintDescription[] = "PrintDescription";
inline constexpr char ClientDispEnable[] = "ClientDispEnable";
inline constexpr char DisplayPort[] = "DisplayPort";
// The workstation settings have keys with the same spelling, "DisplayRow" and "DisplayColumn",
// under [Client Display] in Kvel.ini. Those are a separate store held in ProgramSettings, so
// renaming or changing one side does not carry over to the other.
inline constexpr char DisplayRow[] = "DisplayRow";
inline constexpr char DisplayColumn[] = "DisplayColumn";
inline constexpr char BitsPerSec[] = "BitsPerSec";
inline constexpr char DataBits[] = "DataBits";
inline constexpr char Parity[] = "Parity";
inline constexpr char StopBits[] = "StopBits";
inline constexpr char ClearDisplay[] = "ClearDisplay";
// The order here is Start1, Start2, End1, End2, while ProgramSettings holds start1, end1, start2,
// end2 and goes on to start4 and end4. This table has names for the first two pairs only, so a
// loop over four pairs would ask for fields that have no constant here.
inline constexpr char Start1[] = "Start1";
inline constexpr char Start2[] = "Start2";
inline constexpr char End1[] = "End1";
inline constexpr char End2[] = "End2";
inline constexpr char ScrollMsg1[] = "ScrollMsg1";
inline constexpr char ScrollMsg2[] = "ScrollMsg2";
inline constexpr char UpdateTracker[] = "UpdateTracker";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelDef

// The users and their rights; one record per user. Every field after UserName and Password is a
// right: a Boolean read where the action is offered.
namespace KvelUsr {
inline constexpr char TableName[] = "KvelUsr";
// The KvelTim table spells its user field "Username". Use each table's own constant when matching
// records of the two, since the texts differ in the case of one letter and are not equal in a
// plain comparison.
inline constexpr char UserName[] = "UserName";
// KvelStr has a Password field of its own with the same text. The namespace is the only sign of
// which table is meant.
inline constexpr char Password[] = "Password";
inline constexpr char CusAdd[] = "CusAdd";
inline constexpr char CusModify[] = "CusModify";
inline constexpr char CusDelete[] = "CusDelete";
inline constexpr char CusFile[] = "CusFile";
// CusFile and CusFile01 to CusFile05 are six separate fields: the numbered ones are not parts of
// CusFile, and setting it does not set them. They are plain constants with the two digits written
// out, so there is no stem to call with a number.
inline constexpr char CusFile01[] = "CusFile01";
inline constexpr char CusFile02[] = "CusFile02";
inline constexpr char CusFile03[] = "CusFile03";
inline constexpr char CusFile04[] = "CusFile04";
inline constexpr char CusFile05[] = "CusFile05";
inline constexpr char CusReports[] = "CusReports";
inline constexpr char CusLabels[] = "CusLabels";
inline constexpr char SupAdd[] = "SupAdd";
inline constexpr char SupModify[] = "SupModify";
inline constexpr char SupDelete[] = "SupDelete";
inline constexpr char SupFile[] = "SupFile";
inline constexpr char SupFile01[] = "SupFile01";
inline constexpr char SupFile02[] = "SupFile02";
inline constexpr char SupFile03[] = "SupFile03";
inline constexpr char SupFile04[] = "SupFile04";
inline constexpr char SupFile05[] = "SupFile05";
inline constexpr char SupReports[] = "SupReports";
inline constexpr char SupLabels[] = "SupLabels";
inline constexpr char ItmAdd[] = "ItmAdd";
inline constexpr char ItmModify[] = "ItmModify";
inline constexpr char ItmDelete[] = "ItmDelete";
inline constexpr char ItmFile[] = "ItmFile";
// This family runs to 09, while the CusFile and SupFile families end at 05. Code that goes through
// the numbers needs a limit for each family; "CusFile06" would name a field that has no constant
// here.
inline constexpr char ItmFile01[] = "ItmFile01";
inline constexpr char ItmFile02[] = "ItmFile02";
inline constexpr char ItmFile03[] = "ItmFile03";
inline constexpr char ItmFile04[] = "ItmFile04";
inline constexpr char ItmFile05[] = "ItmFile05";
inline constexpr char ItmFile06[] = "ItmFile06";
inline constexpr char ItmFile07[] = "ItmFile07";
inline constexpr char ItmFile08[] = "ItmFile08";
inline constexpr char ItmFile09[] = "ItmFile09";
inline constexpr char ItmTransFile[] = "ItmTransFile";
// The numbered names drop the word File: they are "ItmTrans01" to "ItmTrans05", beside the
// unnumbered "ItmTransFile". A name built by adding a number to ItmTransFile would match none of
// them.
inline constexpr char ItmTrans01[] = "ItmTrans01";
inline constexpr char ItmTrans02[] = "ItmTrans02";
inline constexpr char ItmTrans03[] = "ItmTrans03";
inline constexpr char ItmTrans04[] = "ItmTrans04";
inline constexpr char ItmTrans05[] = "ItmTrans05";
inline constexpr char ItmTransIn[] = "ItmTransIn";
inline constexpr char ItmTransOut[] = "ItmTransOut";
inline constexpr char ItmReports[] = "ItmReports";
inline constexpr char InvReports[] = "InvReports";
inline constexpr char InvTrnReports[] = "InvTrnReports";
inline constexpr char ItmLabels[] = "ItmLabels";
inline constexpr char ItmTrnRevision[] = "ItmTrnRevision";
inline constexpr char ItmReorder[] = "ItmReorder";
inline constexpr char SalTransactions[] = "SalTransactions";
inline constexpr char SalToday[] = "SalToday";
// These six have a single digit, unlike "CusFile01" or "POReport01". A name built with two digits,
// such as "SalReports01", does not match the stored "SalReports1".
inline constexpr char SalReports1[] = "SalReports1";
inline constexpr char SalReports2[] = "SalReports2";
inline constexpr char SalReports3[] = "SalReports3";
inline constexpr char SalReports4[] = "SalReports4";
inline constexpr char SalReports5[] = "SalReports5";
inline constexpr char SalReports6[] = "SalReports6";
inline constexpr char DisplayDailyTotals[] = "DisplayDailyTotals";
inline constexpr char PrintDailyTotals[] = "PrintDailyTotals";
inline constexpr char OpenDrawer[] = "OpenDrawer";
inline constexpr char POAdd[] = "POAdd";
inline constexpr char POModify[] = "POModify";
inline constexpr char PODelete[] = "PODelete";
inline constexpr char POFile[] = "POFile";
inline constexpr char POPrint[] = "POPrint";
inline constexpr char POPost[] = "POPost";
inline constexpr char POReport01[] = "POReport01";
inline constexpr char POReport02[] = "POReport02";
inline constexpr char CatAdd[] = "CatAdd";
inline constexpr char CatModify[] = "CatModify";
inline constexpr char CatDelete[] = "CatDelete";
inline constexpr char CatFile[] = "CatFile";
inline constexpr char CatReports[] = "CatReports";
inline constexpr char RepAdd[] = "RepAdd";
inline constexpr char RepModify[] = "RepModify";
inline constexpr char RepDelete[] = "RepDelete";
// Cancel and Delete are two separate rights here and in the Lay family. The Cat and Cdt families
// have a Delete right but no Cancel right.
inline constexpr char RepCancel[] = "RepCancel";
inline constexpr char RepFile[] = "RepFile";
inline constexpr char RepReports[] = "RepReports";
inline constexpr char RepTransIn[] = "RepTransIn";
inline constexpr char RepTransOut[] = "RepTransOut";
inline constexpr char LayAdd[] = "LayAdd";
inline constexpr char LayModify[] = "LayModify";
inline constexpr char LayDelete[] = "LayDelete";
inline constexpr char LayCancel[] = "LayCancel";
inline constexpr char LayFile[] = "LayFile";
inline constexpr char LayReports[] = "LayReports";
inline constexpr char CdtAdd[] = "CdtAdd";
inline constexpr char CdtModify[] = "CdtModify";
inline constexpr char CdtDelete[] = "CdtDelete";
inline constexpr char CdtFile[] = "CdtFile";
inline constexpr char CdtReports[] = "CdtReports";
inline constexpr char TimeReport[] = "TimeReport";
inline constexpr char SetCompany[] = "SetCompany";
inline constexpr char SetSystem[] = "SetSystem";
inline constexpr char SetMaintenance[] = "SetMaintenance";
inline constexpr char SetItmLabel[] = "SetItmLabel";
inline constexpr char SetCusLabel[] = "SetCusLabel";
inline constexpr char SetSupLabel[] = "SetSupLabel";
inline constexpr char UtyExport[] = "UtyExport";
inline constexpr char UtyCusFile[] = "UtyCusFile";
inline constexpr char UtySupFile[] = "UtySupFile";
inline constexpr char UtyItmFile[] = "UtyItmFile";
inline constexpr char UtyVerify[] = "UtyVerify";
inline constexpr char UtyRebuild[] = "UtyRebuild";
inline constexpr char UtyBackup[] = "UtyBackup";
inline constexpr char UtyExpSales[] = "UtyExpSales";
inline constexpr char UtyAddUser[] = "UtyAddUser";
inline constexpr char UtyChangePassword[] = "UtyChangePassword";
inline constexpr char UtyChangeUserName[] = "UtyChangeUserName";
inline constexpr char AllowOversell[] = "AllowOversell";
inline constexpr char AllowReturn[] = "AllowReturn";
inline constexpr char ReportsDisplayCost[] = "ReportsDisplayCost";
// Indexes
inline constexpr char ByUserName[] = "By User Name";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelUsr

// The stores of the chain; one record per store. The file carries the description "KVEL Stores".
namespace KvelStr {
inline constexpr char TableName[] = "KvelStr";
// This is text for the description of the table and not a field name, so it must not be used to
// look up a field. A TableLayout carries such a text in its description member, and
// buildDictionary() copies it into the dictionary.
inline constexpr char FileDescription[] = "KVEL Stores";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char StoreName[] = "StoreName";
inline constexpr char StoreIP[] = "StoreIP";
inline constexpr char Telephone[] = "Telephone";
inline constexpr char Password[] = "Password";
inline constexpr char StoreNotes[] = "StoreNotes";
// The nine names from here to RemWorkHours share a prefix but have no number, so they cannot be
// reached by counting; code has to name each one.
inline constexpr char RemClients[] = "RemClients";
inline constexpr char RemItems[] = "RemItems";
inline constexpr char RemSales[] = "RemSales";
inline constexpr char RemItemTrans[] = "RemItemTrans";
inline constexpr char RemPurchOrders[] = "RemPurchOrders";
inline constexpr char RemRepairs[] = "RemRepairs";
inline constexpr char RemLayaways[] = "RemLayaways";
// The singular is part of the stored name, although RemRepairs and RemLayaways beside it are
// plural. "RemCreditNotes" would be a different field.
inline constexpr char RemCreditNote[] = "RemCreditNote";
inline constexpr char RemWorkHours[] = "RemWorkHours";
inline constexpr char PriceCode[] = "PriceCode";
// Indexes
inline constexpr char StoreNumber[] = "Store Number";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelStr

// The audit tracker; one record per event.
namespace KvelTrk {
inline constexpr char TableName[] = "KvelTrk";
inline constexpr char TransNo[] = "TransNo";
inline constexpr char Date[] = "Date";
inline constexpr char UserName[] = "UserName";
inline constexpr char CompName[] = "CompName";
inline constexpr char Reference[] = "Reference";
inline constexpr char Code[] = "Code";
// Here Description is a plain string, while KvelDef::Description is a numbered run that has to be
// called. Code moved from one table to the other does not compile unchanged.
inline constexpr char Description[] = "Description";
// Indexes
inline constexpr char ByTransactionDate[] = "By Transaction Date";
// An index has a name of its own, with spaces, apart from the field it may be built on: "By
// Reference" names the index and "Reference" the field. Passing one where the other is expected
// still compiles, as both are character arrays.
inline constexpr char ByReference[] = "By Reference";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelTrk

// The work-hours time sheet. Its user field is spelled "Username", where the other tables have "UserName".
namespace KvelTim {
inline constexpr char TableName[] = "KvelTim";
inline constexpr char StoreNo[] = "StoreNo";
// The spelling is the stored one. Changing it to match the other tables would name a field that
// existing files do not have under exactly that text.
inline constexpr char Username[] = "Username";
inline constexpr char Date[] = "Date";
// Start and End come twice, once with Time and once with Comp. The four are separate text
// constants of the same type, so the compiler does not notice when a Time name is used in place of
// a Comp name.
inline constexpr char TimeStart[] = "TimeStart";
inline constexpr char TimeEnd[] = "TimeEnd";
inline constexpr char CompStart[] = "CompStart";
inline constexpr char CompEnd[] = "CompEnd";
// Indexes
inline constexpr char ByDate[] = "By Date";
// KvelUsr has an index with this same text. Index names belong to their table, so the two do not
// clash, and this one keeps the spelling "User Name" although the field is "Username".
inline constexpr char ByUserName[] = "By User Name";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelTim

