// A small shop for the list report tests: items over three categories in three stores with quantities
// on both sides of nought, inactive ones, locations, lower-case codes and supplier codes, a non-numeric
// and an empty barcode, a missing, a damaged, a square and a wide picture; suppliers with and without
// transactions, one inactive; transactions at both ends of January 2026.
#pragma once

#include "DbTestFixture.h"
#include "Schema.h"
#include "Table.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace ListFixture {

// Builds a complete small shop that several test programs share: plain arrays describe the items,
// suppliers and transactions, and Shop::build() turns them into database rows and picture files. A
// test calls build() first and goes on only if the returned text is empty, because db() has
// nothing to return before that. The expected counts, sums and orders in the tests are worked out
// from these arrays, so changing a value here changes what those tests must expect. Prices are
// derived from a single figure per row while the rows are written.
struct Item {
    const char* code;
    // Stores 0, 1, 2 and 9. Store 0 is head office in the reports, and 9 has no row in the store
    // table, so a report has to make up its name.
    int store;
    const char* description1;
    const char* description2;
    // Chosen round the zero-quantity filter: 0.4 and 0.5 count as nought there, while 1.5 and -3
    // do not.
    double qty;
    bool active;
    const char* subCategory;
    const char* location;
    // Written in mixed case on purpose: "acme" and "ACME" must both be found for one supplier,
    // which gives HAM0001, HAM0002 and TAP0001.
    const char* supplier;
    const char* category1;
    const char* category2;
    // Digits print as a barcode, "" prints none, and "12AB" is the one that makes the worksheet
    // complain.
    const char* barcode;
    const char* picture; // a file of the picture folder, or ""
    // The other two prices come from this one: 1999 gives an MSRP of 2499 and, by whole-number
    // division, a wholesale price of 999.
    qint64 regularCents;
    const char* material; // AddDescription1 ("Material")
};

// In "By Item Code" order.
inline const Item Items[] = {
    {"HAM0001", 0, "Claw hammer", "16 oz", 5, true, "TOOL", "A1", "acme", "HAM", "TOOL", "12345670", "square.png", 1999, "Steel"},
    {"HAM0002", 1, "Sledge hammer", "", 0.4, true, "TOOL", "A2", "ACME", "HAM", "TOOL", "", "wide.png", 4500, ""},
    {"HAM0003", 2, "Mallet", "rubber", 2, false, "TOOL", "A1", "bolt", "HAM", "MALL", "87654321", "", 1250, ""},
    {"SAW0001", 1, "Hand saw", "", 1, true, "CUT", "B1", "cran", "SAW", "CUT", "12AB", "missing.jpg", 2999, ""},
    {"SAW0002", 0, "Hacksaw", "", -3, true, "CUT", "B1", "", "SAW", "CUT", "55555555", "damaged.jpg", 1500, "Steel"},
    {"TAP0001", 9, "Tape measure", "25 ft", 0.5, true, "MEAS", "C1", "ACME", "TAP", "MEAS", "1234", "", 899, ""},
    {"TAP0002", 0, "Tape", "duct", 1.5, true, "MEAS", "C2", "zed", "TAP", "MEAS", "", "", 650, ""},
};

// Telephone and fax are bare digits; the reports add the brackets and the dash, as in (418)
// 555-0000.
struct Supplier {
    const char* code;
    const char* name;
    bool active;
    const char* telephone;
    const char* ext;
    const char* fax;
    const char* city;
};

// In byte order of the code, so the lower-case "acme" comes last. DELTA is inactive, which is why
// the lists count four of the five. CRAN has a fax number and no telephone, and the supplier list
// shows the fax in its place.
inline const Supplier Suppliers[] = {
    {"BOLT", "Bolt Supply", true, "4185550000", "", "", "Quebec"},
    {"CRAN", "Crane Tools", true, "", "", "5145559999", "Laval"},
    {"DELTA", "Delta Hardware", false, "", "", "", "Ottawa"},
    {"ZED", "Zed Wholesale", true, "", "", "", "Toronto"},
    {"acme", "Acme Inc.", true, "5145551234", "12", "", "Montreal"},
};

