// The encoders of the 23 symbologies. Each builds the element string of BarcodeEncoder.h from the
// published code tables of BarcodeTables.h.
//
// Encoding rules:
//  (1) a character the symbology cannot hold fails the encoding with that symbology's message;
//  (2) texts are handled as bytes 0..127; anything above is such a character for every symbology;
//  (3) interleaved 2 of 5 and Code 128C with an odd number of digits get a leading zero, kept in the text.
#include "BarcodeEncoder.h"

#include "BarcodeCheckSum.h"
#include "BarcodeTables.h"
#include "KvelText.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using namespace BarcodeTables;

// Turns a text into the bars and spaces of a chosen symbology. encode() trims and checks
// digit-only texts, converts the text to bytes and hands it to the encoder of its type, which
// returns a string of elements. Each element character tells both bar or space and a width class:
// '0' to '3' are spaces, '5' to '8' bars, and 'A' is the other PostNet bar. An encoder rejects a
// text by throwing EncodeFailure, which encode() turns into result.error. elementWidths() and
// elementsWidth() give the classes their sizes and add them up.
constexpr const char* ClassName = "TBarcode";

using Kvel::tr;

// An encoding failure on its way out of an encoder.
struct EncodeFailure {
    // Already translated; encode() copies it to result.error as it is.
    QString message;
};

[[noreturn]] void badData(const char* format, const QString& text)
{
    // Both arguments go in with one arg() call, so a "%1" inside the user's text is not itself
    // replaced.
    throw EncodeFailure{tr(format).arg(QLatin1String(ClassName), text)};
}

// ---- Element writers -------------------------------------------------------------------------------

// A wide/narrow pattern ('w'/'n'), alternating bar and space from `barFirst`.
void appendWideNarrow(std::string& out, std::string_view pattern, bool barFirst = true)
{
    bool bar = barFirst;
    for (char c : pattern) {
        // Narrow and wide are classes 0 and 1. "nwn" starting with a bar gives "515".
        out += bar ? (c == 'w' ? '6' : '5') : (c == 'w' ? '1' : '0');
        bar = !bar;
    }
}

// Module widths '1'..'4', alternating bar and space from `barFirst`.
void appendModules(std::string& out, std::string_view widths, bool barFirst = true)
{
    bool bar = barFirst;
    for (char c : widths) {
        // A width of 1 to 4 modules becomes class 0 to 3. "2112" starting with a bar gives "6051".
        out += char((bar ? '5' : '0') + (c - '1'));
        bar = !bar;
    }
}

// Element strings of module-width tables, made once from the published tables: L elements per entry,
// alternating bar and space from `barFirst`, read backwards when `reversed`.
template <size_t L, size_t N>
constexpr std::array<std::array<char, L>, N> moduleElements(const std::array<std::string_view, N>& table,
                                                            bool barFirst, bool reversed = false)
{
    std::array<std::array<char, L>, N> out{};
    for (size_t i = 0; i < N; ++i) {
        bool bar = barFirst;
        for (size_t k = 0; k < L; ++k) {
            // Only the order of the widths is reversed; the colours still alternate from barFirst.
            const char width = reversed ? table[i][L - 1 - k] : table[i][k];
            out[i][k] = char((bar ? '5' : '0') + (width - '1'));
            bar = !bar;
        }
    }
    return out;
}

// One table gives all three sets: A starts with a space, B is A's widths read backwards, C is A's
// widths starting with a bar. Digit 0, with widths 3211, becomes "2605", "0517" and "7150".
constexpr auto EanSetA = moduleElements<4>(NumberSetA, false);
constexpr auto EanSetB = moduleElements<4>(NumberSetA, false, true);
constexpr auto EanSetC = moduleElements<4>(NumberSetA, true);
constexpr auto Code128Elements = moduleElements<6>(Code128Patterns, true);
constexpr auto Code93Elements = moduleElements<6>(Code93Patterns, true);
// Pins digit 0 at compile time, so a mix-up of colour or reading direction in the three sets does
// not build.
static_assert(EanSetA[0][0] == '2' && EanSetA[0][1] == '6' && EanSetB[0][3] == '7' && EanSetC[0][0] == '7');

