// The order in which the payment types are offered: fourteen ranks, one payment-type code each, as the
// system settings window shows and changes them. The defaults record keeps the rank of every code in
// "PaymentRank00" to "PaymentRank11", "PaymentRank60" and "PaymentRank70", and its name in
// "PaymentType..".
//
// Rank rules:
//  (1) a code takes the row of its stored rank when that rank is 1 to 14 and no code before it (in code
//      order) took the row;
//  (2) a code left without a row (its rank repeated, 0, or above 14) takes the first empty row, in code
//      order, so that every code has a row and no row is empty;
//  (3) "Move Up" exchanges the current row with the one above and follows it, "Move Dn" with the one below;
//      neither moves past the ends;
//  (4) after a save the fourteen codes hold the fourteen ranks, each once.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

struct PaymentRankRow {
    int code = -1;        // the payment-type code
    QString description;  // its name
};

class PaymentRanks {
public:
    static constexpr int Count = 14;
    // The payment-type codes in code order: 0 to 11, 60 and 70.
    static const std::array<int, Count>& Codes();
    // "PaymentRank" and "PaymentType" followed by the code in two digits.
    static QString RankField(int code);
    static QString TypeField(int code);

    // Loads the rows from the defaults record's fields (rules 1 and 2); the first row becomes current.
    void load(const std::function<QVariant(const QString& field)>& value);

    const QList<PaymentRankRow>& rows() const { return m_rows; }
    int current() const { return m_current; }
    void setCurrent(int row);

    bool canMoveUp() const { return m_current > 0; }
    bool canMoveDown() const { return m_current >= 0 && m_current < Count - 1; }
    void moveUp();
    void moveDown();

    // The rank field of every code with its rank (1 to 14), for the save (rule 4).
    QMap<QString, int> rankFields() const;

private:
    void exchange(int other);

    QList<PaymentRankRow> m_rows;
    int m_current = 0;
};
