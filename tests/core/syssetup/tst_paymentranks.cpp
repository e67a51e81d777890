// The order of the payment types as loaded from stored ranks (in order, reversed, repeated, 0, above 14,
// empty) and the ranks a save gives the codes.
#include "PaymentRanks.h"

#include <QTest>

namespace {

using RankMap = QMap<int, QVariant>;

// Stored ranks by code; codes not given have rank code + 1 (00 -> 1 ... 11 -> 12, 60 -> 13, 70 -> 14).
std::function<QVariant(const QString&)> stored(const RankMap& ranks)
{
    return [ranks](const QString& field) -> QVariant {
        const int code = field.right(2).toInt();
        if (field.startsWith(QLatin1String("PaymentType")))
            return QStringLiteral("Type %1").arg(code);
        if (ranks.contains(code))
            return ranks.value(code);
        const int index = int(std::find(PaymentRanks::Codes().begin(), PaymentRanks::Codes().end(), code)
                              - PaymentRanks::Codes().begin());
        return index + 1;
    };
}

QList<int> codesByRank(const PaymentRanks& ranks)
{
    QList<int> codes;
    for (const PaymentRankRow& row : ranks.rows())
        codes << row.code;
    return codes;
}

}  // namespace

class TstPaymentRanks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load_data();
    void load();
};

void TstPaymentRanks::load_data()
{
    QTest::addColumn<RankMap>("ranks");
    QTest::addColumn<QList<int>>("codes");  // by rank 1 to 14
    QTest::newRow("in order") << RankMap() << QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70});
    QTest::newRow("reversed")
        << RankMap({{0, 14}, {1, 13}, {2, 12}, {3, 11}, {4, 10}, {5, 9}, {6, 8}, {7, 7}, {8, 6}, {9, 5},
                                {10, 4}, {11, 3}, {60, 2}, {70, 1}})
        << QList<int>({70, 60, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    // Code 5 repeats rank 1, code 7 has 0 and code 60 rank 20: they take the empty rows 6, 8 and 13 in code
    // order; no row is empty and no code is lost.
    QTest::newRow("repeat, 0 and 20")
        << RankMap({{5, 1}, {7, 0}, {60, 20}}) << QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70});
    QTest::newRow("all on rank 1")
        << RankMap({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1},
                                {11, 1}, {60, 1}, {70, 1}})
        << QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70});
    QTest::newRow("none stored")
        << RankMap({{0, QVariant()}, {1, QVariant()}, {4, 1}})
        << QList<int>({4, 0, 2, 3, 1, 5, 6, 7, 8, 9, 10, 11, 60, 70});
}

void TstPaymentRanks::load()
{
    QFETCH(RankMap, ranks);
    QFETCH(QList<int>, codes);
    PaymentRanks payment;
    payment.load(stored(ranks));
    QCOMPARE(codesByRank(payment), codes);
    QCOMPARE(payment.rows().at(0).description, QStringLiteral("Type %1").arg(codes.at(0)));
    // The save gives the fourteen codes the fourteen ranks, each once.
    const QMap<QString, int> fields = payment.rankFields();
    QCOMPARE(fields.size(), PaymentRanks::Count);
    QList<int> written = fields.values();
    std::sort(written.begin(), written.end());
    for (int rank = 1; rank <= PaymentRanks::Count; ++rank)
        QCOMPARE(written.at(rank - 1), rank);
    for (int rank = 1; rank <= PaymentRanks::Count; ++rank)
        QCOMPARE(fields.value(PaymentRanks::RankField(codes.at(rank - 1))), rank);
}

QTEST_GUILESS_MAIN(TstPaymentRanks)
#include "tst_paymentranks.moc"
