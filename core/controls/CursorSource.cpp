// The default sum of a column: every record read a page at a time.
#include "CursorSource.h"

Currency CursorSource::columnSum(const QString& field) const
{
    Currency sum;
    const qint64 count = recordCount();
    constexpr int PageRows = 1000;
    for (qint64 first = 0; first < count; first += PageRows) {
        const QList<QVariantList> rows = readRows(first, PageRows, { field });
        if (rows.isEmpty())
            break;
        for (const QVariantList& row : rows) {
            const QVariant v = row.value(0);
            if (v.metaType() == QMetaType::fromType<Currency>())
                sum += v.value<Currency>();
            else if (!v.isNull())
                sum += Currency::fromDouble(v.toDouble());
        }
    }
    return sum;
}
