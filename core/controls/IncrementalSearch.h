// The search of the list windows' search box: the box's text is looked up on the table's current index
// and the box then shows the key found, with the part not typed selected.
//
// Search rules:
//  (1) nothing happens unless the table is open and its current index has a field;
//  (2) the searched field is the index's first field, or its second when a key value is given, and the
//      look-up is then for the pair (key value, text);
//  (3) for a text field a record counts as found only when its value begins with the text (ignoring
//      case unless the search is case-sensitive); a failed conversion or look-up counts as not found;
//  (4) when nothing is found the table returns to the record it was on, but the box still shows the
//      nearest key's value, so the user sees how far the text matched;
//  (5) the window's after-scroll handler runs once at the end, also when the search fails with an
//      error (the table is then back on its record and the error passes on).
#pragma once

#include "CursorSource.h"

#include <optional>

struct IncrementalSearchResult {
    bool found = false;
    QString fieldText = {}; // value of the searched field at the nearest key
    int commonLength = 0; // characters the box's text and fieldText share from the start
    bool wholeTextMatched = false;
};

std::optional<IncrementalSearchResult> RunIncrementalSearch(
    CursorSource& source, const QString& text, const QString& keyValue, bool caseSensitive);
