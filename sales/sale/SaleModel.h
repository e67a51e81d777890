// The sale being entered, without a window: its lines (a memory table on the temporary database), every
// value the sale screen shows, and the rules that tie them together. The sale screen is a view over it:
// it hands each change the cashier makes to one call here and shows what the model then holds; the
// model's messages and questions reach the cashier through the ask callback (ShowDialog).
//
// Sale rules:
//  (1) the rules run in entry mode only; a shown (posted) sale is data and nothing recomputes it;
//  (2) a value's rule runs when the value changes, by the cashier or by another rule; setting a value to
//      what it already holds runs nothing, so no two rules can chase each other. One change runs in one
//      order: code -> quantity price rule -> rate and price -> totals -> Amount1 := amount due ->
//      balancing of the payment lines -> change due -> proposed credit note;
//  (3) a line's amount ExtAmount = DollarValue(Quantity x Price), kept with the line;
//  (4) the lines are kept in LineOrder (a description line right after its item line); RecId is the
//      number the messages show;
//  (5) the model reads the items, clients, layaways, repairs and credit notes through cursors of its
//      own, so nothing it does moves a cursor another window stands on; its only write is an item made
//      active again at the cashier's word;
//  (6) a layaway number is a whole number; a credit note chosen on one payment line redeems its own
//      amount and is not offered on the other lines.
#pragma once

#include "SaleSupport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class Database;
class Table;

// The lines table: its fields in their order, then the hidden line order.
namespace SaleLineFields {
inline constexpr char RecId[] = "RecId";
inline constexpr char Code[] = "Code";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Barcode[] = "Barcode";
inline constexpr char Description[] = "Description";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char RetailPrice[] = "RetailPrice";
inline constexpr char DiscountRate[] = "DiscountRate";
inline constexpr char Price[] = "Price";
inline constexpr char Commission[] = "Commission";
inline constexpr char AddDiscount[] = "AddDiscount";
inline constexpr char GSTTaxable[] = "GSTTaxable";
inline constexpr char PSTTaxable[] = "PSTTaxable";
inline constexpr char MaxDiscount[] = "MaxDiscount";
inline constexpr char FixedDiscount[] = "FixedDiscount";
inline constexpr char ExtAmount[] = "ExtAmount";
inline constexpr char Remarks[] = "Remarks";
inline constexpr char Picture[] = "Picture";
inline constexpr char LineOrder[] = "LineOrder";
inline constexpr char ByLineOrder[] = "By LineOrder";
inline constexpr char ByRecId[] = "By RecId";
} // namespace SaleLineFields

// The settings of the defaults and company records the sale rules read, as values.
struct SaleSettings {
    TaxRates taxes;
    CurrencyRates rates;
    bool strictDiscount = false; // "StrictDiscount"
    int printDescription = 0; // "PrintDescription": 1 the line shows Description2, 2 it follows as a text line
    bool printAddDescr = false; // "PrintAddDescr"
    std::array<bool, 12> printAddDescrN = {}; // "PrintAddDescr1".."12"
    std::array<QString, 12> descriptionN = {}; // "Description1".."12" (the captions)
    int retailPriceLevel = 0; // "RetailPrice"
    int catLength = 0; // "CatLength"
    QString addDiscountPass; // "AddDiscountPass"
    QString addFullDiscountPass; // "AddFullDiscountPass"
    Currency maxAddDiscount; // "MaxAddDiscount", percent
    qint64 lastLayawayNo = 0; // "LastLayawayNo"
    qint64 lastCreditNo = 0; // "LastCreditNo"
    bool repGSTTaxable = false, repPSTTaxable = false, repCommission = false; // defaults of a repair
    int cusLanguage = 0; // "CusLanguage"
    QString userName; // the "User Name" setting
    QString pictureFolder; // where item pictures are kept ("" : none)
};

// One line as the model holds it.
struct SaleLine {
    qint64 recId = 0;
    QString code;
    QString itemCode; // the item's code when Code names an active item, else empty
    QString barcode;
    QString description;
    double quantity = 0;
    Currency retailPrice, discountRate, price;
    bool commission = false;
    Currency addDiscount;
    bool gstTaxable = false, pstTaxable = false;
    Currency maxDiscount;
    bool fixedDiscount = false;
    QString remarks, picture;
    qint64 lineOrder = 0;
    Currency extAmount() const { return LineAmount(price, quantity); }
};

