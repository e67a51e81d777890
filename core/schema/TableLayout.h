// The rows in which the table layouts are written: one row per field, or per run of numbered fields
// ("Description1" to "Description9"), and one row per index. buildDictionary() turns a layout into
// the data dictionary that the database layer creates, compares and restructures tables against.
#pragma once

#include "Dictionary.h"

#include <QString>
#include <span>
#include <string_view>

// The name of a field that comes in a numbered run: stem, number, suffix. The number has at least
// `digits` digits, with leading zeros ("PaymentType" with 2 digits gives "PaymentType07").
struct NumberedField {
    std::string_view stem = {};
    int digits = 1;
    std::string_view suffix = {};

    QString operator()(int number) const;
};

// A constant default: a Boolean, an integer or a text; none unless one of these is given.
struct FieldDefault {
    enum class Kind { None, Boolean, Integer, Text };

    Kind kind = Kind::None;
    bool boolean = false;
    int integer = 0;
    std::string_view text = {};

    constexpr FieldDefault() = default;
    constexpr FieldDefault(bool value) : kind(Kind::Boolean), boolean(value) {}
    constexpr FieldDefault(int value) : kind(Kind::Integer), integer(value) {}
    constexpr FieldDefault(const char* value) : kind(Kind::Text), text(value) {}

    QVariant toVariant() const;
};

struct FieldGroup;

// One row of a layout, in one of three forms:
//  (1) a single field: `name` set;
//  (2) a numbered run: `numbered` set, the fields numbered `from` to `to`, all alike; a label is
//      the stem of the run's labels, numbered the same way ("Description #" gives "Description #1");
//  (3) repeated groups: `group` set, its rows (each of form 2 without from/to) taken in order for
//      every number from `from` to `to`.
struct FieldRow {
    std::string_view name = {};
    NumberedField numbered = {};
    const FieldGroup* group = nullptr;
    int from = 0;
    int to = 0;
    FieldType type = FieldType::ShortString;
    int size = 0;
    int decimals = 0;
    bool required = false;
    FieldDefault defaultValue = {};
    std::string_view label = {};
};

struct FieldGroup {
    std::span<const FieldRow> rows = {};
};

struct KeyRow {
    std::string_view field = {};
    KeyCompare compare = KeyCompare::Plain;
};

// Up to four key fields, in order; the unused ones stay empty.
struct IndexRow {
    std::string_view name = {};
    bool unique = false;
    KeyRow keys[4] = {};
};

struct TableLayout {
    std::string_view tableName = {};
    std::string_view description = {};
    std::span<const FieldRow> fields = {};
    std::span<const IndexRow> indexes = {};
};

// The dictionary of a layout: fields in the order of the rows (runs and groups expanded), each with
// its default, then the indexes. The result is checked (dictionaryProblems); a layout that breaks the
// dictionary rules throws Exception.
TableDictionary buildDictionary(const TableLayout& layout);

// A dictionary derived from another: `base` without the named fields, then the rows of `added` after
// its last field; the indexes stay. A name to remove that is not there throws Exception.
TableDictionary deriveDictionary(TableDictionary base, std::string_view tableName,
    std::span<const std::string_view> removed, std::span<const FieldRow> added);

// Throws Exception when the dictionary breaks the dictionary rules.
void checkDictionary(const TableDictionary& dictionary);

inline QString layoutText(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
