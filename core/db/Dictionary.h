// Data dictionaries: what a table is made of (fields, indexes, file description). The program defines
// each table once as a dictionary; the database layer creates, compares and restructures stored tables
// against it.
//
// Dictionary rules:
//  (1) field and index names compare without regard to case, as the engines treat them;
//  (2) two dictionaries are equal when every field (name, type, size, decimals, required, default, label),
//      every index (name, unique, key fields and their compare kinds) and the description are equal;
//  (3) a default is a constant: a Boolean, an integer or a text, put into a new record that has no value.
#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

enum class FieldType {
    Boolean,
    Byte,
    Int8,
    Int16,
    Int32,
    AutoInc,
    Double,
    Currency,
    Date,
    Time,
    DateTime,
    ShortString,
    BlobMemo,
    BlobGraphic,
};

// How a key field orders its values.
enum class KeyCompare {
    Plain,               // by value; texts byte by byte
    NoCaseStringSort,    // text without regard to case, English (United States), string sort
    NoCaseNoAccent,      // text without regard to case, accents, kana type or width
    NoCaseEngineDefault, // text without regard to case, the engine's own comparison
};

struct FieldDef {
    QString name = {};
    FieldType type = FieldType::ShortString;
    int size = 0;
    int decimals = 0;
    bool required = false;
    QVariant defaultValue = {};  // invalid: no default
    QString label = {};

    bool operator==(const FieldDef& o) const;
};

struct IndexKeyField {
    QString field = {};
    KeyCompare compare = KeyCompare::Plain;

    bool operator==(const IndexKeyField& o) const;
};

struct IndexDef {
    QString name = {};
    bool unique = false;
    QList<IndexKeyField> keys = {};

    bool operator==(const IndexDef& o) const;
};

class TableDictionary {
public:
    QString tableName;
    QString description;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    // Position of a field or index by name without regard to case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    int indexIndex(const QString& name) const;
    const FieldDef* field(const QString& name) const;
    const IndexDef* index(const QString& name) const;

    // Equality of layout (rule 2); the table name is not part of it.
    bool operator==(const TableDictionary& o) const;
};

QString fieldTypeName(FieldType type);

// Byte, Int8, Int16, Int32 and AutoInc.
bool isIntegerType(FieldType type);
// The integers, Double and Currency.
bool isNumericType(FieldType type);

// What keeps a dictionary from being valid, one line each; empty when it is valid. Checked:
//  (1) field names and index names are not empty and occur once (without regard to case);
//  (2) every type has the size and decimals the engines allow: Boolean, Date, Time, DateTime and
//      the blobs 0; Byte and Int8 3; Int16 5; Int32 and AutoInc 10; Currency 16 or 10; ShortString
//      3 to 250; Double 0, 5, 10 or 12 digits with 0, 2 or 4 decimals; decimals 0 but for Double;
//  (3) a default is a Boolean on a Boolean field, an integer on an integer field, a text that fits
//      on a ShortString field, and nothing on any other field;
//  (4) every index has key fields, each a field of the table, none twice.
QStringList dictionaryProblems(const TableDictionary& dictionary);
