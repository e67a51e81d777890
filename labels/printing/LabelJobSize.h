// How large a label job is, and the question a large one asks before it is laid out and printed: copies
// up to a million times a queue of any length make jobs of billions of labels, which the user confirms.
#pragma once

#include <QString>

// A job above this many labels is asked about first.
inline constexpr qint64 LargeLabelJob = 100000;

bool IsLargeLabelJob(qint64 labels);

// "Print 250,000 labels?", the number grouped with the program's thousand separator.
QString LargeLabelJobQuestion(qint64 labels);

// A count grouped by thousands with the program's separator ("2,148,000,000").
QString GroupedCount(qint64 count);
