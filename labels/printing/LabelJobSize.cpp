// Label job sizes.
#include "LabelJobSize.h"

#include "FormatSettings.h"

#include <QCoreApplication>

// Decides when a job is large enough to ask about, which exactly 100000 labels is not, and words
// the question.
bool IsLargeLabelJob(qint64 labels)
{
    return labels > LargeLabelJob;
}

QString GroupedCount(qint64 count)
{
    const bool negative = count < 0;
    QString digits = QString::number(count);
    if (negative)
        digits.remove(0, 1);
    const QChar separator = FormatSettings().thousandSeparator;
    // Works from the right, so the places still to come keep their index: 2148000 gets separators
    // at 4, then at 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return negative ? u'-' + digits : digits;
}

QString LargeLabelJobQuestion(qint64 labels)
{
    return QCoreApplication::translate("Kvel", "Print %1 labels?").arg(GroupedCount(labels));
}