// One purchase from a supplier. The code is the stored form without a dash; the reports print
// HAM0001 as HAM-0001.
struct Line {
    const char* supplier;
    QDate date;
    const char* code;
    double quantity;
    qint64 amountRaw; // ten-thousandths
};

// For January 2026 the lines of the 1st and the 31st count and those of 31 December and 28
// February do not. ZED has no line in the month, and DELTA has one but is inactive. An amount such
// as 67505 is 6.7505, so sums must be made before rounding to cents.
inline const Line Lines[] = {
    {"acme", QDate(2026, 1, 1), "HAM0001", 2, 39980},
    {"acme", QDate(2026, 1, 15), "HAM0002", 1.5, 67505},
    {"acme", QDate(2026, 2, 28), "TAP0001", 10, 89900},
    {"CRAN", QDate(2026, 1, 31), "SAW0001", 3, 89970},
    {"CRAN", QDate(2025, 12, 31), "SAW0001", 1, 29990},
    {"ZED", QDate(2025, 6, 1), "TAP0002", 4, 26000},
    {"DELTA", QDate(2026, 1, 10), "HAM0003", 1, 12500},
};

// The shop's database in a fresh folder, and its picture folder.
class Shop {
public:
    // Returns an empty text on success and otherwise what went wrong. After an early return the
    // database is not open, so db() must not be called.
    QString build()
    {
        bool skip = false;
        const QString problem = m_fixture.reset(&skip);
        if (!problem.isEmpty())
            return problem;
        m_db = m_fixture.open();
        Database& db = *m_db;
        // The tables are all created before the first row is written.
        for (auto dictionary : {KvelItm::dictionary(), KvelSup::dictionary(), KvelItr::dictionary(), KvelCat::dictionary(),
                 KvelDes::dictionary(), KvelDef::dictionary(), KvelCmp::dictionary(), KvelStr::dictionary()})
            db.createTable(dictionary);
        const QString pictures = m_fixture.scratch(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        m_pictures = pictures;
        // The two shapes exercise both limits of a picture's box: the square one is held by its
        // height, the wide one, five times as wide as high, by its width.
        picture(QSize(100, 100)).save(pictures + QStringLiteral("/square.png"));
        picture(QSize(300, 60)).save(pictures + QStringLiteral("/wide.png"));
        QFile damaged(pictures + QStringLiteral("/damaged.jpg"));
        damaged.open(QIODevice::WriteOnly);
        // The file starts as a JPEG does and then holds plain text, so it exists and looks like a
        // picture by name but cannot be decoded. "missing.jpg" is named by an item and never
        // written.
        damaged.write("\xff\xd8\xff\xe0 not really a photo");
        damaged.close();

        bool ok = true;
        auto insert = [&](const TableDictionary& d, const char* table, const QVariantMap& row) {
            // Once a row has failed, the && keeps further rows from being tried, and the failure
            // reaches the return value at the end.
            ok = ok && DbTest::insertRow(db, d, QString::fromLatin1(table), row);
        };
        const auto itm = KvelItm::dictionary();
        for (const Item& i : Items) {
            QVariantMap row{{KvelItm::Code, i.code}, {KvelItm::StoreNo, i.store}, {KvelItm::Description1, i.description1},
                {KvelItm::Description2, i.description2}, {KvelItm::QtyOnHand, i.qty}, {KvelItm::Active, i.active},
                {KvelItm::SubCategory, i.subCategory}, {KvelItm::Location, i.location}, {KvelItm::Supplier, i.supplier},
                {KvelItm::Category1, i.category1}, {KvelItm::Category2, i.category2}, {KvelItm::Barcode, i.barcode},
                {KvelItm::RegularPrice, QVariant::fromValue(Currency::fromCents(i.regularCents))},
                {KvelItm::MSRPrice, QVariant::fromValue(Currency::fromCents(i.regularCents + 500))},
                {KvelItm::WholesalePrice, QVariant::fromValue(Currency::fromCents(i.regularCents / 2))},
                {KvelItm::AddDescription(1), i.material}};
            // Items without a picture leave the column out; the others store the full path, since
            // the folder differs from run to run.
            if (*i.picture)
                row.insert(KvelItm::PicFileName, QString(pictures + QLatin1Char('/') + QLatin1String(i.picture)));
            insert(itm, KvelItm::TableName, row);
        }
        const auto sup = KvelSup::dictionary();
        // Address, language and entry date are the same for each supplier. The detail report
        // prints language 2 as "French" and the date as 3/5/2024.
        for (const Supplier& s : Suppliers)
            insert(sup, KvelSup::TableName,
                {{KvelSup::Code, s.code}, {KvelSup::Name, s.name}, {KvelSup::Active, s.active}, {KvelSup::Telephone1, s.telephone},
                    {KvelSup::TelExt1, s.ext}, {KvelSup::FaxNumber, s.fax}, {KvelSup::City, s.city},
                    {KvelSup::Address1, QStringLiteral("12 Main St.")}, {KvelSup::Language, 2},
                    {KvelSup::DateEntered, QDate(2024, 3, 5)}});
        const auto itr = KvelItr::dictionary();
        // The price is half the amount whatever the quantity, so price times quantity need not
        // give the amount: three saws at $4.50 stand beside $9.00. A report must sum the stored
        // amounts.
        for (const Line& l : Lines)
            insert(itr, KvelItr::TableName,
                {{KvelItr::Supplier, l.supplier}, {KvelItr::Date, l.date}, {KvelItr::Code, l.code},
                    {KvelItr::Description, QStringLiteral("Bought")}, {KvelItr::Reference, QStringLiteral("PO-1")},
                    {KvelItr::Quantity, l.quantity}, {KvelItr::Amount, QVariant::fromValue(Currency::fromRaw(l.amountRaw))},
                    {KvelItr::Price, QVariant::fromValue(Currency::fromRaw(l.amountRaw / 2))}, {KvelItr::Type, 1}});
        const auto cat = KvelCat::dictionary();
        insert(cat, KvelCat::TableName, {{KvelCat::Code, "HAM"}, {KvelCat::Description1, "Hammers"}});
        insert(cat, KvelCat::TableName, {{KvelCat::Code, "SAW"}, {KvelCat::Description1, "Saws"}, {KvelCat::Description2, "and blades"}});
        insert(cat, KvelCat::TableName, {{KvelCat::Code, "TAP"}, {KvelCat::Description1, "Tapes"}});
        const auto des = KvelDes::dictionary();
        insert(des, KvelDes::TableName, {{KvelDes::Category, "HAM"}, {KvelDes::SubCategory, "TOOL"}, {KvelDes::Description1, "Hand tools"}});
        insert(des, KvelDes::TableName, {{KvelDes::Category, "SAW"}, {KvelDes::SubCategory, "CUT"}, {KvelDes::Description1, "Cutting"}});
        const auto def = KvelDef::dictionary();
        // The category length of 3 agrees with the printed codes, where the dash follows the third
        // character. The first description name is the label the worksheet prints before an item's
        // material, as in "Material : Steel".
        insert(def, KvelDef::TableName, {{KvelDef::CatLength, 3}, {KvelDef::Description(1), "Material"}, {KvelDef::Description(2), "Colour"}});
        const auto cmp = KvelCmp::dictionary();
        insert(cmp, KvelCmp::TableName, {{KvelCmp::CompanyName, "Corner Hardware"}, {KvelCmp::Location, "Montreal"}});
        const auto str = KvelStr::dictionary();
        // Only stores 1 and 2 have names; the items of stores 0 and 9 are there for the reports to
        // cope without one.
        insert(str, KvelStr::TableName, {{KvelStr::StoreNo, 1}, {KvelStr::StoreName, "Downtown"}});
        insert(str, KvelStr::TableName, {{KvelStr::StoreNo, 2}, {KvelStr::StoreName, "Airport"}});
        return ok ? QString() : QStringLiteral("the fixture rows could not be written");
    }

    // Valid only after build() has opened the database.
    Database& db() { return *m_db; }
    DbTest::Fixture& fixture() { return m_fixture; }
    const QString& pictures() const { return m_pictures; }

private:
    // A plain picture with its top left quarter in a second colour.
    static QImage picture(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x20, 0x60, 0xc0));
        QPainter p(&image);
        p.fillRect(QRect(QPoint(0, 0), size / 2), QColor(0xe0, 0x30, 0x30));
        return image;
    }

    // Comes before the database so that the database is closed first when the shop is destroyed.
    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    QString m_pictures;
};

} // namespace ListFixture
