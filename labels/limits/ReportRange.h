// The key range of a report run: Start..End on the first key field of the table's index in force,
// which the limits dialog's sort order chooser may have switched.
//
// Range rules:
//  (1) both ends are included and compare as the index compares its first key (an index that ignores
//      case takes either case);
//  (2) an empty Start sets no lower end, so records whose key is empty or null come in too;
//  (3) an End still at a default of its kind (IsDefaultRangeEnd) sets no upper end: codes that sort
//      above "ZZZ..." (lower case, accents, symbols) stay in an "all records" run;
//  (4) a numeric key takes numbers only (whole numbers on an integer key), a date key dates in the short
//      date format; a text key takes any text. ReportRangeProblem names the box of a value that does
//      not fit, and SetReportRange refuses it with the same text;
//  (5) a table on "Sequential Access Index" has no key: the range is cleared.
#pragma once

#include "DateTime.h"

#include <QString>
#include <optional>

class Table;

enum class RangeKeyKind { None, Text, WholeNumber, Number, Date };

// The kind of the first key field of the index in force.
RangeKeyKind ReportRangeKeyKind(const Table& table);

// The message for the first box ("Start:", then "End:") whose value the key cannot take; empty when both
// fit.
QString ReportRangeProblem(const Table& table, const QString& start, const QString& end);

// Puts the range on the table (rules 1 to 5). Raises EConvertError with ReportRangeProblem's text when a
// value does not fit the key.
void SetReportRange(Table& table, const QString& start, const QString& end);

// A date typed in a date box, in the short date format: 0 for an empty box, nothing when the text is
// no date.
std::optional<TDateTime> ReadDateBox(const QString& text);
// The message for a date box whose text is no date ("Start Date:" and its text); empty when it is one.
QString DateBoxProblem(const QString& boxCaption, const QString& text);
