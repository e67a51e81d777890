// The exchange files' layouts and value forms (rules in the header).
#include "ExchangeLayouts.h"

#include "Currency.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "ItemTables.h"
#include "SettingsTables.h"
#include "dUtils06.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace Exchange {

namespace {

// One row of a layout: a field, or a numbered run of fields, all of one form and source.
struct LayoutRow {
    // Either name is set, giving one field, or name stays empty and numbered makes the fields. The
    // defaults, Text form and Item source, fit most item rows, so those rows give just a name.
    std::string_view name = {};
    NumberedField numbered = {};
    // Both ends belong to the run: 1 to 12 makes twelve fields, and 0 to 11 makes twelve as well.
    int from = 0;
    int to = 0;
    ValueForm form = ValueForm::Text;
    ValueSource source = ValueSource::Item;
};

// Flattens the rows into a single list in row order, so that code using a layout meets plain
// fields and needs to know nothing of runs. Each field of a run takes the form and source of its
// row.
QList<ExchangeField> expand(std::initializer_list<LayoutRow> rows)
{
    QList<ExchangeField> fields;
    for (const LayoutRow& row : rows) {
        if (!row.name.empty()) {
            fields << ExchangeField {layoutText(row.name), row.form, row.source};
            continue;
        }
        // A row without a name has to set numbered: with from and to left at 0 the loop still runs
        // once and calls it.
        for (int n = row.from; n <= row.to; ++n)
            fields << ExchangeField {row.numbered(n), row.form, row.source};
    }
    return fields;
}

using enum ValueForm;

constexpr ValueSource Line = ValueSource::Line;
constexpr ValueSource Item = ValueSource::Item;
constexpr ValueSource Store = ValueSource::Store;
constexpr ValueSource Company = ValueSource::Company;
constexpr ValueSource Defaults = ValueSource::Defaults;

using Kvel::tr;

// The readers below report bad text by raising EConvertError here. Because it never returns, a
// function with a result, such as readBoolean, can end in a call to it without a return statement.
[[noreturn]] void refuse(const QString& message)
{
    throw EConvertError(message);
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Rounding can leave a sign on a zero: -0.004 with two decimals comes out as "-0.00" and is turned
// into "0.00". One digit other than 0 keeps the sign, so "-0.01" stays as it is.
QString dropNegativeZero(QString text)
{
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size(); ++i)
            if (text[i].isDigit() && text[i] != QLatin1Char('0'))
                allZero = false;
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

// A plain decimal number: a sign, digits, a point and digits; an exponent only where allowed.
std::optional<double> parseNumber(const QString& text, QChar separator, bool exponent)
{
    // At least one digit must stand before the point, so an empty text, ".5" and "+5" are refused,
    // while "5." passes.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$"));
    static const QRegularExpression withExponent(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$"));
    QString t = text;
    // The separator is turned into a point and a point is still accepted: with a comma set, "1,5"
    // and "1.5" both give 1.5. Thousands marks are not understood: "1,234.5" becomes "1.234.5",
    // which fails the pattern.
    if (separator != QLatin1Char('.'))
        t.replace(separator, QLatin1Char('.'));
    if (!(exponent ? withExponent : plain).match(t).hasMatch())
        return std::nullopt;
    const QByteArray bytes = t.toLatin1();
    double value = 0;
    // from_chars takes no notice of the locale. The pattern checks just the shape, so a value too
    // large for a double, such as "1e999" where an exponent is allowed, is caught by the error
    // code.
    const auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (ec != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads text for an integer field and checks it against the range of the field's type, so that a
// value that is too large is refused and not cut down when stored.
QVariant readInteger(const QString& text, const FieldDef& def)
{
    // Eighteen digits always fit a 64-bit integer, so toLongLong cannot overflow and the range
    // check below sees the true value.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!whole.match(text).hasMatch())
        refuse(tr("%1 is not a whole number.").arg(quoted(text)));
    const qint64 value = text.toLongLong();
    // The 32-bit range holds for each integer type not named in the switch. For a Byte field the
    // limits become 0 to 255, so "300" is refused.
    qint64 low = std::numeric_limits<qint32>::min();
    qint64 high = std::numeric_limits<qint32>::max();
    switch (def.type) {
    case FieldType::Byte:
        low = 0, high = 255;
        break;
    case FieldType::Int8:
        low = -128, high = 127;
        break;
    case FieldType::Int16:
        low = -32768, high = 32767;
        break;
    default:
        break;
    }
    if (value < low || value > high)
        refuse(tr("%1 does not fit this field (%2 to %3).").arg(quoted(text)).arg(low).arg(high));
    return value;
}

// The type of the field decides before the form does: an integer field takes neither a point nor
// an exponent, so "5.00" is refused there even when the caller allows decimals.
QVariant readNumber(const QString& text, const FieldDef& def, QChar separator, bool exponent)
{
    if (isIntegerType(def.type))
        return readInteger(text, def);
    const std::optional<double> value = parseNumber(text, separator, exponent);
    if (!value)
        refuse(tr("%1 is not a number.").arg(quoted(text)));
    if (def.type == FieldType::Currency) {
        // For money the double above serves only as a check of the shape. The amount itself is
        // parsed from the text, which keeps it clear of binary rounding. The separator is replaced
        // again because parseNumber changed only its own copy.
        QString t = text;
        t.replace(separator, QLatin1Char('.'));
        const std::optional<Currency> money = Currency::parse(t);
        if (!money)
            refuse(tr("%1 does not fit this field.").arg(quoted(text)));
        return QVariant::fromValue(*money);
    }
    return *value;
}

// Only a ShortString field has its length checked. A text of exactly def.size characters still
// fits; a longer one is refused, not cut.
QVariant readText(const QString& text, const FieldDef& def)
{
    if (def.type == FieldType::ShortString && text.size() > def.size)
        refuse(tr("The text is longer than %1 characters.").arg(def.size));
    return text;
}

// Letter case does not matter, so "true" is read like "TRUE". An empty text is refused here;
// ReadValue turns it into null beforehand for the Text forms, but not for UpperBoolean.
QVariant readBoolean(const QString& text, const char* yes, const char* no)
{
    if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
        return false;
    // The three values go in through one arg call, so a "%2" inside the text from the file is not
    // taken for a placeholder.
    refuse(tr("%1 is not %2 or %3.").arg(quoted(text), QLatin1String(yes), QLatin1String(no)));
}

// Dates are exchanged as days counted from this one: 1900-01-01 is day 2 and 2024-01-01 is day
// 45292. textForm, ValueText and ReadValue must share the same start, or dates would shift between
// writing and reading.
const QDate DayZero(1899, 12, 30);

// The type of the field picks the notation here, unlike the other forms, which fix it themselves.
// A null gives an empty text, which ReadValue turns back into null for types other than
// ShortString.
QString textForm(const QVariant& value, const FieldDef& def, bool* changed)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (def.type) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Double:
        return FloatText(value.toDouble(), FormatSettings().decimalSeparator);
    case FieldType::Currency:
        return FixedNumberText(value.value<Currency>(), 2);
    case FieldType::Date:
        return QString::number(DayZero.daysTo(value.toDate()));
    default:
        if (isIntegerType(def.type))
            return QString::number(value.toLongLong());
        return FieldSafeText(value.toString(), changed);
    }
}

}  // namespace

// The order of the rows is the layout, so moving or inserting one shifts each field behind it. The
// 40 rows make 51 fields, as the AddDescription run alone fills places 38 to 49. The list is built
// on the first call and shared by later ones.
const QList<ExchangeField>& ItemFileLayout()
{
    static const QList<ExchangeField> layout = expand({
        {.name = "Quantity", .form = Whole, .source = Line},
        {.name = "Cost", .form = TwoDecimals, .source = Line},
        {.name = KvelItm::Code},
        {.name = KvelItm::Barcode},
        {.name = KvelItm::BarcodeVal},
        {.name = KvelItm::Description1},
        {.name = KvelItm::RegularPrice, .form = TwoDecimals},
        {.name = KvelItm::MSRPrice, .form = TwoDecimals},
        {.name = KvelItm::WholesalePrice, .form = TwoDecimals},
        {.name = KvelItm::Description2},
        {.name = KvelItm::Remarks},
        {.name = KvelItm::Category1},
        {.name = KvelItm::Category2},
        {.name = KvelItm::Type, .form = Whole},
        {.name = KvelItm::SubCategory},
        {.name = KvelItm::ItemUnit},
        {.name = KvelItm::Location},
        {.name = KvelItm::MinimumQty, .form = Whole},
        {.name = KvelItm::MaximumQty, .form = Whole},
        {.name = KvelItm::MinDiscount, .form = TwoDecimals},
        {.name = KvelItm::MaxDiscount, .form = TwoDecimals},
        {.name = KvelItm::PointRate, .form = TwoDecimals},
        {.name = KvelItm::SalePrice, .form = TwoDecimals},
        {.name = KvelItm::SaleStart, .form = DayNumber},
        {.name = KvelItm::SaleEnd, .form = DayNumber},
        {.name = KvelItm::Quantity1, .form = Whole},
        {.name = KvelItm::QtyPrice1, .form = TwoDecimals},
        {.name = KvelItm::Quantity2, .form = Whole},
        {.name = KvelItm::QtyPrice2, .form = TwoDecimals},
        {.name = KvelItm::GSTTaxable, .form = UpperBoolean},
        {.name = KvelItm::PSTTaxable, .form = UpperBoolean},
        {.name = KvelItm::Commission, .form = UpperBoolean},
        {.name = KvelItm::Oversell, .form = UpperBoolean},
        {.name = KvelItm::PrintLabels, .form = UpperBoolean},
        {.name = KvelItm::Weight, .form = TwoDecimals},
        {.name = KvelItm::Supplier},
        {.name = KvelItm::QtyMinSell, .form = Whole},
        {.numbered = KvelItm::AddDescription, .from = 1, .to = 12},
        {.name = KvelItm::PicFileName},
        {.name = KvelItm::Notes, .form = Memo},
    });
    return layout;
}

// All seven fields come from the store record. StoreNotes needs the Memo form, since the TextForm
// would put blanks in place of its line breaks.
const QList<ExchangeField>& StoreFileLayout()
{
    static const QList<ExchangeField> layout = expand({
        {.name = KvelStr::StoreNo, .form = TextForm, .source = Store},
        {.name = KvelStr::StoreName, .form = TextForm, .source = Store},
        {.name = KvelStr::StoreIP, .form = TextForm, .source = Store},
        {.name = KvelStr::Telephone, .form = TextForm, .source = Store},
        {.name = KvelStr::PriceCode, .form = TextForm, .source = Store},
        {.name = KvelStr::Password, .form = Password, .source = Store},
        {.name = KvelStr::StoreNotes, .form = Memo, .source = Store},
    });
    return layout;
}

// Two records are mixed in one list: the first five fields belong to Company and the rest to
// Defaults, so a user of the list has to go by each field's source. Description fills places 16 to
// 27. Rates and ratios use AtLeastTwo, which keeps digits beyond the second decimal.
const QList<ExchangeField>& SettingsFileLayout()
{
    static const QList<ExchangeField> layout = expand({
        {.name = KvelCmp::GSTNumber, .form = TextForm, .source = Company},
        {.name = KvelCmp::PSTNumber, .form = TextForm, .source = Company},
        {.name = KvelCmp::FedTaxRate, .form = AtLeastTwo, .source = Company},
        {.name = KvelCmp::ProvTaxRate, .form = AtLeastTwo, .source = Company},
        {.name = KvelCmp::GSTPSTTaxable, .form = TextForm, .source = Company},
        {.name = KvelDef::ItmGSTTaxable, .form = TextForm, .source = Defaults},
        {.name = KvelDef::ItmPSTTaxable, .form = TextForm, .source = Defaults},
        {.name = KvelDef::ItmCommission, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintItmLabels, .form = TextForm, .source = Defaults},
        {.name = KvelDef::CatLength, .form = TextForm, .source = Defaults},
        {.name = KvelDef::ItemLength, .form = TextForm, .source = Defaults},
        {.name = KvelDef::MaxDiscount, .form = AtLeastTwo, .source = Defaults},
        {.name = KvelDef::MinimumQty, .form = TextForm, .source = Defaults},
        {.name = KvelDef::MaximumQty, .form = TextForm, .source = Defaults},
        {.name = KvelDef::ItmPointRate, .form = AtLeastTwo, .source = Defaults},
        {.numbered = KvelDef::Description, .from = 1, .to = 12, .form = TextForm, .source = Defaults},
        {.name = KvelDef::DescPrice1, .form = TextForm, .source = Defaults},
        {.name = KvelDef::DescPrice2, .form = TextForm, .source = Defaults},
        {.name = KvelDef::DescPrice3, .form = TextForm, .source = Defaults},
        {.name = KvelDef::QtyVerification, .form = TextForm, .source = Defaults},
        {.name = KvelDef::CostLabel, .form = TextForm, .source = Defaults},
        {.name = KvelDef::RepGSTTaxable, .form = TextForm, .source = Defaults},
        {.name = KvelDef::RepPSTTaxable, .form = TextForm, .source = Defaults},
        {.name = KvelDef::RepCommission, .form = TextForm, .source = Defaults},
        {.name = KvelDef::RepDatePromised, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintCusLabels, .form = TextForm, .source = Defaults},
        {.name = KvelDef::CusPointSystem, .form = TextForm, .source = Defaults},
        {.name = KvelDef::CusLanguage, .form = TextForm, .source = Defaults},
        {.numbered = KvelDef::MailDate, .from = 1, .to = 4, .form = TextForm, .source = Defaults},
        {.name = KvelDef::SupLanguage, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintSupLabels, .form = TextForm, .source = Defaults},
        {.name = KvelDef::DefPriceCostRatio, .form = AtLeastTwo, .source = Defaults},
        {.numbered = KvelDef::TopMsg, .from = 1, .to = 6, .form = TextForm, .source = Defaults},
        {.numbered = KvelDef::BottomMsg, .from = 1, .to = 6, .form = TextForm, .source = Defaults},
        {.name = KvelDef::LayawayMessage, .form = TextForm, .source = Defaults},
        {.name = KvelDef::CreditNoteMessage, .form = TextForm, .source = Defaults},
        {.name = KvelDef::SecondCopyMessage, .form = TextForm, .source = Defaults},
        {.name = KvelDef::AddCopyMessage, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintAddDescr, .form = TextForm, .source = Defaults},
        {.numbered = KvelDef::PrintAddDescrN, .from = 1, .to = 12, .form = TextForm, .source = Defaults},
        {.numbered = KvelDef::PaymentType, .from = 0, .to = 11, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PaymentType50, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PaymentType60, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PaymentType70, .form = TextForm, .source = Defaults},
        {.numbered = KvelDef::PaymentRank, .from = 0, .to = 11, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PaymentRank60, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PaymentRank70, .form = TextForm, .source = Defaults},
        {.name = KvelDef::MainCurrency, .form = TextForm, .source = Defaults},
        {.name = KvelDef::Currency1, .form = TextForm, .source = Defaults},
        {.name = KvelDef::Currency2, .form = TextForm, .source = Defaults},
        {.name = KvelDef::CurrRate1, .form = AtLeastTwo, .source = Defaults},
        {.name = KvelDef::CurrRate2, .form = AtLeastTwo, .source = Defaults},
        {.name = KvelDef::StrictDiscount, .form = TextForm, .source = Defaults},
        {.name = KvelDef::UseWindowPrinter, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintSalesPerson, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintClientName, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintDiscount, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintEngReceipt, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintDate, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintTime, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintReceiptNo, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintDayReceiptNo, .form = TextForm, .source = Defaults},
        {.name = KvelDef::PrintDateCode, .form = TextForm, .source = Defaults},
    });
    return layout;
}

// An empty folder stays empty: adding a separator would turn a name relative to the current
// directory into one at the root.
QString FolderWithSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString ItemFileName(const QString& folder, int storeNo)
{
    // Store 0 gets "ItemExp.txt", while store 7 gets "ItemExp.d07" and store 12 "ItemExp.d12". Two
    // is only the least width, so store 123 gives "ItemExp.d123".
    const QString extension = storeNo == 0
        ? QStringLiteral("txt")
        : QStringLiteral("d") + QStringLiteral("%1").arg(storeNo, 2, 10, QLatin1Char('0'));
    return FolderWithSeparator(folder) + QStringLiteral("ItemExp.") + extension;
}

QString FixedNumberText(double value, int decimals)
{
    // Infinity and NaN have no form as a plain number and would come out as words that parseNumber
    // refuses, so zero is written for them.
    if (!std::isfinite(value))
        value = 0;
    // In fixed notation a double can have 309 digits before the point, which is why the buffer is
    // this large. Should the decimals asked for not fit, the result is "0".
    char buffer[400];
    // The rounding works on the stored binary value: 1.005 is held slightly below that figure and
    // gives "1.00" with two decimals.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return QStringLiteral("0");
    return dropNegativeZero(QString::fromLatin1(buffer, end - buffer));
}

// The amount is turned into text by Currency itself, without a detour through double and its
// binary rounding.
QString FixedNumberText(Currency value, int decimals)
{
    return dropNegativeZero(value.toString(decimals));
}

// Writes as many decimals as the value needs to be read back exactly, and fills up to two: 7 gives
// "7.00", 7.5 gives "7.50" and 9.975 stays "9.975". A rate would lose its third decimal with
// FixedNumberText and two decimals.
QString AtLeastTwoDecimalsText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("0");
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // With no point in the text both zeros and the point are missing. Otherwise the digits behind
    // the point are counted: "7.5" has 3 - 1 - 1 = 1, so one zero is added.
    if (point < 0)
        text += QStringLiteral(".00");
    else if (text.size() - point - 1 < 2)
        text += QString(2 - (text.size() - point - 1), QLatin1Char('0'));
    return dropNegativeZero(text);
}

QString FloatText(double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    // Without a format, to_chars picks the shortest text that reads back as the same double, and
    // that may have an exponent, such as "1e+20". This is why ReadValue allows an exponent for the
    // Text forms.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("0");
    text.replace(QLatin1Char('.'), decimalSeparator);
    return dropNegativeZero(text);
}

// Characters are replaced one for one, so the length stays the same and a CR LF pair becomes two
// blanks.
QString FieldSafeText(const QString& text, bool* changed)
{
    QString out = text;
    bool any = false;
    for (QChar& c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
            any = true;
        }
    }
    // The flag is only ever raised, never cleared, so a caller can pass the same one for all
    // fields of a record. It must be set to false before the first call, because its old value is
    // read.
    if (changed)
        *changed = *changed || any;
    return out;
}

