// Writing the audit tracker's rows.
#include "Tracker.h"

#include "Schema.h"
#include "Table.h"
#include "dUtils06.h"

#include <QDateTime>

namespace {

// Adds one audit row per call while the defaults record switches tracking on. WriteTrackerEvent
// checks that switch before anything else, opens the tracker if needed, appends a row, fills it
// and posts it. A failure on the way drops the pending row, puts the cursor back as it was and is
// thrown on.
bool trackerOn(Table& defaults)
{
    return defaults.active() && !defaults.isEmpty() && defaults.fieldByName(KvelDef::UpdateTracker).asBoolean();
}

QString activeUser(Table& users)
{
    return users.active() && !users.isEmpty() ? users.fieldByName(KvelUsr::UserName).asString() : QString();
}

// A text cut to its field's size, so that what is stored is the same on either engine.
void setText(Table& tracker, const char* field, const QString& text)
{
    // Without a positive size the text goes in whole; with a size of 20, a name of 25 characters
    // keeps its first 20.
    const FieldDef* def = tracker.dictionary().field(QString::fromLatin1(field));
    tracker.fieldByName(field).setAsString(def && def->size > 0 ? text.left(def->size) : text);
}

} // namespace

void WriteTrackerEvent(const TrackerTables& tables, const QString& reference, const QString& extra, int code)
{
    if (!tables.defaults || !trackerOn(*tables.defaults))
        return;
    Table& tracker = *tables.tracker;
    // Read before open(), because afterwards active() no longer tells whether the caller had the
    // cursor open.
    const bool wasOpen = tracker.active();
    try {
        if (!wasOpen)
            tracker.open();
        tracker.append();
        tracker.fieldByName(KvelTrk::Date).setValue(QDateTime::currentDateTime());
        setText(tracker, KvelTrk::UserName, tables.users ? activeUser(*tables.users) : QString());
        setText(tracker, KvelTrk::Reference, reference);
        setText(tracker, KvelTrk::CompName, ComputerName());
        tracker.fieldByName(KvelTrk::Code).setAsInteger(code);
        setText(tracker, KvelTrk::Description, TrackerEventText(code, extra));
        tracker.post();
    } catch (...) {
        // A failure in open() arrives here with no row begun, so the state is checked before
        // cancelling.
        if (tracker.state() == TableState::Insert || tracker.state() == TableState::Edit)
            tracker.cancel();
        if (!wasOpen)
            tracker.close();
        throw;
    }
    if (!wasOpen)
        tracker.close();
}
