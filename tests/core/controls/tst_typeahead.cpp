// The key searches of the grid and the search box, over rows in memory: the grid's type-ahead on text,
// numeric and date keys, and the search box's nearest-key look-up.
#include "CellText.h"
#include "IncrementalSearch.h"
#include "MemoryCursorSource.h"
#include "TypeAheadSearch.h"

#include <QTest>

namespace {

// One key column "Code" of the given type, the keys given as texts, and a second column.
std::unique_ptr<MemoryCursorSource> keyedSource(FieldType type, const QStringList& keys)
{
    // The keys keep the order they are given in, so callers list them in ascending key order and
    // the first one is the record the tests start from.
    QList<QVariantList> rows;
    for (const QString& key : keys) {
        QVariant v = key;
        // The text is turned into the column's own type, so that 17 sorts before 120 and 3/1/2024
        // before 12/25/2024. As plain text both pairs would sort the other way round.
        if (type == FieldType::Int32)
            v = key.toLongLong();
        else if (type == FieldType::Date)
            v = QDate::fromString(key, QStringLiteral("M/d/yyyy"));
        rows << QVariantList { v, QString(QStringLiteral("desc ") + key) };
    }
    auto source
        = std::make_unique<MemoryCursorSource>(QList<MemoryCursorSource::Column> { { QStringLiteral("Code"), type },
                                                   { QStringLiteral("Description"), FieldType::ShortString } },
            rows);
    // Most tests never choose an index and still expect answers in Code order, so they depend on
    // this index being in force from the start.
    source->addIndex(QStringLiteral("By Code"), { QStringLiteral("Code") });
    // An index without key fields gives the searches nothing to look up. It is here for the test
    // that switches to it by name.
    source->addIndex(QString::fromLatin1(SequentialAccessIndex), {});
    return source;
}

QString currentKey(const MemoryCursorSource& source)
{
    // The value is formatted by its field type, so number and date keys can be compared with the
    // texts in the data rows.
    return CellText(source.value(QStringLiteral("Code")), source.fieldType(QStringLiteral("Code")));
}

} // namespace

// Each private slot is one test, and a slot ending in _data feeds the slot of the same name, which
// runs once for each row. The tests build their own source and share no state, so they can run in
// any order. Type-ahead is judged by its search text and the record it leaves current, the search
// box by its returned result as well.
class TstTypeAhead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typeAhead_data();
    void typeAhead();
    void statusAndAfterScroll();
    void sequentialIndexMovesNothing();
    void allLoadedSearchesTheShownOrder();
    void searchBox_data();
    void searchBox();
    void searchBoxPairKeyAndErrors();
};

