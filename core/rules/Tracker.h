// The audit tracker: one row of "KvelTrk" per audited change (who, when, from which computer, what,
// to which record), written only while the defaults record's "UpdateTracker" is set.
#pragma once

#include "TrackerEvents.h"

class Table;

// The cursors the tracker works with.
struct TrackerTables {
    Table* defaults = nullptr; // the defaults record ("UpdateTracker")
    Table* users = nullptr; // the users; the current record is the active user
    Table* tracker = nullptr; // "KvelTrk"
};

// Appends the event's row: "Date" now, "UserName" of the active user, "Reference" as given,
// "CompName" the computer's name, "Code", and "Description" the event's text with extra after it for
// the codes that take it. Texts longer than their fields are cut to them.
// Tracker rules:
//  (1) with "UpdateTracker" off (or no defaults record) no table is touched, not even the tracker's;
//  (2) the tracker cursor is opened for the row and closed after it, unless it was open before;
//  (3) a failure cancels the row, closes the cursor as in (2) and reaches the caller, who rolls back
//      its transaction as it does for its own failures.
void WriteTrackerEvent(const TrackerTables& tables, const QString& reference, const QString& extra, int code);