template <size_t L>
void appendElements(std::string& out, const std::array<char, L>& elements)
{
    out.append(elements.data(), L);
}

// An EAN/UPC digit in number set 'A' (left odd), 'B' (left even) or 'C' (right).
void appendEanDigit(std::string& out, char digit, char set)
{
    // The digit indexes the tables unchecked, so the text must have been verified as digits before
    // it gets here.
    const size_t d = size_t(digit - '0');
    appendElements(out, set == 'A' ? EanSetA[d] : set == 'B' ? EanSetB[d] : EanSetC[d]);
}

// ---- Text helpers ----------------------------------------------------------------------------------

// The text as bytes; characters above 127 become 0x80, which no symbology holds.
std::string toBytes(const QString& text)
{
    std::string out;
    out.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        out[size_t(i)] = u < 128 ? char(u) : char(0x80);
    }
    return out;
}

QString fromBytes(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

std::string padLeft(const std::string& s, size_t length)
{
    // Only lengthens: "42" padded to 5 is "00042", but a longer text comes back whole. Callers
    // that need an exact length cut it themselves.
    return s.size() >= length ? s : std::string(length - s.size(), '0') + s;
}

// The check-digit step of the EAN/UPC and EAN128 types: the text with its check digit, or the text
// unchanged when no method is chosen.
std::string withCheckDigit(const std::string& s, TCheckSumMethod method)
{
    // Every method other than csmNone gets the modulo-10 digit.
    if (method == TCheckSumMethod::csmNone)
        return s;
    // EAN128 sets A and B can hold letters, but the check digit is defined on digits only, so a
    // letter fails here.
    for (char c : s) {
        if (c < '0' || c > '9')
            throw EncodeFailure{tr("'%1' is not a valid integer value").arg(QChar::fromLatin1(c))};
    }
    return s + char('0' + mod10CheckDigit(s));
}

// ---- Encoders ------------------------------------------------------------------------------------

std::string encode25Interleaved(std::string& text)
{
    // The text is changed in place so that encode() can return the padded number: "123" is encoded
    // and given back as "0123".
    if (text.size() % 2 != 0)
        text.insert(text.begin(), '0');
    std::string out = "5050";
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        // A pair of digits shares ten elements: the first digit sets the widths of the five bars,
        // the second those of the five spaces between them.
        const std::string_view bars = TwoOfFive[text[i] - '0'];
        const std::string_view spaces = TwoOfFive[text[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            out += bars[k] == 'w' ? '6' : '5';
            out += spaces[k] == 'w' ? '1' : '0';
        }
    }
    out += "605";
    return out;
}

std::string encode25Industrial(const std::string& text)
{
    std::string out = "606050";
    for (char c : text) {
        // Only the bars carry data here; each is followed by a narrow space.
        for (char e : TwoOfFive[c - '0'])
            out += e == 'w' ? "60" : "50";
    }
    out += "605060";
    return out;
}

std::string encode25Matrix(const std::string& text)
{
    // '7' is a bar of width class 2, wider than the wide bars of the digits.
    std::string out = "705050";
    for (char c : text) {
        appendWideNarrow(out, TwoOfFive[c - '0']);
        // A digit has five elements and so ends in a bar; this narrow space keeps it apart from
        // the next one.
        out += '0';
    }
    out += "70505";
    return out;
}

std::string encodeCode39(const std::string& data, bool checksum, const QString& shownText)
{
    std::string out;
    appendWideNarrow(out, Code39StartStop);
    out += '0';
    int sum = 0;
    for (char c : data) {
        const size_t value = Code39Chars.find(c);
        // The message quotes shownText, because for extended Code 39 the data is the expanded form
        // and not what the user entered.
        if (c == 0 || value == std::string_view::npos)
            badData("%1:Code39 bad Data <%2>", shownText);
        sum += int(value);
        appendWideNarrow(out, Code39Patterns[value]);
        out += '0';
    }
    // A character's value is its position in Code39Chars, and the sum modulo 43 is again such a
    // position. "A1" gives 10 + 1 = 11, the pattern of 'B'.
    if (checksum) {
        appendWideNarrow(out, Code39Patterns[size_t(sum % 43)]);
        out += '0';
    }
    appendWideNarrow(out, Code39StartStop);
    return out;
}

std::string fullAscii39(const std::string& text, const QString& shownText)
{
    std::string out;
    for (char c : text) {
        // Plain char may be signed, so without the cast 0x80 could compare as negative, pass the
        // test and index outside the table.
        if (static_cast<unsigned char>(c) >= 128)
            badData("%1:Code39 bad Data <%2>", shownText);
        out += Code39FullAscii[size_t(c)];
    }
    return out;
}

// Code 93 full ASCII: the Code 39 pairs with the Code 93 shift characters; '$', '%', '/' and '+' are
// Code 93 characters of their own.
std::string fullAscii93(const std::string& text, const QString& shownText)
{
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 128)
            badData("%1:Code93 bad Data <%2>", shownText);
        if (c == '$' || c == '%' || c == '/' || c == '+') {
            out += c;
            continue;
        }
        const std::string_view pair = Code39FullAscii[size_t(c)];
        // A pair is a shift and a letter. 'a' is "+A" in Code 39 and becomes "}A" here; the
        // default branch is the '+' shift. A single character is the same in both codes.
        if (pair.size() == 2) {
            switch (pair[0]) {
            case '$': out += '['; break;
            case '%': out += ']'; break;
            case '/': out += '{'; break;
            default: out += '}'; break;
            }
            out += pair[1];
        } else {
            out += pair;
        }
    }
    return out;
}