// Turns one field value into its text in the file; ReadValue is the way back, and a change to a
// form here needs its match there. Null is not kept by every form: the number forms write a zero
// and UpperBoolean writes "FALSE", which read back as real values.
QString ValueText(const QVariant& value, const FieldDef& def, ValueForm form, bool* changed)
{
    const bool null = !value.isValid() || value.isNull();
    switch (form) {
    case Text:
    case TextForm:
        return textForm(value, def, changed);
    case Memo: {
        QString text = null ? QString() : value.toString();
        // Only the TAB is replaced and reported here. Line breaks are left in the text for
        // MemoToStr, so they do not raise the flag.
        if (text.contains(QLatin1Char('\t'))) {
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            if (changed)
                *changed = true;
        }
        return MemoToStr(text);
    }
    case Whole:
    case TwoDecimals: {
        const int decimals = form == Whole ? 0 : 2;
        // A Currency field keeps to its own overload, so that its amount is not rounded by way of
        // a double.
        if (def.type == FieldType::Currency)
            return FixedNumberText(null ? Currency() : value.value<Currency>(), decimals);
        return FixedNumberText(null ? 0.0 : value.toDouble(), decimals);
    }
    case AtLeastTwo:
        return AtLeastTwoDecimalsText(null ? 0.0 : value.toDouble());
    case DayNumber:
        // Day 0 stands for no date, and ReadValue turns "0" back into null.
        return null ? QStringLiteral("0") : QString::number(DayZero.daysTo(value.toDate()));
    case UpperBoolean:
        return !null && value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Password:
        return ScrambledPasswordFields(null ? QString() : value.toString()).field6;
    }
    return {};
}

