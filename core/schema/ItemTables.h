// Names of the item master tables: the items, the item transactions, the categories, the
// sub-category descriptions and the suppliers. Code names a field by these constants, so that a
// misspelt name does not compile; a field of a numbered run is named by calling its stem with the
// number: KvelItm::LastQty(slot) for the purchase cost history (slot 1 the newest lot), and the
// monthly fields by month 1 to 12, KvelItm::MQtySold1(month) this year, MQtySold2(month) the year before.
#pragma once

#include "TableLayout.h"

// Items; one record per item code and store.
namespace KvelItm {
inline constexpr char TableName[] = "KvelItm";
inline constexpr char RecID[] = "RecID";
inline constexpr char Code[] = "Code";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char Description1[] = "Description1";
inline constexpr char Description2[] = "Description2";
inline constexpr char BarcodeVal[] = "BarcodeVal";
inline constexpr char Barcode[] = "Barcode";
inline constexpr char Remarks[] = "Remarks";
inline constexpr char Category1[] = "Category1";
inline constexpr char Category2[] = "Category2";
inline constexpr char Type[] = "Type";
inline constexpr char SubCategory[] = "SubCategory";
inline constexpr char ItemUnit[] = "ItemUnit";
inline constexpr char Location[] = "Location";
inline constexpr char MinimumQty[] = "MinimumQty";
inline constexpr char MaximumQty[] = "MaximumQty";
inline constexpr char MinDiscount[] = "MinDiscount";
inline constexpr char MaxDiscount[] = "MaxDiscount";
inline constexpr char PointRate[] = "PointRate";
inline constexpr char RegularPrice[] = "RegularPrice";
inline constexpr char MSRPrice[] = "MSRPrice";
inline constexpr char WholesalePrice[] = "WholesalePrice";
inline constexpr char SalePrice[] = "SalePrice";
inline constexpr char SaleStart[] = "SaleStart";
inline constexpr char SaleEnd[] = "SaleEnd";
inline constexpr char Quantity1[] = "Quantity1";
inline constexpr char QtyPrice1[] = "QtyPrice1";
inline constexpr char Quantity2[] = "Quantity2";
inline constexpr char QtyPrice2[] = "QtyPrice2";
inline constexpr char Active[] = "Active";
inline constexpr char GSTTaxable[] = "GSTTaxable";
inline constexpr char PSTTaxable[] = "PSTTaxable";
inline constexpr char Commission[] = "Commission";
inline constexpr char Oversell[] = "Oversell";
inline constexpr char PrintLabels[] = "PrintLabels";
inline constexpr char Weight[] = "Weight";
inline constexpr char Supplier[] = "Supplier";
inline constexpr char QtyMinSell[] = "QtyMinSell";
inline constexpr char QtyOnHand[] = "QtyOnHand";
inline constexpr char QtyLayAway[] = "QtyLayAway";
inline constexpr char QtyOrdered[] = "QtyOrdered";
inline constexpr char TotalQtyBought[] = "TotalQtyBought";
inline constexpr char TotalQtySold[] = "TotalQtySold";
inline constexpr char LastYearQty[] = "LastYearQty";
inline constexpr char TotalAvgPrice[] = "TotalAvgPrice";
inline constexpr char TotalAvgCost[] = "TotalAvgCost";
inline constexpr char RecentCost[] = "RecentCost";
inline constexpr char LastDateSold[] = "LastDateSold";
inline constexpr char LastDateBought[] = "LastDateBought";
inline constexpr NumberedField LastPurQty{.stem = "LastPurQty"};
inline constexpr NumberedField LastQty{.stem = "LastQty"};
inline constexpr NumberedField LastCost{.stem = "LastCost"};
inline constexpr NumberedField LastDate{.stem = "LastDate"};
inline constexpr NumberedField LastRefer{.stem = "LastRefer"};
inline constexpr NumberedField LastSupplier{.stem = "LastSupplier"};
inline constexpr NumberedField MQtySold1{.stem = "MQtySold1", .digits = 2};
inline constexpr NumberedField MQtySold2{.stem = "MQtySold2", .digits = 2};
inline constexpr NumberedField MQtyBought1{.stem = "MQtyBought1", .digits = 2};
inline constexpr NumberedField MQtyBought2{.stem = "MQtyBought2", .digits = 2};
inline constexpr NumberedField AddDescription{.stem = "AddDescription"};
inline constexpr char PicFileName[] = "PicFileName";
inline constexpr char QtyCounted[] = "QtyCounted";
inline constexpr char CountedCost[] = "CountedCost";
inline constexpr char PhyUserName[] = "PhyUserName";
inline constexpr char Notes[] = "Notes";
inline constexpr char UserName[] = "UserName";
inline constexpr char DateModified[] = "DateModified";
// Indexes
inline constexpr char ByItemCode[] = "By Item Code";
inline constexpr char ByItemDescription[] = "By Item Description";
inline constexpr char ByBarcode[] = "By Barcode";
inline constexpr char ByStore[] = "By Store";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelItm

// Item transactions; one record per movement of stock. Type is the item transaction type.
namespace KvelItr {
inline constexpr char TableName[] = "KvelItr";
inline constexpr char Code[] = "Code";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char Date[] = "Date";
inline constexpr char Description[] = "Description";
inline constexpr char InvTransNo[] = "InvTransNo";
inline constexpr char Reference[] = "Reference";
inline constexpr char Type[] = "Type";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char Price[] = "Price";
inline constexpr char Amount[] = "Amount";
inline constexpr char Cost[] = "Cost";
inline constexpr char Supplier[] = "Supplier";
inline constexpr char SuppName[] = "SuppName";
inline constexpr char ReceiptNo[] = "ReceiptNo";
inline constexpr char UserName[] = "UserName";
// Indexes
inline constexpr char ByItemCode[] = "By Item Code";
inline constexpr char ByTransactionDate[] = "By Transaction Date";
inline constexpr char BySupCusCode[] = "By SupCus Code";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelItr

// Item categories.
namespace KvelCat {
inline constexpr char TableName[] = "KvelCat";
inline constexpr char Code[] = "Code";
inline constexpr char Description1[] = "Description1";
inline constexpr char Description2[] = "Description2";
inline constexpr char UserName[] = "UserName";
inline constexpr char DateModified[] = "DateModified";
// Indexes
inline constexpr char ByCategoryCode[] = "By Category Code";
inline constexpr char ByCategoryDescription[] = "By Category Description";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelCat

// Sub-category descriptions; one record per category and sub-category.
namespace KvelDes {
inline constexpr char TableName[] = "KvelDes";
inline constexpr char RecID[] = "RecID";
inline constexpr char Category[] = "Category";
inline constexpr char SubCategory[] = "SubCategory";
inline constexpr char Description1[] = "Description1";
inline constexpr char Description2[] = "Description2";
inline constexpr NumberedField AddDescription{.stem = "AddDescription"};
inline constexpr char UserName[] = "UserName";
inline constexpr char DateModified[] = "DateModified";
// Indexes
inline constexpr char ByCategory[] = "By Category";
inline constexpr char ByCategoryDescription[] = "By Category Description";
inline constexpr char BySubCategory[] = "By SubCategory";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelDes

// Suppliers; one record per supplier code and store.
namespace KvelSup {
inline constexpr char TableName[] = "KvelSup";
inline constexpr char Code[] = "Code";
inline constexpr char StoreNo[] = "StoreNo";
inline constexpr char Name[] = "Name";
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
inline constexpr char WebAddress[] = "WebAddress";
inline constexpr char Contact[] = "Contact";
inline constexpr char DateEntered[] = "DateEntered";
inline constexpr char PrintLabels[] = "PrintLabels";
inline constexpr char Active[] = "Active";
inline constexpr char TotalOrders[] = "TotalOrders";
inline constexpr char TotalInvoice[] = "TotalInvoice";
inline constexpr char LastYearInv[] = "LastYearInv";
inline constexpr char LastInvDate[] = "LastInvDate";
inline constexpr char LastInvAmt[] = "LastInvAmt";
inline constexpr char Language[] = "Language";
inline constexpr char PriceCostRatio[] = "PriceCostRatio";
inline constexpr NumberedField MPurchases1{.stem = "MPurchases1", .digits = 2};
inline constexpr NumberedField MPurchases2{.stem = "MPurchases2", .digits = 2};
inline constexpr char Remarks[] = "Remarks";
inline constexpr char Notes[] = "Notes";
inline constexpr char UserName[] = "UserName";
inline constexpr char DateModified[] = "DateModified";
// Indexes
inline constexpr char BySupplierCode[] = "By Supplier Code";
inline constexpr char BySupplierName[] = "By Supplier Name";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelSup

