// Filter expressions read into SQL: the clause and its bound values for the forms the windows use,
// and the expressions that must be refused.
#include "Database.h"
#include "FieldValue.h"
#include "FilterExpression.h"

#include <QTest>

namespace {

// Each data row feeds an expression to FilterToSql, which gets two callbacks from here: resolve
// turns a field name into a quoted column and its definition, and convert turns a constant into
// the value to bind. One test compares the clause text and the list of values, the other the whole
// message of the EDatabaseError. No database is opened, so the SQL is checked as text and is not
// executed.
std::optional<FilterField> resolve(const QString& name)
{
    // Built on the first call and shared by later ones. Last Name contains a space, which is why
    // its row writes it in brackets.
    static const QList<FieldDef> fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 20},
        {.name = "StoreNo", .type = FieldType::Int16, .size = 5},
        {.name = "Active", .type = FieldType::Boolean},
        {.name = "Last Name", .type = FieldType::ShortString, .size = 30},
        {.name = "Price", .type = FieldType::Double, .size = 10, .decimals = 2},
        {.name = "Date", .type = FieldType::Date},
    };
    // Case is ignored in the match, but the column is quoted with the spelling of this list, so
    // the clause does not depend on how the expression wrote the name.
    for (const FieldDef& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return FilterField{.column = '"' + f.name + '"', .likeColumn = '"' + f.name + '"', .def = f};
    // An empty result means the name is unknown; the Colour row expects that to end in a "no
    // field" error.
    return std::nullopt;
}

// Constants become the field's type, and then a plain stored form the test can compare.
QVariant convert(const FieldDef& def, const QVariant& v)
{
    const QVariant typed = ConvertToFieldType(def, v);
    // A date is turned into ISO text so that the expected list can hold a plain string such as
    // 2024-02-29.
    if (typed.typeId() == QMetaType::QDate)
        return typed.toDate().toString(Qt::ISODate);
    return typed;
}

}  // namespace

class TstTableFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsExpression_data();
    void readsExpression();
    void refusesExpression_data();
    void refusesExpression();
};

void TstTableFilter::readsExpression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("Boolean") << "Active=True" << "\"Active\" = ?" << QVariantList{true};
    QTest::newRow("two comparisons, key words in any case") << "Active=True and StoreNo=0" << "\"Active\" = ? AND \"StoreNo\" = ?"
                                     << QVariantList{true, qint64(0)};
    QTest::newRow("quote inside text") << "Code = 'it''s'" << "\"Code\" = ?" << QVariantList{"it's"};
    // The doubled quote is one quote character inside the text, so everything up to the last quote
    // is a single value. The clause keeps only its placeholder, and OR 1=1 never becomes part of
    // the SQL.
    QTest::newRow("SQL in a value stays a value")
        << "Code='x'' OR 1=1 --'" << "\"Code\" = ?" << QVariantList{"x' OR 1=1 --"};
    QTest::newRow("wildcards in = are plain characters") << "Code='50%_'" << "\"Code\" = ?" << QVariantList{"50%_"};
    QTest::newRow("Like") << "Code Like 'AB%'" << "\"Code\" LIKE ?" << QVariantList{"AB%"};
    QTest::newRow("Not Like") << "Code not like '_B'" << "\"Code\" NOT LIKE ?" << QVariantList{"_B"};
    QTest::newRow("bracketed name, operators")
        << "[Last Name] >= 'M' And Price<>1.5" << "\"Last Name\" >= ? AND \"Price\" <> ?"
        << QVariantList{"M", 1.5};
    QTest::newRow("number converted to the field") << "Price < 3" << "\"Price\" < ?" << QVariantList{3.0};
    QTest::newRow("text converted to a date") << "Date > '2024-02-29'" << "\"Date\" > ?"
                                              << QVariantList{"2024-02-29"};
    QTest::newRow("negative number") << "StoreNo > -2" << "\"StoreNo\" > ?" << QVariantList{qint64(-2)};
    // A comparison with Null becomes IS NULL or IS NOT NULL, without a placeholder, so the value
    // list stays empty. The next row has Null on the left and expects the column first all the
    // same.
    QTest::newRow("= Null") << "Code = Null" << "\"Code\" IS NULL" << QVariantList{};
    QTest::newRow("<> Null") << "Null <> Code" << "\"Code\" IS NOT NULL" << QVariantList{};
    QTest::newRow("Is Not Null") << "Date is not null" << "\"Date\" IS NOT NULL" << QVariantList{};
    // Not binds tighter than And, and And tighter than Or. A Boolean field standing alone is read
    // as a comparison with true, which is why true is the first of the three values; they follow
    // the placeholders from left to right.
    QTest::newRow("precedence: Not, And, Or")
        << "not Active or StoreNo=1 and Code='A'" << "NOT (\"Active\" = ?) OR (\"StoreNo\" = ? AND \"Code\" = ?)"
        << QVariantList{true, qint64(1), "A"};
    QTest::newRow("parentheses") << "(StoreNo=1 Or StoreNo=2) And Not (Active=False)"
                                 << "(\"StoreNo\" = ? OR \"StoreNo\" = ?) AND NOT (\"Active\" = ?)"
                                 << QVariantList{qint64(1), qint64(2), false};
    // Blanks alone are accepted and give an empty clause with no values, not an error.
    QTest::newRow("empty") << "  " << "" << QVariantList{};
}

void TstTableFilter::readsExpression()
{
    QFETCH(QString, expression);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    const FilterSql out = FilterToSql(expression, resolve, convert);
    QCOMPARE(out.sql, sql);
    QCOMPARE(out.values, values);
}

void TstTableFilter::refusesExpression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << "Colour='red'" << "Invalid filter expression: no field 'Colour'";
    QTest::newRow("open text") << "Code='abc" << "Invalid filter expression: unterminated text";
    QTest::newRow("missing parenthesis") << "(StoreNo=1" << "Invalid filter expression: missing )";
    // The syntax is right here; it is the constant that does not fit the Int16 field.
    QTest::newRow("text for a number") << "StoreNo='one'" << "Invalid filter expression: 'one' is not a valid integer value";
    QTest::newRow("dangling And") << "StoreNo=1 And" << "Invalid filter expression: incomplete expression";
    QTest::newRow("stray semicolon") << "StoreNo=1; DROP TABLE x" << "Invalid filter expression: unexpected ';'";
    QTest::newRow("no operator") << "Code 'A'" << "Invalid filter expression: unexpected 'A'";
}

void TstTableFilter::refusesExpression()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    try {
        FilterToSql(expression, resolve, convert);
        // Reached only when nothing was thrown. An exception that is not an EDatabaseError is not
        // caught below.
        QFAIL("expression accepted");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_GUILESS_MAIN(TstTableFilter)
#include "tst_tablefilter.moc"