// Raises EConvertError for a text that does not suit the form or the field, and changes nothing
// itself, so a caller can check a whole file with it before storing a value.
QVariant ReadValue(const QString& text, const FieldDef& def, ValueForm form)
{
    switch (form) {
    case Text:
    case TextForm:
        // ShortString has to come before the test for an empty text: an empty short text is a
        // value and stays an empty string, while for the other types it means null.
        if (def.type == FieldType::ShortString)
            return readText(text, def);
        if (text.isEmpty())
            return QVariant();
        if (def.type == FieldType::Boolean)
            return readBoolean(text, "True", "False");
        // textForm writes dates as day numbers too, so they are read by the same rules, including
        // "0" for no date. Whatever type is left after this goes to readNumber, so a memo field
        // must have the Memo form in its layout.
        if (def.type == FieldType::Date)
            return ReadValue(text, def, DayNumber);
        // Floats come in the program's decimal separator or a point.
        return readNumber(text, def, FormatSettings().decimalSeparator, true);
    case Memo:
        return StrToMemo(text);
    case Whole:
    case TwoDecimals:
    case AtLeastTwo:
        // These forms differ only in writing. In reading, the field's type sets the limits: "2.5"
        // under Whole is accepted for a Double field and refused for an integer one. The point is
        // fixed whatever the program's settings, and an empty text is refused.
        return readNumber(text, def, QLatin1Char('.'), false);
    case DayNumber: {
        // Seven digits reach past the last day allowed, 9999-12-31, which is day 2958465, and keep
        // the sum below far from any overflow. The year check then refuses the rest on both sides.
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,7}$"));
        if (!whole.match(text).hasMatch())
            refuse(tr("%1 is not a day number.").arg(quoted(text)));
        const qint64 days = text.toLongLong();
        if (days == 0)
            return QVariant();
        const QDate date = DayZero.addDays(days);
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            refuse(tr("%1 is not a day number.").arg(quoted(text)));
        return date;
    }
    case UpperBoolean:
        return readBoolean(text, "TRUE", "FALSE");
    case Password:
        // The file carries only the text form of the password, so the hex argument stays empty and
        // the text is unscrambled directly.
        return UnscrambledPassword(text, QString());
    }
    return {};
}