void TstTypeAhead::typeAhead_data()
{
    // The field type travels as an int and is cast back to FieldType in typeAhead(). The last two
    // columns are the state after the whole text has been typed, not after each character.
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("typed"); // '<' stands for Backspace
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("key");

    const int text = int(FieldType::ShortString), number = int(FieldType::Int32), date = int(FieldType::Date);
    const QStringList fruit { "APPLE", "BANANA", "BANJO", "CHERRY" };
    QTest::newRow("text: first letter") << text << fruit << "B"
                                        << "B"
                                        << "BANANA";
    // Typed letters are taken up in upper case: "banj" becomes the search text "BANJ".
    QTest::newRow("text: longer prefix") << text << fruit << "banj"
                                         << "BANJ"
                                         << "BANJO";
    // BAN has already led to BANANA. No key begins with BANX, so the X is left out of the search
    // text and the record does not move.
    QTest::newRow("text: unmatched letter dropped") << text << fruit << "BANX"
                                                    << "BAN"
                                                    << "BANANA";
    QTest::newRow("text: nothing matches, stays put") << text << fruit << "Z"
                                                      << ""
                                                      << "APPLE";
    // BANJ stands on BANJO. Removing the J searches again for BAN, which goes back to BANANA, the
    // first key with that beginning, although BANJO matches it too.
    QTest::newRow("text: backspace") << text << fruit << "BANJ<"
                                     << "BAN"
                                     << "BANANA";
    // An empty text is not searched for. The C led to CHERRY, and removing it must not send the
    // user back to APPLE.
    QTest::newRow("text: backspace to empty keeps the record") << text << fruit << "C<"
                                                               << ""
                                                               << "CHERRY";

    // Ascending as numbers, which is not their order as text: there 120 would come first and 5
    // last.
    const QStringList numbers { "5", "17", "120", "1300" };
    // 17, 120 and 1300 all begin with 1, and the smallest by value wins.
    QTest::newRow("number: smallest key beginning with 1") << number << numbers << "1"
                                                           << "1"
                                                           << "17";
    // The match is on the digits and not on the nearest value: 17 is the first key not below 12,
    // yet the answer is 120.
    QTest::newRow("number: 12") << number << numbers << "12"
                                << "12"
                                << "120";
    QTest::newRow("number: 13") << number << numbers << "13"
                                << "13"
                                << "1300";
    QTest::newRow("number: 130 then 0") << number << numbers << "1300"
                                        << "1300"
                                        << "1300";
    QTest::newRow("number: 5") << number << numbers << "5"
                               << "5"
                               << "5";
    // The next key above 2 is 5, but it does not begin with 2, so the digit is dropped.
    QTest::newRow("number: no key begins with 2") << number << numbers << "2"
                                                  << ""
                                                  << "5";
    QTest::newRow("number: unmatched digit dropped") << number << numbers << "19"
                                                     << "1"
                                                     << "17";
    QTest::newRow("number: letters ignored") << number << numbers << "1a"
                                             << "1"
                                             << "17";
    QTest::newRow("number: leading zero") << number << numbers << "0"
                                          << ""
                                          << "5";
    // Zero is accepted here because a key 0 exists. The test starts on that record, so it is the
    // search text that tells this row from the one before.
    QTest::newRow("number: key 0") << number << QStringList { "0", "3", "10" } << "0"
                                   << "0"
                                   << "0";
    // Numbers beginning with 1 are 1, 10 to 19, 100 to 199 and so on. The key 5 falls between the
    // first two ranges and 200 just past the third, so the search has to give up instead of trying
    // ever longer numbers.
    QTest::newRow("number: 1 over 5 and 200 ends") << number << QStringList { "5", "200" } << "1"
                                                   << ""
                                                   << "5";
    // The only match lies in the range 1000000 to 1999999, so the search must not stop after the
    // first few lengths that hold no key.
    QTest::newRow("number: 1 over 3 and 1000000") << number << QStringList { "3", "1000000" } << "1"
                                                  << "1"
                                                  << "1000000";
    // The 2 first finds the key 2. With 20 typed that key is too short to match, 3 does not fit,
    // and 205 from the range 200 to 209 is the answer.
    QTest::newRow("number: 20 over 2, 3, 205") << number << QStringList { "2", "3", "205" } << "20"
                                               << "20"
                                               << "205";
    // The digits arrive one at a time. No key begins with 9, so each is dropped in its turn and
    // the text is still empty at the end.
    QTest::newRow("number: more digits than a key has") << number << numbers << "99999999999999999999"
                                                        << ""
                                                        << "5";

    const QStringList days { "1/5/2024", "3/1/2024", "12/25/2024" };
    QTest::newRow("date: exact") << date << days << "3/1/2024"
                                 << "3/1/2024"
                                 << "3/1/2024";
    // Dates are matched by value and not by beginning: no key is 2/1/2024, so the first later one
    // is taken.
    QTest::newRow("date: nearest after") << date << days << "2/1/2024"
                                         << "2/1/2024"
                                         << "3/1/2024";
    // Unlike an unmatched letter or digit, an unfinished date stays in the search text, since
    // further characters may complete it.
    QTest::newRow("date: incomplete date moves nothing") << date << days << "12/"
                                                         << "12/"
                                                         << "1/5/2024";
}

void TstTypeAhead::typeAhead()
{
    QFETCH(int, type);
    QFETCH(QStringList, keys);
    QFETCH(QString, typed);
    QFETCH(QString, searchText);
    QFETCH(QString, key);

    auto source = keyedSource(FieldType(type), keys);
    // The search works on the source through a plain pointer, so the source is declared first and
    // outlives it.
    TypeAheadSearch search(source.get());
    search.setKeyField(QStringLiteral("Code"));
    for (QChar ch : typed) {
        if (ch == QLatin1Char('<'))
            search.backspace();
        else
            search.typeChar(ch);
    }
    QCOMPARE(search.searchText(), searchText);
    QCOMPARE(currentKey(*source), key);
}

void TstTypeAhead::statusAndAfterScroll()
{
    auto source = keyedSource(FieldType::ShortString, { "APPLE", "BANANA" });
    TypeAheadSearch search(source.get());
    search.setKeyField(QStringLiteral("Code"));
    QVERIFY(search.typeChar(QLatin1Char('b')));
    QCOMPARE(search.statusText(), QStringLiteral("Search by: B"));
    // One accepted character reports one scroll.
    QCOMPARE(source->afterScrollCalls, 1);
    // Removing the last letter counts as a change: it returns true and reports a second scroll,
    // though the text is now empty.
    QVERIFY(search.backspace());
    QCOMPARE(search.statusText(), QString());
    QCOMPARE(source->afterScrollCalls, 2);
    QVERIFY(!search.backspace()); // nothing left to remove
    // Character 13 is the carriage return, a control character that must not enter the search
    // text.
    QVERIFY(!search.typeChar(QChar(13)));
}

void TstTypeAhead::sequentialIndexMovesNothing()
{
    auto source = keyedSource(FieldType::ShortString, { "APPLE", "BANANA" });
    source->setIndexName(QString::fromLatin1(SequentialAccessIndex));
    TypeAheadSearch search(source.get());
    search.setKeyField(QStringLiteral("Code"));
    // The letter is refused altogether: BANANA exists, but the text stays empty, the record stays
    // put and no scroll is reported.
    QVERIFY(!search.typeChar(QLatin1Char('B')));
    QCOMPARE(search.searchText(), QString());
    QCOMPARE(currentKey(*source), QStringLiteral("APPLE"));
    QCOMPARE(source->afterScrollCalls, 0);
}