// The client section.
struct SaleClient {
    QString telephone, custName, address1, address2, city, province, postCode, telephone1, telephone2, ext1,
        ext2, faxNumber, cellNumber, email, region, remarks;
    int language = 0;
    std::array<QString, 4> mailDate;
    bool detailsEditable = true; // the box "Client Details" and CustName
};

// Bounds of an editor; an editor with both at 0 takes nothing.
struct ValueBounds {
    Currency minValue, maxValue;
};

class SaleModel {
public:
    // dbTmp holds the lines; dbKvel the items, clients, layaways, repairs and credit notes.
    SaleModel(Database& dbTmp, Database& dbKvel, const SaleSettings& settings, SaleAsk ask,
              std::function<QDate()> today = [] { return QDate::currentDate(); });
    ~SaleModel();

    Table& DetFile(); // the lines, in line order
    const QList<SaleLine>& lines() const { return m_lines; }
    const SaleSettings& settings() const { return m_settings; }

    // Life cycle.
    void StartNewSale();
    bool EntryMode = false;

    // Lines. index is the line's place in line order.
    int DetFileNewRecord(); // appends an empty line, answers its index
    // A shown sale's lines, in their order, as they were stored (view mode: nothing recomputes them).
    void ShowLines(const QList<SaleLine>& lines);
    // A posted line re-entered for a revision: its code, quantity, rate and price pass through the line
    // rules in that order, its stored description, list price, share of the additional discount and
    // tax flags are kept; no description lines follow. Answers its index.
    int AppendRevisedLine(const SaleLine& posted);
    // The description typed in the grid (a text line's text, or an item line's own wording).
    void setLineDescription(int index, const QString& text);
    Database& KvelDatabase() { return m_dbKvel; }
    void DetFileCodeChange(int index, const QString& code);
    void DetFileQuantityChange(int index, double quantity);
    void DetFileDiscountRateChange(int index, Currency rate, bool typedByUser);
    void DetFilePriceChange(int index, Currency price);
    // Stores the line; false when it was refused (unknown code: beep, message, line restarted).
    bool DetFileBeforePost(int index);
    void AddDescriptionLines(int index);
    int InsertDescriptionLine(int afterIndex, const QString& text);
    void deleteLine(int index);
    bool SetLineFocusable(int index) const; // Quantity, Price, Discount Rate and Picture take the focus
    // Enter or Tab in an empty description of a line without item: the line goes, the focus to SubTotal.
    bool EndOfLines(int index, const QString& descriptionText);
    QString ItemCodeDisplayText(int index) const;
    QString QuantityDisplayText(int index) const;
    static QString MoneyDisplayText(Currency value); // "" for 0
    // The popup menu: 1020 default prices, 1030 a global rate (nullopt: cancelled), 1040 a fixed amount.
    void ResetToDefaultPrices();
    void SetGlobalDiscount(std::optional<Currency> rate);
    void SetFixedDiscount(std::optional<Currency> amount);
    ValueBounds DiscountRateBounds(int focusedIndex) const;
    // The text an editor shows when it refuses a value outside its bounds (the rate column, the deposit
    // and the additional-discount rate).
    static QString ValueValidate(const ValueBounds& bounds);

    // Additional discount.
    void AddDiscountPassChange(const QString& text);
    void AddDiscountRateChange(Currency rate);
    void AddDiscountAmtChange(Currency amount);
    QString edAddDiscountPass;
    Currency edAddDiscount, edAddDiscountAmt;
    bool AddDiscountEnabled = false;
    ValueBounds AddDiscountBounds;

    // Totals.
    void RecalcSaleTotals();
    void SubTotalExit(Currency typed);
    void OrderTotalExit(Currency typed);
    // Enter in OrderTotal; when OrderTotal next takes the focus the payment page is shown (true).
    void OrderTotalKeyEnter();
    bool OrderTotalEnter();
    std::array<Currency, 5> FooterSums() const; // GST base, PST base, commission base, retail, lines' total
    Currency SubTotal, TotalGST, TotalPST, OrderTotal, TotalCurrency1, TotalCurrency2, Discount, Commission;
    Currency AmountDue() const;