// Fills field6 with the scrambled bytes as text, or field8 with their hex digits behind a prefix,
// and leaves the other one empty. Hex is needed once a byte lies below 32, since control
// characters such as TAB or a line break do not survive as field text. The bytes 9 and 65 become
// "0941" behind the prefix.
PasswordFields ScrambledPasswordFields(const QString& plain)
{
    const QByteArray scrambled = Puzzle(true, CodePage::toWindows1252(plain));
    for (const char c : scrambled) {
        // Where char is signed, bytes from 128 up are negative; without the cast they would count
        // as below 32 and force the hex form.
        if (uchar(c) < 32)
            return {QString(), QLatin1String(PasswordHexPrefix) + QString::fromLatin1(scrambled.toHex()).toUpper()};
    }
    return {CodePage::fromWindows1252(scrambled), QString()};
}

// The way back from ScrambledPasswordFields. A filled field8 wins and field6 is then not looked
// at.
QString UnscrambledPassword(const QString& field6, const QString& field8)
{
    QByteArray scrambled;
    if (field8.isEmpty()) {
        scrambled = CodePage::toWindows1252(field6);
    } else {
        // The whole text is checked first because fromHex skips characters that are not hex digits
        // and would return wrong bytes without an error. The 3 in mid below is the length of "PZ:"
        // and has to follow the prefix if that changes.
        static const QRegularExpression hex(QStringLiteral("^PZ:([0-9A-Fa-f]{2})*$"));
        if (!hex.match(field8).hasMatch())
            refuse(tr("%1 is not a scrambled password.").arg(quoted(field8)));
        scrambled = QByteArray::fromHex(field8.mid(3).toLatin1());
    }
    return CodePage::fromWindows1252(Puzzle(false, scrambled));
}

}  // namespace Exchange
