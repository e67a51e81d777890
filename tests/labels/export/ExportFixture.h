// A small item-like table for the export tests: one field of every type, and four records holding
// quotes, separators, line breaks, accents, extremes and nulls.
#pragma once

#include "Currency.h"
#include "SqlDialect.h"  // Currency as a QVariant type
#include "Dictionary.h"
#include "ExportFields.h"
#include "TestTools.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTest>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace ExportFixture {

inline QList<FieldDef> fields()
{
    return {
        {.name = "Code", .type = FieldType::ShortString, .size = 8},
        {.name = "Description", .type = FieldType::ShortString, .size = 20},
        {.name = "Active", .type = FieldType::Boolean},
        {.name = "Qty", .type = FieldType::Int16, .size = 5},
        {.name = "Count", .type = FieldType::Int32, .size = 10},
        {.name = "Id", .type = FieldType::AutoInc, .size = 10},
        {.name = "Price", .type = FieldType::Currency, .size = 16},
        {.name = "Weight", .type = FieldType::Double, .size = 10, .decimals = 2},
        {.name = "Sold", .type = FieldType::Date},
        {.name = "At", .type = FieldType::Time},
        {.name = "Stamp", .type = FieldType::DateTime},
        {.name = "Notes", .type = FieldType::BlobMemo},
        {.name = "Picture", .type = FieldType::BlobGraphic},
    };
}

inline QVariant money(qint64 tenThousandths)
{
    return QVariant::fromValue(Currency::fromRaw(tenThousandths));
}

inline QList<QVariantList> rows()
{
    const QVariant null;
    return {
        {"A1", "Plain item", true, 5, 1234, 1, money(125000), 1.25, QDate(2026, 3, 4), QTime(13, 5, 9),
         QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9)), "First line\r\nSecond line", QByteArray("\x89PNG")},
        {"a\"b,c", "Caf\u00e9 cr\u00e8me", false, -7, -42, 2, money(1), -3.5, QDate(1999, 12, 31), QTime(0, 0),
         QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "Say \"hi\", then\nleave", null},
        {null, null, null, null, null, 3, null, null, null, null, null, null, null},
        {"x\ty\nz", "12345678901234567890", true, -32768, 2147483647, 4, money(12345678912345), 0.1 + 0.2,
         QDate(2000, 1, 1), QTime(23, 59, 59), QDateTime(QDate(2000, 1, 1), QTime(0, 0)), "", null},
    };
}

// The data table of the golden-file tests: each format with the file its output must equal.
inline void addGoldenFormats()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("golden");
    QTest::newRow("csv") << ExportFormat::Csv << "items.csv";
    QTest::newRow("fixed") << ExportFormat::FixedText << "items_fixed.txt";
    QTest::newRow("tab") << ExportFormat::TabText << "items_tab.txt";
    QTest::newRow("dbase") << ExportFormat::Dbase << "items.dbf";
    QTest::newRow("excel") << ExportFormat::Excel << "items.xls";
}

// Runs the independent reader on a file and gives its lines; a reader that fails (a module that does
// not import included) fails the running test with its error.
inline QStringList readBack(const QString& kind, const QString& file, const QStringList& more = {})
{
    const TestTools::ToolRun reader = TestTools::run(
        QStringLiteral("python3"),
        QStringList{TestTools::sourcePath("/tests/labels/export/readback.py"), kind, file} + more);
    if (!reader.ok) {
        QTest::qFail(qPrintable(reader.failure), __FILE__, __LINE__);
        return {QStringLiteral("<reader failed>")};
    }
    QStringList lines = QString::fromUtf8(reader.out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace ExportFixture