    // Deposit (layaway plan).
    bool DepositChange(Currency deposit); // false: outside its bounds, nothing changed
    Currency Deposit, edDepositGST, edDepositPST, TotalDeposit, Balance;
    bool DepositEnabled = false;
    ValueBounds DepositBounds;

    // Payments.
    void AmountChange(int line, Currency amount, bool typedByUser); // line 1 to 3
    void PaymentTypeChange(int line, int paymentType);
    void CreditNoteChange(int line, const QString& creditNo);
    void PaymentTypeExit(int line);
    void AmountExit();
    QStringList CreditNotesOffered(int line) const; // the notes of CdtFile not chosen on another line
    std::array<int, 3> PaymentType = { 0, 0, 0 };
    std::array<Currency, 3> Amount;
    std::array<QString, 3> CreditNoRec;
    std::array<bool, 3> CreditNoRecVisible = { false, false, false };
    std::array<bool, 3> AmountEnabled = { true, true, true };
    Currency ChangeDue;
    QString CreditNoGiven;

    // Client.
    void TelephoneChange(const QString& telephone);
    SaleClient Client;
    static QStringList CityList();
    static QStringList ProvinceList();
    static QStringList LanguageList();

    // Layaway.
    void LayawayChange(bool checked);
    // The typed number; false (and the field keeps its text) when it is no whole number.
    bool LayawayNoChange(const QString& text);
    void LayawayNoExit();
    void ExistingLayawayChange(bool checked);
    void LayawayNoLookupChange(const QString& controlNo);
    bool Layaway = false, ExistingLayaway = false;
    QString LayawayNo, LayawayNoLookup;
    bool LayawayPageEnabled = true, RepairPageEnabled = true, LinesLocked = false, NavigatorEnabled = true;
    bool ClientBoxEnabled = true, RepairBoxEnabled = true; // "Client Details", "Client"; "Repair Details", "Repair Descriptions:"
    std::array<Currency, 10> LayawayDeposits; // Deposit0..Deposit9 of the chosen layaway

    // Repair.
    void RepairNoLookupChange(const QString& repairNo);
    void RepairPriceChange(Currency price);
    void RepairFlagsChange(bool gst, bool pst, bool commission);
    void cxGroupBox8Exit();
    QString RepairNo, RepairNoLookup, RepairDescription, RepairDescription2;
    Currency RepairPrice, RepairCost;
    bool RepGSTTaxable = false, RepPSTTaxable = false, RepCommission = false;

    QString StoreNo = QStringLiteral("0");
    QString SalesPerson;

    // Guards of the rules.
    bool SuppressRecalc = false, AdjustingPrice = false, QuietDiscountCheck = false, PendingDescriptions = false,
         LoadingSale = false, TotalEntered = false, RevisingSale = false;

    // Set when a line was refused and the window is to restart it (WM_RESTARTLINE); the window clears it.
    bool RestartLinePending = false;
    // Set when the cashier typed a payment amount, for the window to update the pole display.
    bool PoleLinePending = false;

private:
    struct Cursors;
    SaleLine& line(int index) { return m_lines[index]; }
    void storeLine(int index);
    void reloadLinesTable();
    void quantityPriceRule(int index);
    void discountRateRule(int index);
    void setAmount(int index, Currency amount);
    void runAmountRule(int index);
    void updateChangeDue();
    void creditNoteRule(int fromChoice);
    Currency creditNoteAmount(const QString& creditNo) const;
    Currency paymentRate(int line) const;
    void addDiscountRateRule();
    void setDepositBounds();
    void clearRepair();
    int storeNoValue() const;

    Database& m_dbTmp;
    Database& m_dbKvel;
    SaleSettings m_settings;
    SaleAsk m_ask;
    std::function<QDate()> m_today;
    std::unique_ptr<Cursors> m_cursors;
    QList<SaleLine> m_lines;
    qint64 m_nextRecId = 1;
};