std::string encodeCode93(const std::string& data, const QString& shownText)
{
    std::vector<int> values;
    values.reserve(data.size() + 2);
    for (char c : data) {
        const size_t value = Code93Chars.find(c);
        if (c == 0 || value == std::string_view::npos)
            badData("%1:Code93 bad Data <%2>", shownText);
        values.push_back(int(value));
    }
    // C: weights 1..20 from the rightmost data character; K: weights 1..15 over the data and C.
    int sumC = 0;
    int sumK = 0;
    const int n = int(values.size());
    // Runs from the last character to the first. In K the last data character already has weight
    // 2, because C will stand to its right with weight 1. For "AB", with values 10 and 11, sumC =
    // 11 + 20 = 31 and sumK = 22 + 30 = 52.
    for (int i = n - 1, pos = 0; i >= 0; --i, ++pos) {
        sumC += values[size_t(i)] * (pos % 20 + 1);
        sumK += values[size_t(i)] * ((pos + 1) % 15 + 1);
    }
    const int c = sumC % 47;
    // Adds C at its weight of 1. For "AB" this is (52 + 31) % 47 = 36.
    const int k = (sumK + c) % 47;
    values.push_back(c);
    values.push_back(k);

    std::string out;
    out.reserve(6 * values.size() + 13);
    appendModules(out, Code93Start);
    for (int v : values)
        appendElements(out, Code93Elements[size_t(v)]);
    appendModules(out, Code93Stop);
    return out;
}