void TstTypeAhead::allLoadedSearchesTheShownOrder()
{
    auto source = keyedSource(FieldType::ShortString, { "APPLE", "BANANA", "BANJO", "CHERRY" });
    // The shown order is now CHERRY, BANJO, BANANA, APPLE, while the index still runs upwards. A
    // search through the index would give BANANA, so the two ways can be told apart.
    source->setSortOrder({ SortField { .field = QStringLiteral("Code"), .descending = true } });
    TypeAheadSearch search(source.get());
    search.setKeyField(QStringLiteral("Code"));
    search.setAllLoaded(true);
    search.typeChar(QLatin1Char('B'));
    QCOMPARE(currentKey(*source), QStringLiteral("BANJO")); // the first from the top of the shown order
    search.typeChar(QLatin1Char('Q'));
    QCOMPARE(search.searchText(), QStringLiteral("B"));
    QCOMPARE(currentKey(*source), QStringLiteral("BANJO"));
}

void TstTypeAhead::searchBox_data()
{
    // fieldText is the key the search compared with, common the number of leading characters it
    // shares with the text, and current the record left standing afterwards.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<int>("common");
    QTest::addColumn<QString>("current");

    QTest::newRow("prefix found") << "BAN" << false << true << "BANANA" << 3 << "BANANA";
    QTest::newRow("any case") << "ban" << false << true << "BANANA" << 3 << "BANANA";
    // The nearest key is still BANANA, but with case respected not even the first letter agrees. A
    // search that fails goes back to the starting record, APPLE.
    QTest::newRow("case-sensitive miss") << "ban" << true << false << "BANANA" << 0 << "APPLE";
    // BAX sorts after BANANA, so the nearest key is the next one, CHERRY.
    QTest::newRow("no key begins with it") << "BAX" << false << false << "CHERRY" << 0 << "APPLE";
    // CHEW sorts after CHERRY, so no key follows it and the last one is compared. They share CHE,
    // hence 3, which is still not a match.
    QTest::newRow("partly matching nearest key") << "CHEW" << false << false << "CHERRY" << 3 << "APPLE";
    QTest::newRow("past the last key") << "ZZZ" << false << false << "CHERRY" << 0 << "APPLE";
}

void TstTypeAhead::searchBox()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, found);
    QFETCH(QString, fieldText);
    QFETCH(int, common);
    QFETCH(QString, current);

    auto source = keyedSource(FieldType::ShortString, { "APPLE", "BANANA", "CHERRY" });
    const auto result = RunIncrementalSearch(*source, text, {}, caseSensitive);
    QVERIFY(result.has_value());
    QCOMPARE(result->found, found);
    QCOMPARE(result->fieldText, fieldText);
    QCOMPARE(result->commonLength, common);
    QCOMPARE(result->wholeTextMatched, found && common == text.size());
    QCOMPARE(currentKey(*source), current);
    // The scroll is reported once whether the text was found or the search went back to its
    // starting record.
    QCOMPARE(source->afterScrollCalls, 1);
}

void TstTypeAhead::searchBoxPairKeyAndErrors()
{
    // The rows stand in the order of the pair Cat, Name. ALPHA occurs under both B and C, so a
    // name alone does not settle the place.
    MemoryCursorSource source({ { "Cat", FieldType::ShortString }, { "Name", FieldType::ShortString } },
        { { "A", "ZED" }, { "B", "ALPHA" }, { "B", "BETA" }, { "C", "ALPHA" } });
    source.addIndex(QStringLiteral("By Cat"), { QStringLiteral("Cat"), QStringLiteral("Name") });
    // The third argument fixes the leading key field: BE is looked for in Name among the rows
    // whose Cat is B.
    auto result = RunIncrementalSearch(source, QStringLiteral("BE"), QStringLiteral("B"), false);
    QVERIFY(result && result->found);
    QCOMPARE(source.value("Name").toString(), QStringLiteral("BETA"));

    // A failed conversion counts as not found: back on the record it was on.
    source.failFind = true;
    result = RunIncrementalSearch(source, QStringLiteral("X"), {}, false);
    QVERIFY(result && !result->found);
    QCOMPARE(source.value("Name").toString(), QStringLiteral("BETA"));

    // An empty result means that no search could be made, here for lack of a key and below because
    // the source is closed. A text that is merely not found still returns a result.
    source.setIndexName(QString::fromLatin1(SequentialAccessIndex));
    QVERIFY(!RunIncrementalSearch(source, QStringLiteral("B"), {}, false).has_value());
    source.open = false;
    QVERIFY(!RunIncrementalSearch(source, QStringLiteral("B"), {}, false).has_value());
}

QTEST_GUILESS_MAIN(TstTypeAhead)
#include "tst_typeahead.moc"
