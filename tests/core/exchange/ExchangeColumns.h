// The three exchange files' records written out field by field, as the stores agree on them: the
// position of each field, the table field it carries and how its value is written. Kept apart from the
// program's own layouts, so that a test compares the program with this table and never with itself.
#pragma once

#include <QList>
#include <QString>

namespace ExchangeColumns {

// How a value is written:
//  Text          as stored;
//  Memo          as stored, with LF as the character 1 and CR as the character 2;
//  Whole         rounded to a whole number;
//  TwoDecimals   a point and exactly two decimals;
//  DayNumber     whole days since 30 December 1899, 0 for no date;
//  UpperBoolean  "TRUE" or "FALSE";
//  TextForm      the field's own text: "True"/"False", integers in decimal, texts as stored.
enum class Form { Text, Memo, Whole, TwoDecimals, DayNumber, UpperBoolean, TextForm };

// Where the value comes from.
enum class Source { Line, Item, Store, Company, Defaults };

// One field of a record after expansion: its place, the table field to read, the record that field
// belongs to and the way it is written. A test can walk a list of these and compare each position
// with what the program wrote. The defaults describe an item field written as stored, which is the
// commonest case in the item file.
struct Column {
    int position = 0;  // from 1
    QString field;
    Form form = Form::Text;
    Source source = Source::Item;
};

// A run of fields: one field, or fields named stem + number for numbers from..to (digits wide).
struct Span {
    // Position of the first field in the run; the others follow it without gaps.
    int first = 0;
    // The full field name, or only its stem when the run is numbered. It is read as Latin-1 and
    // has to be set, as there is no useful default.
    const char* field = nullptr;
    Form form = Form::Text;
    Source source = Source::Item;
    // A negative value marks a single field without a number. Zero cannot be the mark, because
    // some runs really start at 0, such as "PaymentType" with its first field "PaymentType00".
    int from = -1;
    // The last number, itself included. It is read only when from is 0 or more.
    int to = -1;
    // The least number of digits, filled with zeros on the left: with 2, number 7 becomes "07";
    // with 1, it stays "7" and 12 is still written in full as "12".
    int digits = 1;
};

// Turns the short notation into one Column per field, in the order given. Positions are taken from
// the spans and not counted here, so each span's first must be the previous first plus the number
// of fields in the previous span. When a run is made longer, every span after it has to be moved
// by the same amount.
inline QList<Column> expand(std::initializer_list<Span> spans)
{
    QList<Column> columns;
    for (const Span& s : spans) {
        if (s.from < 0) {
            columns.append({.position = s.first, .field = QString::fromLatin1(s.field), .form = s.form, .source = s.source});
            continue;
        }
        // Both ends are included. For "PaymentType" with first 76, from 0, to 11 and digits 2, n =
        // 0 gives position 76 and "PaymentType00", and n = 11 gives position 87 and
        // "PaymentType11"; the next span therefore starts at 88. A run whose to is below its from
        // adds nothing.
        for (int n = s.from; n <= s.to; ++n)
            columns.append({.position = s.first + n - s.from,
                            .field = QString::fromLatin1(s.field) + QStringLiteral("%1").arg(n, s.digits, 10, QLatin1Char('0')),
                            .form = s.form,
                            .source = s.source});
    }
    return columns;
}

// The item file of a transfer out: 51 fields, none after the last.
inline const QList<Column>& itemFile()
{
    // Built on the first call and then shared by all callers, so the returned reference stays
    // valid until the program ends. Only the first two fields come from the transfer line; the
    // rest name no source and so come from the item. Where no form is given, the text is written
    // as stored. The run of twelve "AddDescription" fields fills positions 38 to 49, which is why
    // "PicFileName" stands at 50. Designated initialisers must keep the order in which Span
    // declares its members.
    static const QList<Column> columns = expand({
        {.first = 1, .field = "Quantity", .form = Form::Whole, .source = Source::Line},
        {.first = 2, .field = "Cost", .form = Form::TwoDecimals, .source = Source::Line},
        {.first = 3, .field = "Code"},
        {.first = 4, .field = "Barcode"},
        {.first = 5, .field = "BarcodeVal"},
        {.first = 6, .field = "Description1"},
        {.first = 7, .field = "RegularPrice", .form = Form::TwoDecimals},
        {.first = 8, .field = "MSRPrice", .form = Form::TwoDecimals},
        {.first = 9, .field = "WholesalePrice", .form = Form::TwoDecimals},
        {.first = 10, .field = "Description2"},
        {.first = 11, .field = "Remarks"},
        {.first = 12, .field = "Category1"},
        {.first = 13, .field = "Category2"},
        {.first = 14, .field = "Type", .form = Form::Whole},
        {.first = 15, .field = "SubCategory"},
        {.first = 16, .field = "ItemUnit"},
        {.first = 17, .field = "Location"},
        {.first = 18, .field = "MinimumQty", .form = Form::Whole},
        {.first = 19, .field = "MaximumQty", .form = Form::Whole},
        {.first = 20, .field = "MinDiscount", .form = Form::TwoDecimals},
        {.first = 21, .field = "MaxDiscount", .form = Form::TwoDecimals},
        {.first = 22, .field = "PointRate", .form = Form::TwoDecimals},
        {.first = 23, .field = "SalePrice", .form = Form::TwoDecimals},
        {.first = 24, .field = "SaleStart", .form = Form::DayNumber},
        {.first = 25, .field = "SaleEnd", .form = Form::DayNumber},
        {.first = 26, .field = "Quantity1", .form = Form::Whole},
        {.first = 27, .field = "QtyPrice1", .form = Form::TwoDecimals},
        {.first = 28, .field = "Quantity2", .form = Form::Whole},
        {.first = 29, .field = "QtyPrice2", .form = Form::TwoDecimals},
        {.first = 30, .field = "GSTTaxable", .form = Form::UpperBoolean},
        {.first = 31, .field = "PSTTaxable", .form = Form::UpperBoolean},
        {.first = 32, .field = "Commission", .form = Form::UpperBoolean},
        {.first = 33, .field = "Oversell", .form = Form::UpperBoolean},
        {.first = 34, .field = "PrintLabels", .form = Form::UpperBoolean},
        {.first = 35, .field = "Weight", .form = Form::TwoDecimals},
        {.first = 36, .field = "Supplier"},
        {.first = 37, .field = "QtyMinSell", .form = Form::Whole},
        {.first = 38, .field = "AddDescription", .from = 1, .to = 12},
        {.first = 50, .field = "PicFileName"},
        {.first = 51, .field = "Notes", .form = Form::Memo},
    });
    return columns;
}

// The store list "StrExp.txt": 7 fields, none after the last. The password is scrambled.
inline const QList<Column>& storeFile()
{
    // Each row names its source, because leaving it out would mean Item. The notes are the one
    // field written as a memo: their line breaks become the characters 1 and 2, so a note of
    // several lines puts no CR or LF into the record.
    static const QList<Column> columns = expand({
        {.first = 1, .field = "StoreNo", .form = Form::TextForm, .source = Source::Store},
        {.first = 2, .field = "StoreName", .form = Form::TextForm, .source = Source::Store},
        {.first = 3, .field = "StoreIP", .form = Form::TextForm, .source = Source::Store},
        {.first = 4, .field = "Telephone", .form = Form::TextForm, .source = Source::Store},
        {.first = 5, .field = "PriceCode", .form = Form::TextForm, .source = Source::Store},
        {.first = 6, .field = "Password", .form = Form::TextForm, .source = Source::Store},
        {.first = 7, .field = "StoreNotes", .form = Form::Memo, .source = Source::Store},
    });
    return columns;
}

// The settings "DefExp.txt": one record of 120 fields, each followed by a TAB.
inline const QList<Column>& settingsFile()
{
    // Short names for the form and source that most rows below share; a row that differs spells
    // its value out.
    constexpr Form T = Form::TextForm;
    constexpr Source D = Source::Defaults;
    // Positions 1 to 5 come from the company record, all later ones from the defaults. The runs
    // account for the jumps in first: "Description" fills 16 to 27, "TopMsg" 47 to 52 and
    // "PaymentRank" 91 to 102. "PrintAddDescr" appears twice on purpose, once without a number at
    // 63 and then numbered 1 to 12 at 64 to 75. Types 50, 60 and 70 have rows of their own because
    // they do not continue the run, and only 60 and 70 have a rank.
    static const QList<Column> columns = expand({
        {.first = 1, .field = "GSTNumber", .form = T, .source = Source::Company},
        {.first = 2, .field = "PSTNumber", .form = T, .source = Source::Company},
        {.first = 3, .field = "FedTaxRate", .form = Form::TwoDecimals, .source = Source::Company},
        {.first = 4, .field = "ProvTaxRate", .form = Form::TwoDecimals, .source = Source::Company},
        {.first = 5, .field = "GSTPSTTaxable", .form = T, .source = Source::Company},
        {.first = 6, .field = "ItmGSTTaxable", .form = T, .source = D},
        {.first = 7, .field = "ItmPSTTaxable", .form = T, .source = D},
        {.first = 8, .field = "ItmCommission", .form = T, .source = D},
        {.first = 9, .field = "PrintItmLabels", .form = T, .source = D},
        {.first = 10, .field = "CatLength", .form = T, .source = D},
        {.first = 11, .field = "ItemLength", .form = T, .source = D},
        {.first = 12, .field = "MaxDiscount", .form = Form::TwoDecimals, .source = D},
        {.first = 13, .field = "MinimumQty", .form = T, .source = D},
        {.first = 14, .field = "MaximumQty", .form = T, .source = D},
        {.first = 15, .field = "ItmPointRate", .form = Form::TwoDecimals, .source = D},
        {.first = 16, .field = "Description", .form = T, .source = D, .from = 1, .to = 12},
        {.first = 28, .field = "DescPrice", .form = T, .source = D, .from = 1, .to = 3},
        {.first = 31, .field = "QtyVerification", .form = T, .source = D},
        {.first = 32, .field = "CostLabel", .form = T, .source = D},
        {.first = 33, .field = "RepGSTTaxable", .form = T, .source = D},
        {.first = 34, .field = "RepPSTTaxable", .form = T, .source = D},
        {.first = 35, .field = "RepCommission", .form = T, .source = D},
        {.first = 36, .field = "RepDatePromised", .form = T, .source = D},
        {.first = 37, .field = "PrintCusLabels", .form = T, .source = D},
        {.first = 38, .field = "CusPointSystem", .form = T, .source = D},
        {.first = 39, .field = "CusLanguage", .form = T, .source = D},
        {.first = 40, .field = "MailDate", .form = T, .source = D, .from = 1, .to = 4},
        {.first = 44, .field = "SupLanguage", .form = T, .source = D},
        {.first = 45, .field = "PrintSupLabels", .form = T, .source = D},
        {.first = 46, .field = "DefPriceCostRatio", .form = Form::TwoDecimals, .source = D},
        {.first = 47, .field = "TopMsg", .form = T, .source = D, .from = 1, .to = 6},
        {.first = 53, .field = "BottomMsg", .form = T, .source = D, .from = 1, .to = 6},
        {.first = 59, .field = "LayawayMessage", .form = T, .source = D},
        {.first = 60, .field = "CreditNoteMessage", .form = T, .source = D},
        {.first = 61, .field = "SecondCopyMessage", .form = T, .source = D},
        {.first = 62, .field = "AddCopyMessage", .form = T, .source = D},
        {.first = 63, .field = "PrintAddDescr", .form = T, .source = D},
        {.first = 64, .field = "PrintAddDescr", .form = T, .source = D, .from = 1, .to = 12},
        {.first = 76, .field = "PaymentType", .form = T, .source = D, .from = 0, .to = 11, .digits = 2},
        {.first = 88, .field = "PaymentType50", .form = T, .source = D},
        {.first = 89, .field = "PaymentType60", .form = T, .source = D},
        {.first = 90, .field = "PaymentType70", .form = T, .source = D},
        {.first = 91, .field = "PaymentRank", .form = T, .source = D, .from = 0, .to = 11, .digits = 2},
        {.first = 103, .field = "PaymentRank60", .form = T, .source = D},
        {.first = 104, .field = "PaymentRank70", .form = T, .source = D},
        {.first = 105, .field = "MainCurrency", .form = T, .source = D},
        {.first = 106, .field = "Currency1", .form = T, .source = D},
        {.first = 107, .field = "Currency2", .form = T, .source = D},
        {.first = 108, .field = "CurrRate1", .form = Form::TwoDecimals, .source = D},
        {.first = 109, .field = "CurrRate2", .form = Form::TwoDecimals, .source = D},
        {.first = 110, .field = "StrictDiscount", .form = T, .source = D},
        {.first = 111, .field = "UseWindowPrinter", .form = T, .source = D},
        {.first = 112, .field = "PrintSalesPerson", .form = T, .source = D},
        {.first = 113, .field = "PrintClientName", .form = T, .source = D},
        {.first = 114, .field = "PrintDiscount", .form = T, .source = D},
        {.first = 115, .field = "PrintEngReceipt", .form = T, .source = D},
        {.first = 116, .field = "PrintDate", .form = T, .source = D},
        {.first = 117, .field = "PrintTime", .form = T, .source = D},
        {.first = 118, .field = "PrintReceiptNo", .form = T, .source = D},
        {.first = 119, .field = "PrintDayReceiptNo", .form = T, .source = D},
        {.first = 120, .field = "PrintDateCode", .form = T, .source = D},
    });
    // No row here uses UpperBoolean, so a true or false field is written "True" or "False" in the
    // settings but "TRUE" or "FALSE" in the item file. A test has to go by each column's form and
    // not by the kind of field.
    return columns;
}

}  // namespace ExchangeColumns
