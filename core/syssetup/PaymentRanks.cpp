// The order of the payment types (rules in the header).
#include "PaymentRanks.h"

#include "SettingsTables.h"

// Puts fourteen payment-type codes into fourteen rows, lets the current row trade places with a
// neighbour, and turns the rows back into rank numbers for a save. load fills the rows through a
// reader that the caller passes in, and must run before the moves. The rank of a row is its index
// plus 1.
const std::array<int, PaymentRanks::Count>& PaymentRanks::Codes()
{
    static const std::array<int, Count> codes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70};
    return codes;
}

QString PaymentRanks::RankField(int code)
{
    return KvelDef::PaymentRank(code);
}

QString PaymentRanks::TypeField(int code)
{
    return KvelDef::PaymentType(code);
}

void PaymentRanks::load(const std::function<QVariant(const QString& field)>& value)
{
    m_rows = QList<PaymentRankRow>(Count);
    QList<int> homeless;
    for (int code : Codes()) {
        const QVariant stored = value(RankField(code));
        const int rank = stored.isValid() && !stored.isNull() ? int(stored.toLongLong()) : 0;
        PaymentRankRow row {code, value(TypeField(code)).toString()};
        // Rows start with code -1, so a negative code marks a free row. When codes 0 and 1 both
        // hold rank 3, code 0 takes row index 2 and code 1 goes to homeless.
        if (rank >= 1 && rank <= Count && m_rows.at(rank - 1).code < 0)
            m_rows[rank - 1] = row;
        else
            homeless << code;
    }
    int next = 0;
    for (int code : std::as_const(homeless)) {
        // This cannot run past the end: as many rows are still free as there are codes in
        // homeless.
        while (m_rows.at(next).code >= 0)
            ++next;
        m_rows[next] = PaymentRankRow {code, value(TypeField(code)).toString()};
    }
    m_current = 0;
}

void PaymentRanks::setCurrent(int row)
{
    m_current = std::clamp(row, 0, Count - 1);
}

void PaymentRanks::exchange(int other)
{
    if (other < 0 || other >= m_rows.size() || m_current < 0 || m_current >= m_rows.size())
        return;
    m_rows.swapItemsAt(m_current, other);
    m_current = other;
}

void PaymentRanks::moveUp()
{
    if (canMoveUp())
        exchange(m_current - 1);
}

void PaymentRanks::moveDown()
{
    if (canMoveDown())
        exchange(m_current + 1);
}

QMap<QString, int> PaymentRanks::rankFields() const
{
    QMap<QString, int> fields;
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).code >= 0)
            fields.insert(RankField(m_rows.at(row).code), row + 1);
    return fields;
}