// Code 128 and EAN128 in one code set. The check value counts FNC1, when present, at position 1.
std::string encodeCode128(char set, std::string& text, bool fnc1, const QString& shownText)
{
    // Set C encodes digits in pairs, so the length must be even. The zero goes into the caller's
    // text, which encode() returns.
    if (set == 'C' && text.size() % 2 != 0)
        text.insert(text.begin(), '0');
    std::string out;
    out.reserve(6 * (text.size() + 3) + 7);
    const int start = set == 'A' ? Code128StartA : set == 'B' ? Code128StartB : Code128StartC;
    // The start value counts once. symbol(start) below multiplies it by position 0 and adds
    // nothing, so the next symbol has weight 1. "A" in set B gives 104 + 33 = 137, and 137 % 103 =
    // 34.
    int sum = start;
    int position = 0;
    auto symbol = [&](int value) {
        appendElements(out, Code128Elements[size_t(value)]);
        sum += value * position++;
    };
    symbol(start);
    if (fnc1)
        symbol(Code128Fnc1);
    if (set == 'C') {
        for (size_t i = 0; i < text.size(); i += 2)
            symbol((text[i] - '0') * 10 + (text[i + 1] - '0'));
    } else {
        for (char ch : text) {
            const int c = static_cast<unsigned char>(ch);
            // Set A holds the blank to '_' as 0 to 63 and the control characters as 64 to 95: 'A'
            // (65) is 33, a tab (9) is 73. Lower-case letters fail in set A, control characters in
            // set B, and the 0x80 of toBytes() in both.
            if (set == 'A' && c < 96)
                symbol(c >= 32 ? c - 32 : c + 64);
            else if (set == 'B' && c >= 32 && c < 128)
                symbol(c - 32);
            else
                badData("%1:Code128 bad Data <%2>", shownText);
        }
    }
    // Written directly, not through symbol(), since the check character is not part of its own
    // sum.
    appendElements(out, Code128Elements[size_t(sum % 103)]);
    // The stop pattern has seven elements, one more than the entries of Code128Elements.
    appendModules(out, Code128Stop);
    return out;
}

