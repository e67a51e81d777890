// Where an export reads its records: the table's field definitions and its rows, one after the other
// (the cursor below reads its table a page at a time). The table cursor is one source (TableRowSource.h); a list of rows in memory is another, for the grid's
// selection and for trying the writers without a database.
#pragma once

#include "Dictionary.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// A value as the database engine holds it (SqlDialect.h, the stored forms on SQLite), for the text
// writers, which can write most values without making a typed value first. A text's bytes (UTF-8) stay
// where the engine put them until the source reads its next record.
struct StoredValue {
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    const char* bytes = nullptr;  // Text and Blob
    qsizetype size = 0;
};

class ExportRowSource {
public:
    virtual ~ExportRowSource() = default;

    // Every field of the table, in its order.
    virtual QList<FieldDef> fields() const = 0;
    // The records the export will walk through.
    virtual qint64 recordCount() = 0;
    // Starts again at the first record, reading only fieldNames (names of fields()).
    virtual void start(const QStringList& fieldNames) = 0;
    // The next record's values, in the order given to start(), into values (resized to fit); false,
    // values untouched, after the last record. Reusing one list spares an allocation per record.
    virtual bool nextRecord(QVariantList& values) = 0;

    // A source that can also give its records as stored values; the export then reads them through
    // nextStoredRecord in place of nextRecord. The typed value of a stored one is StoredFieldValue.
    virtual bool givesStoredValues() const { return false; }
    virtual bool nextStoredRecord(QList<StoredValue>& values)
    {
        Q_UNUSED(values);
        return false;
    }
};

// Rows held in memory, each with a value for every field in fields' order.
class MemoryRowSource : public ExportRowSource {
public:
    MemoryRowSource(QList<FieldDef> fields, QList<QVariantList> rows);

    QList<FieldDef> fields() const override { return m_fields; }
    qint64 recordCount() override { return m_rows.size(); }
    void start(const QStringList& fieldNames) override;
    bool nextRecord(QVariantList& values) override;

private:
    QList<FieldDef> m_fields;
    QList<QVariantList> m_rows;
    QList<int> m_columns;
    qsizetype m_next = 0;
};
