// The sale lines as the sale screen keeps them (18 fields in their order), in a memory table of a test's
// own, and the lines a test appends to it.
#pragma once

#include "Currency.h"
#include "Database.h"
#include "Table.h"

#include <cmath>
#include <memory>

// Gives a test a table of sale lines in a memory database, filled one record at a time. The
// dictionary supplies the layout, the fixture's constructor creates and opens the table from it,
// and add turns a SaleLine into a posted record with its amount worked out. Tests then work with
// the table through the public lines member, and Money lets them write amounts as text.
struct SaleLine {
    QString code;
    QString description;
    double quantity = 1;
    Currency retailPrice;
    Currency discountRate;
    Currency price;
    Currency addDiscount;
};

// add finds these fields by name, so a renamed field has to change in both places. The table name
// is repeated in the fixture's constructor and should stay the same there.
inline TableDictionary SaleLinesDictionary()
{
    TableDictionary d;
    d.tableName = QStringLiteral("DetFile");
    d.fields = {
        FieldDef{.name = QStringLiteral("RecId"), .type = FieldType::AutoInc, .size = 10},
        FieldDef{.name = QStringLiteral("Code"), .type = FieldType::ShortString, .size = 15},
        FieldDef{.name = QStringLiteral("ItemCode"), .type = FieldType::ShortString, .size = 15},
        FieldDef{.name = QStringLiteral("Barcode"), .type = FieldType::ShortString, .size = 10},
        FieldDef{.name = QStringLiteral("Description"), .type = FieldType::ShortString, .size = 40},
        FieldDef{.name = QStringLiteral("Quantity"), .type = FieldType::Double},
        FieldDef{.name = QStringLiteral("RetailPrice"), .type = FieldType::Currency, .size = 16},
        FieldDef{.name = QStringLiteral("DiscountRate"), .type = FieldType::Currency, .size = 16},
        FieldDef{.name = QStringLiteral("Price"), .type = FieldType::Currency, .size = 16},
        FieldDef{.name = QStringLiteral("Commission"), .type = FieldType::Boolean},
        FieldDef{.name = QStringLiteral("AddDiscount"), .type = FieldType::Currency, .size = 16},
        FieldDef{.name = QStringLiteral("GSTTaxable"), .type = FieldType::Boolean},
        FieldDef{.name = QStringLiteral("PSTTaxable"), .type = FieldType::Boolean},
        FieldDef{.name = QStringLiteral("MaxDiscount"), .type = FieldType::Currency, .size = 16},
        FieldDef{.name = QStringLiteral("FixedDiscount"), .type = FieldType::Boolean},
        FieldDef{.name = QStringLiteral("ExtAmount"), .type = FieldType::Currency, .size = 16},
        FieldDef{.name = QStringLiteral("Remarks"), .type = FieldType::ShortString, .size = 80},
        FieldDef{.name = QStringLiteral("Picture"), .type = FieldType::ShortString, .size = 80},
    };
    return d;
}

struct SaleLinesFixture {
    // Declared before lines because the table holds a pointer to it: members are destroyed in
    // reverse order, so the table goes first.
    Database db{ConnectionSpec::memory()};
    std::unique_ptr<Table> lines;

    SaleLinesFixture()
    {
        lines = std::make_unique<Table>(&db);
        lines->setTableName(QStringLiteral("DetFile"));
        // The name and the fields must be set before createTable, and the table must exist before
        // it is opened.
        lines->setFieldDefs(SaleLinesDictionary());
        lines->createTable();
        lines->open();
    }

    // The one code fills both Code and ItemCode. Fields not named here, such as the tax flags and
    // MaxDiscount, keep whatever append gives them.
    void add(const SaleLine& l)
    {
        lines->append();
        lines->setValue(QStringLiteral("Code"), l.code);
        lines->setValue(QStringLiteral("ItemCode"), l.code);
        lines->setValue(QStringLiteral("Description"), l.description);
        lines->setValue(QStringLiteral("Quantity"), l.quantity);
        lines->setValue(QStringLiteral("RetailPrice"), QVariant::fromValue(l.retailPrice));
        lines->setValue(QStringLiteral("DiscountRate"), QVariant::fromValue(l.discountRate));
        lines->setValue(QStringLiteral("Price"), QVariant::fromValue(l.price));
        lines->setValue(QStringLiteral("AddDiscount"), QVariant::fromValue(l.addDiscount));
        // The sale model's amount of the line, rounded to cents.
        lines->setValue(QStringLiteral("ExtAmount"),
                        QVariant::fromValue(Currency::fromCents(std::llround(l.price.toDouble() * l.quantity * 100))));
        lines->post();
    }
};

// The text must be an amount that Currency::parse accepts, because its result is dereferenced
// directly; this suits literals in a test.
inline Currency Money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}
