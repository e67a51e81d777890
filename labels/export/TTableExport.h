// The writers of the table export, one per file format, over one base that owns the output file.
//
// File rules:
//  (1) the file is written beside its final name and put in its place by Close(), so that a failed
//      export leaves an existing file of that name as it was and no half-written file behind;
//  (2) texts are written in Windows-1252, one byte per character, so that widths in characters are
//      widths in bytes;
//  (3) a failure to create or write the file raises Exception with the user's text naming the file and
//      the system's reason.
#pragma once

#include "Dictionary.h"
#include "ExportFields.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QVariant>
#include <memory>

class TTableExport {
public:
    // Opens fileName for writing; fields are the exported fields, in order.
    TTableExport(const QString& fileName, QList<FieldDef> fields);
    virtual ~TTableExport();

    TTableExport(const TTableExport&) = delete;
    TTableExport& operator=(const TTableExport&) = delete;

    const QString& fileName() const { return m_fileName; }
    const QList<FieldDef>& fields() const { return m_fields; }

    virtual void WriteHeader() = 0;
    // One record, a value per exported field. False when the file can hold no more records (the record
    // is then not written).
    virtual bool WriteRecord(const QVariantList& values) = 0;
    // The same with the values as stored (ExportRowSource.h). The text formats write them as they
    // stand; the others write their typed values.
    virtual bool WriteStoredRecord(const QList<StoredValue>& values);
    virtual void WriteFooter() = 0;

    // Writes what is left and puts the file in place.
    void Close();

protected:
    void put(char byte) { m_buffer.append(byte); }
    void put(QByteArrayView bytes) { m_buffer.append(bytes); }
    void putText(QStringView text);  // Windows-1252
    void putLe16(quint16 value);
    void putLe32(quint32 value);
    void putDouble(double value);
    QByteArray& buffer() { return m_buffer; }
    // The value of field i of a record, null when the record is short; no copy is made.
    static const QVariant& valueAt(const QVariantList& values, qsizetype i)
    {
        static const QVariant null;
        return i < values.size() ? values.at(i) : null;
    }
    static const StoredValue& storedAt(const QList<StoredValue>& values, qsizetype i)
    {
        static const StoredValue null;
        return i < values.size() ? values.at(i) : null;
    }
    // Writes out the buffer when it has grown; the writers call it after every record.
    void flushIfFull();
    // Replaces bytes already written at offset (the dBase record count).
    void overwrite(qint64 offset, QByteArrayView bytes);

private:
    void flush();
    [[noreturn]] void raiseWriteError();

    QString m_fileName;
    QList<FieldDef> m_fields;
    QSaveFile m_file;
    QByteArray m_buffer;
    QVariantList m_typed;  // WriteStoredRecord's typed values, kept for the next record
};

// Comma-separated text: a header line of the field names, then every value in double quotes.
class TCsvExport : public TTableExport {
public:
    using TTableExport::TTableExport;
    void WriteHeader() override;
    bool WriteRecord(const QVariantList& values) override;
    bool WriteStoredRecord(const QList<StoredValue>& values) override;
    void WriteFooter() override {}
};

// Text in columns of fixed width, each followed by a blank.
class TTxtFixedLenExport : public TTableExport {
public:
    using TTableExport::TTableExport;
    void WriteHeader() override {}
    bool WriteRecord(const QVariantList& values) override;
    void WriteFooter() override {}
};

// Text with a TAB after every value.
class TTxtVarLenExport : public TTableExport {
public:
    using TTableExport::TTableExport;
    void WriteHeader() override {}
    bool WriteRecord(const QVariantList& values) override;
    bool WriteStoredRecord(const QList<StoredValue>& values) override;
    void WriteFooter() override {}
};

// A dBase III table. fileDate goes into the header as the date of the last change.
class TDbfExport : public TTableExport {
public:
    TDbfExport(const QString& fileName, QList<FieldDef> fields, QDate fileDate);
    void WriteHeader() override;
    bool WriteRecord(const QVariantList& values) override;
    void WriteFooter() override;

    // The dBase names of fields: upper case, at most 10 characters, a long name made unique by a number
    // at its end ("DESCRIPTIO", "DESCRIPTI1").
    static QStringList DbfFieldNames(const QList<FieldDef>& fields);

private:
    QDate m_fileDate;
    quint32 m_recordCount = 0;
};

// A worksheet in BIFF records: the field names on row 0, a record on each row below.
class TXlsExport : public TTableExport {
public:
    using TTableExport::TTableExport;
    void WriteHeader() override;
    bool WriteRecord(const QVariantList& values) override;
    void WriteFooter() override;

private:
    int m_row = 0;
    int m_column = 0;
};

// The writer of format on fileName (dBase files carry fileDate).
std::unique_ptr<TTableExport> CreateTableExport(ExportFormat format, const QString& fileName,
                                                QList<FieldDef> fields, QDate fileDate);