// MSI check digit: starting with the rightmost digit, every other digit is doubled and the digits of
// the products added to the remaining digits (Luhn).
int msiCheckDigit(const std::string& text)
{
    int sum = 0;
    bool doubled = true;
    for (auto it = text.rbegin(); it != text.rend(); ++it, doubled = !doubled) {
        const int d = *it - '0';
        // Doubling 5 to 9 gives two digits whose sum is 2d - 9: 7 becomes 14, then 5. For "1234"
        // the sum is 8 + 3 + 4 + 1 = 16 and the check digit 4.
        sum += doubled ? (d < 5 ? 2 * d : 2 * d - 9) : d;
    }
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

std::string encodeMsi(const std::string& text)
{
    std::string out = "60";
    auto digit = [&out](int d) {
        // Four bits, highest first: a 1 is a wide bar and a narrow space, a 0 the opposite. 5 is
        // binary 0101 and becomes "51605160".
        for (int bit = 3; bit >= 0; --bit)
            out += (d >> bit) & 1 ? "60" : "51";
    };
    for (char c : text)
        digit(c - '0');
    // MSI gets its check digit in every case; the checksum option is not consulted for this type.
    digit(msiCheckDigit(text));
    out += "515";
    return out;
}

std::string encodePostNet(const std::string& text, bool checksum)
{
    std::string out = "51";
    int sum = 0;
    auto digit = [&out](int d) {
        // The two kinds of bar, '5' and 'A', have the same width class, so elementsWidth() counts
        // them alike.
        for (char b : PostNet[size_t(d)])
            out += b == 'F' ? "51" : "A1";
    };
    for (char c : text) {
        sum += c - '0';
        digit(c - '0');
    }
    // The outer modulo turns 10 into 0 when the sum is already a multiple of ten. "12345" sums to
    // 15 and gets 5.
    if (checksum)
        digit((10 - sum % 10) % 10);
    out += '5';
    return out;
}

std::string encodeCodabar(const std::string& text, const QString& shownText)
{
    std::string out;
    // The symbol opens with 'A' and closes with 'B' whatever the text is; neither is added to the
    // returned text.
    appendWideNarrow(out, CodabarPatterns[CodabarChars.find('A')]);
    out += '0';
    for (char c : text) {
        const size_t value = CodabarChars.find(c);
        if (c == 0 || value == std::string_view::npos)
            badData("%1:Codabar bad Data <%2>", shownText);
        appendWideNarrow(out, CodabarPatterns[value]);
        out += '0';
    }
    appendWideNarrow(out, CodabarPatterns[CodabarChars.find('B')]);
    return out;
}

std::string encodeEan13(const std::string& digits)
{
    // Padding only lengthens, so a number that is too long is refused here. So is a 12-digit one
    // when a checksum is wanted but the method is csmNone.
    if (digits.size() != 13)
        throw EncodeFailure{tr("Invalid Text len (EAN13)")};
    std::string out;
    out.reserve(59);
    out += "505";
    // The first digit has no bars of its own: it selects which of the next six digits are drawn in
    // set A and which in set B.
    const std::string_view parity = Ean13Parity[digits[0] - '0'];
    for (int i = 1; i <= 6; ++i)
        appendEanDigit(out, digits[size_t(i)], parity[size_t(i - 1)]);
    out += "05050";
    for (int i = 7; i <= 12; ++i)
        appendEanDigit(out, digits[size_t(i)], 'C');
    out += "505";
    return out;
}

std::string encodeEan8(const std::string& digits)
{
    // As for EAN-13, a wrong length is refused; here the left half is all in set A and all eight
    // digits are drawn.
    if (digits.size() != 8)
        throw EncodeFailure{tr("Invalid Text len (EAN8)")};
    std::string out = "505";
    for (int i = 0; i < 4; ++i)
        appendEanDigit(out, digits[size_t(i)], 'A');
    out += "05050";
    for (int i = 4; i < 8; ++i)
        appendEanDigit(out, digits[size_t(i)], 'C');
    out += "505";
    return out;
}

std::string encodeUpcA(const std::string& digits)
{
    // Reads exactly twelve digits, so the caller must have padded the text to at least that
    // length.
    std::string out = "505";
    for (int i = 0; i < 6; ++i)
        appendEanDigit(out, digits[size_t(i)], 'A');
    out += "05050";
    for (int i = 6; i < 12; ++i)
        appendEanDigit(out, digits[size_t(i)], 'C');
    out += "505";
    return out;
}

// The UPC-A number (without its check digit) that six UPC-E digits stand for, zeros restored.
std::string upcEExpanded(char numberSystem, std::string_view d)
{
    std::string a(1, numberSystem);
    // The last digit tells where the zeros were dropped. In number system 0, "123450" becomes
    // "01200000345" and "123456" becomes "01234500006"; each result has 11 digits.
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        a += std::string{d[0], d[1], d[5], '0', '0', '0', '0', d[2], d[3], d[4]};
        break;
    case '3':
        a += std::string{d[0], d[1], d[2], '0', '0', '0', '0', '0', d[3], d[4]};
        break;
    case '4':
        a += std::string{d[0], d[1], d[2], d[3], '0', '0', '0', '0', '0', d[4]};
        break;
    default:
        a += std::string{d[0], d[1], d[2], d[3], d[4], '0', '0', '0', '0', d[5]};
        break;
    }
    return a;
}

// Add-on digits: 'E' (even) in set B, 'O' (odd) in set A, separated by "05".
std::string encodeAddOn(std::string_view digits, std::string_view parity)
{
    std::string out = "506";
    for (size_t i = 0; i < digits.size(); ++i) {
        // The separator stands between digits only; an add-on has no closing guard.
        if (i > 0)
            out += "05";
        appendEanDigit(out, digits[i], parity[i] == 'E' ? 'B' : 'A');
    }
    return out;
}

// Trims characters up to the blank from both ends, as the digit types expect.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

} // namespace

