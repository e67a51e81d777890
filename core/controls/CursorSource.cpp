// The defaults of a source: a sum of a column read a page at a time, the last rows read by number, and
// no editing, and no rows read beside the current record.
#include "CursorSource.h"

#include "Exceptions.h"

#include <QCoreApplication>

#include <algorithm>

void CursorSource::setFieldValue(const QString& field, const QVariant&)
{
    throw Exception(QCoreApplication::translate("Kvel", "The field %1 cannot be changed here.").arg(field));
}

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

QList<QVariantList> CursorSource::readLastRows(int count, const QStringList& fields) const
{
    const qint64 total = recordCount();
    return count > 0 ? readRows(std::max<qint64>(0, total - count), count, fields) : QList<QVariantList> {};
}

QList<QVariantList> CursorSource::readRowsBeside(int, bool, const QStringList&) const
{
    return {};
}
