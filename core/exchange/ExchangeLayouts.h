// The three text files that carry data between the stores of a chain, as data: the item file of a
// transfer out, the store list "StrExp.txt" and the settings "DefExp.txt". Each file is its company's
// Location on line 1, a version on line 2 and one record per line from line 3, fields separated by one
// TAB, lines ended by CR LF, in the program's 8-bit code page (Windows-1252).
//
// Value rules (the same for writing and reading):
//  (1) a number of d decimals is written at least one digit wide with exactly d decimals after a point,
//      a leading "-" for negatives and nothing else; rounding goes to the nearest, halves to even;
//  (2) the settings' rates and ratios carry as many decimals as the value needs, at least two, so that
//      9.975 stays 9.975; readers take any number of decimals;
//  (3) a date is its day number (whole days since 30 December 1899), 0 for no date;
//  (4) a TAB or a line break cannot travel inside a field: it is written as a blank (memos carry their
//      line breaks as the characters 1 and 2);
//  (5) a scrambled store password whose bytes include one below 32 goes, as "PZ:" and its bytes in
//      hexadecimal, into an eighth field of the store record, and the sixth field stays empty.
#pragma once

#include "Currency.h"
#include "Dictionary.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Exchange {

inline constexpr char ItemFileVersion[] = "4.1300";
inline constexpr char StoreFileVersion[] = "4.1000";
inline constexpr char SettingsFileVersion[] = "4.1000";
inline constexpr char StoreFileName[] = "StrExp.txt";
inline constexpr char SettingsFileName[] = "DefExp.txt";
inline constexpr char PasswordHexPrefix[] = "PZ:";
// Readers refuse anything larger.
inline constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;

// How a value is written and read back.
enum class ValueForm {
    Text,            // as stored (rule 4)
    Memo,            // line breaks as the characters 1 and 2
    Whole,           // 0 decimals
    TwoDecimals,     // exactly 2 decimals
    AtLeastTwo,      // as many decimals as needed, at least 2 (rule 2)
    DayNumber,       // rule 3
    UpperBoolean,    // "TRUE" or "FALSE"
    TextForm,        // the field's own text: "True"/"False", integers, texts, floats with the program's
                     // decimal separator
    Password,        // scrambled (rule 5)
};

// Where a value of a record comes from.
enum class ValueSource { Line, Item, Store, Company, Defaults };

struct ExchangeField {
    QString field;       // the field of the source table
    ValueForm form = ValueForm::Text;
    ValueSource source = ValueSource::Item;
};

// The 51 fields of an item record: the transfer line's Quantity and Cost, then the item's own fields.
const QList<ExchangeField>& ItemFileLayout();
// The 7 fields of a store record (the eighth, for a password in hexadecimal, is not a field of its own).
const QList<ExchangeField>& StoreFileLayout();
// The 120 fields of the settings record: 5 of the company record, then 115 of the defaults record.
const QList<ExchangeField>& SettingsFileLayout();

// The item file for a store in a folder: "ItemExp.txt" for store 0, else "ItemExp.d" and the store
// number in at least two digits. A folder that does not end with a separator gets one; an empty folder
// gives the bare name.
QString ItemFileName(const QString& folder, int storeNo);
// The folder with a separator added unless it ends with one; empty stays empty.
QString FolderWithSeparator(const QString& folder);

// A number in fixed notation with exactly `decimals` decimals (rule 1); "-0.00" is written "0.00".
QString FixedNumberText(double value, int decimals);
// The same for money, exactly.
QString FixedNumberText(Currency value, int decimals);
// Rule 2.
QString AtLeastTwoDecimalsText(double value);
// A float as the field's text form: the shortest text that reads back as the same number, with the
// given decimal separator.
QString FloatText(double value, QChar decimalSeparator);
// Rule 4: every TAB, CR and LF of a text field becomes a blank; `changed` tells whether one did.
QString FieldSafeText(const QString& text, bool* changed = nullptr);

// The text of a field value in a form; `def` is the field's definition (for TextForm). A memo's TABs
// become blanks, its line breaks the characters 1 and 2. `changed` tells whether rule 4 changed it.
QString ValueText(const QVariant& value, const FieldDef& def, ValueForm form, bool* changed = nullptr);

// Reads a value back as its field holds it, or raises EConvertError with the reason in the user's words
// ("'Yes' is not TRUE or FALSE", "'70000' does not fit this field", "is longer than 60 characters").
// The password form is read by the store routines (the record's eighth field may hold it).
QVariant ReadValue(const QString& text, const FieldDef& def, ValueForm form);

// The scrambled password's field texts (field 6 and field 8 of a store record); field 8 is empty unless
// rule 5 applies. Scrambling works on the password's Windows-1252 bytes; each byte of the result is
// the character that byte stands for, so that writing the line gives the bytes back.
struct PasswordFields {
    QString field6;
    QString field8;
};
PasswordFields ScrambledPasswordFields(const QString& plain);
// The stored password back from the two fields (field 8 empty: field 6); raises EConvertError for a
// field 8 that is not "PZ:" and pairs of hexadecimal digits.
QString UnscrambledPassword(const QString& field6, const QString& field8);

}  // namespace Exchange