namespace BarcodeEncoder {

ElementWidths elementWidths(int modul, double ratio, bool moduleBased)
{
    ElementWidths w;
    // Module-based types get widths of 1, 2, 3 and 4 modules: modul 2 gives 2, 4, 6, 8. For the
    // others the ratio sets the wide element and the rest follow in whole units: modul 2 with
    // ratio 2.5 gives 2, 5, 7, 10.
    const int wide = moduleBased ? 2 * modul : int(std::nearbyint(modul * ratio));
    w.w[0] = modul;
    w.w[1] = wide;
    w.w[2] = 3 * wide / 2;
    w.w[3] = 2 * wide;
    return w;
}

int elementsWidth(const std::string& elements, const ElementWidths& widths)
{
    int total = 0;
    for (char e : elements) {
        // Tested from the highest range down, since letters sort above digits. With modul 2 and
        // wide 5, "605" measures 5 + 2 + 2 = 9.
        const int cls = e >= 'A' ? e - 'A' : e >= '5' ? e - '5' : e - '0';
        total += widths.w[cls];
    }
    return total;
}

BarcodeEncoding encode(TBarcodeType type, const QString& text, const BarcodeEncodeOptions& options)
{
    BarcodeEncoding result;
    const SymbologyInfo* info = symbologyInfo(type);
    QString shown = text;
    // Blanks are trimmed for digit-only types alone; elsewhere a leading or trailing blank is
    // data.
    if (info && info->digitsOnly) {
        shown = trimBlanks(text);
        result.text = shown;
        for (QChar c : shown) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                result.error = tr("Barcode must be numeric");
                return result;
            }
        }
    }
    if (!info) {
        result.error = tr("%1: wrong BarcodeType").arg(QLatin1String(ClassName));
        return result;
    }

    std::string t = toBytes(shown);
    // Set where the encoder's text may differ from the input; otherwise the shown text is returned
    // as it was.
    bool textChanged = false;
    const bool mod10 = options.checkSumMethod == TCheckSumMethod::csmModulo10;
    try {
        switch (type) {
        case TBarcodeType::bcCode_2_5_interleaved:
            result.elements = encode25Interleaved(t);
            textChanged = true;
            break;
        case TBarcodeType::bcCode_2_5_industrial:
            result.elements = encode25Industrial(t);
            break;
        case TBarcodeType::bcCode_2_5_matrix:
            result.elements = encode25Matrix(t);
            break;
        case TBarcodeType::bcCode39:
            result.elements = encodeCode39(t, options.checksum, shown);
            break;
        case TBarcodeType::bcCode39Extended:
            result.elements = encodeCode39(fullAscii39(t, shown), options.checksum, shown);
            break;
        case TBarcodeType::bcCode128A:
        case TBarcodeType::bcCode128B:
        case TBarcodeType::bcCode128C: {
            // Relies on the A, B and C types following one another in the enum, as does the EAN128
            // case below.
            const char set = "ABC"[int(type) - int(TBarcodeType::bcCode128A)];
            result.elements = encodeCode128(set, t, false, shown);
            textChanged = set == 'C';
            break;
        }
        case TBarcodeType::bcCodeEAN128A:
        case TBarcodeType::bcCodeEAN128B:
        case TBarcodeType::bcCodeEAN128C: {
            const char set = "ABC"[int(type) - int(TBarcodeType::bcCodeEAN128A)];
            if (options.checksum && !options.checkDigitPresent)
                t = withCheckDigit(t, options.checkSumMethod);
            result.elements = encodeCode128(set, t, true, shown);
            textChanged = true;
            break;
        }
        case TBarcodeType::bcCode93:
            result.elements = encodeCode93(t, shown);
            break;
        case TBarcodeType::bcCode93Extended:
            result.elements = encodeCode93(fullAscii93(t, shown), shown);
            break;
        case TBarcodeType::bcCodeMSI:
            result.elements = encodeMsi(t);
            break;
        case TBarcodeType::bcCodePostNet:
            result.elements = encodePostNet(t, options.checksum);
            break;
        case TBarcodeType::bcCodeCodabar:
            result.elements = encodeCodabar(t, shown);
            break;
        case TBarcodeType::bcCodeEAN13:
            // With a checksum the text counts as the number without its check digit and is padded
            // to 12; otherwise it is taken as complete and padded to 13.
            result.elements = encodeEan13(options.checksum ? withCheckDigit(padLeft(t, 12), options.checkSumMethod)
                                                           : padLeft(t, 13));
            break;
        case TBarcodeType::bcCodeEAN8: {
            std::string d = options.checksum ? padLeft(t, 7) : padLeft(t, 8);
            // A longer text keeps its last seven digits here: "123456789" is encoded from
            // "3456789". Without a checksum, more than eight digits are refused.
            if (options.checksum)
                d = withCheckDigit(d.substr(d.size() - 7), options.checkSumMethod);
            result.elements = encodeEan8(d);
            break;
        }
        case TBarcodeType::bcCodeUPC_A:
            // With a check digit to add, the number is the first 11 digits of the text padded to 11:
            // padded to 12 first, a shorter text would lose its last digit.
            if (options.checksum && mod10)
                t = withCheckDigit(padLeft(t, 11).substr(0, 11), options.checkSumMethod);
            else
                t = padLeft(t, 12);
            result.elements = encodeUpcA(t);
            textChanged = true;
            break;
        case TBarcodeType::bcCodeUPC_E0:
        case TBarcodeType::bcCodeUPC_E1: {
            // The parity carries the check digit of the UPC-A number the six digits stand for.
            const bool e1 = type == TBarcodeType::bcCodeUPC_E1;
            // The six digits are the first six of the text padded to six, so that a text without its
            // check digit keeps all of its digits.
            const std::string digits = padLeft(t, 6).substr(0, 6);
            // The check digit is that of the expanded number, not of the six digits: "123456" in
            // system 0 is computed on "01234500006" and gives 5.
            const int check = mod10CheckDigit(upcEExpanded(e1 ? '1' : '0', digits));
            const std::string_view parity = UpcEParity[size_t(check)];
            std::string out = "505";
            // UPC-E1 uses the same parity table with the two sets swapped: an 'E' is set B for E0
            // and set A for E1.
            for (size_t i = 0; i < 6; ++i)
                appendEanDigit(out, digits[i], (parity[i] == 'E') != e1 ? 'B' : 'A');
            out += "050505";
            result.elements = std::move(out);
            // The parity carries the check digit in either case; this only decides whether the
            // returned text shows it.
            if (options.checksum && mod10) {
                t = digits + char('0' + check);
                textChanged = true;
            }
            break;
        }
        case TBarcodeType::bcCodeUPC_Supp5: {
            const std::string digits = padLeft(t, 5).substr(0, 5);
            auto d = [&digits](int i) { return digits[size_t(i)] - '0'; };
            // For "12345" this is 3 * 9 + 9 * 6 = 81, so the check digit is 1. It is not drawn as
            // a digit, only expressed by the parity.
            const int check = (3 * (d(0) + d(2) + d(4)) + 9 * (d(1) + d(3))) % 10;
            // The table has six letters per entry; the first is dropped to leave one for each of
            // the five digits.
            result.elements = encodeAddOn(digits, UpcEParity[size_t(check)].substr(1));
            if (options.checksum) {
                t = digits + char('0' + check);
                textChanged = true;
            }
            break;
        }
        case TBarcodeType::bcCodeUPC_Supp2: {
            const std::string digits = padLeft(t, 2).substr(0, 2);
            const int value = (digits[0] - '0') * 10 + (digits[1] - '0');
            // The number modulo 4 selects the parity: "53" uses entry 1.
            result.elements = encodeAddOn(digits, Supp2Parity[size_t(value % 4)]);
            if (options.checksum) {
                // This digit goes into the returned text only and has no part in the bars. "53"
                // gives (45 + 9) % 10 = 4.
                t = digits + char('0' + (9 * (digits[0] - '0') + 3 * (digits[1] - '0')) % 10);
                textChanged = true;
            }
            break;
        }
        }
    } catch (const EncodeFailure& failure) {
        // A failed encoding returns an error and no elements, so a caller never gets part of a
        // symbol.
        result.elements.clear();
        result.error = failure.message;
        return result;
    }
    result.text = textChanged ? fromBytes(t) : shown;
    return result;
}

} // namespace BarcodeEncoder
