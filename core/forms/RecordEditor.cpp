// The private copy of the record a window edits, and its save.
#include "RecordEditor.h"

#include "FieldValue.h"

#include <QCoreApplication>
#include <utility>

namespace {

// Moves the cursor without running the window's scroll handlers (the save goes back to its own row).
class QuietMoves {
public:
    // The handlers are taken out of the table for as long as this object lives, leaving empty ones
    // behind. A master file hooks beforeScroll to settle a pending edit, so a save that moved the
    // cursor with the hook in place would run into that logic again.
    explicit QuietMoves(Table& table)
        : m_table(table)
        , m_before(std::exchange(table.beforeScroll, {}))
        , m_after(std::exchange(table.afterScroll, {}))
    {
    }
    ~QuietMoves()
    {
        // Runs on every way out of the scope, an exception included, so the window gets its
        // handlers back after a failed save too.
        m_table.beforeScroll = std::move(m_before);
        m_table.afterScroll = std::move(m_after);
    }
    QuietMoves(const QuietMoves&) = delete;
    QuietMoves& operator=(const QuietMoves&) = delete;

private:
    Table& m_table;
    TableEvent m_before;
    TableEvent m_after;
};

} // namespace

RecordEditor::RecordEditor(Table& table, QObject* parent)
    : QObject(parent)
    , m_table(&table)
{
    // While a record is edited, the values shown come from the private copy, so a move of the
    // cursor changes nothing on view and is not passed on.
    connect(m_table, &Table::recordChanged, this, [this] {
        if (m_state == State::Browse)
            Q_EMIT valuesChanged();
    });
}

RecordEditor::~RecordEditor() = default;

bool RecordEditor::hasRecord() const
{
    return isEditing() || (m_table->active() && !m_table->isEmpty());
}

const FieldDef& RecordEditor::def(const QString& field) const
{
    const FieldDef* d = m_table->dictionary().field(field);
    if (!d)
        throw EDatabaseError(QCoreApplication::translate("Kvel", "Field '%1' not found").arg(field));
    return *d;
}

QVariant RecordEditor::value(const QString& field) const
{
    if (isEditing()) {
        // Called only for its throw: the hash would answer an unknown name with a null value,
        // indistinguishable from an empty field.
        def(field);
        return m_values.value(field.toLower());
    }
    if (!m_table->active() || m_table->isEmpty())
        return {};
    return m_table->value(field);
}

QString RecordEditor::text(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? v.toString() : QString();
}

void RecordEditor::snapshot()
{
    m_values.clear();
    m_original.clear();
    m_changed.clear();
    for (const FieldDef& f : m_table->dictionary().fields) {
        const QVariant v = m_table->value(f.name);
        m_values.insert(f.name.toLower(), v);
        // Both copies start out equal. setValue replaces only the one in m_values, and m_original
        // stays as the base the save compares the stored row with.
        m_original.insert(f.name.toLower(), v);
    }
}

void RecordEditor::setValue(const QString& field, const QVariant& value)
{
    // Conversion and check come before edit(), so a refused value throws while the editor is still
    // in its old state and no field has changed.
    const QVariant typed = ConvertToFieldType(def(field), value);
    if (m_valueCheck)
        m_valueCheck(def(field).name, typed);
    if (m_state == State::Browse)
        edit();
    const QString key = field.toLower();
    m_values.insert(key, typed);
    // A field counts as changed once it is set, even to the value it already had; it is then
    // compared and written by the save.
    m_changed.insert(key);
    Q_EMIT valueChanged(def(field).name);
}

QStringList RecordEditor::changedFields() const
{
    QStringList names;
    // Walking the dictionary gives the names in its order and spelling; m_changed holds them in
    // lower case and in no order.
    for (const FieldDef& f : m_table->dictionary().fields)
        if (m_changed.contains(f.name.toLower()))
            names << f.name;
    return names;
}

QVariant RecordEditor::originalValue(const QString& field) const
{
    def(field);
    return isEditing() ? m_original.value(field.toLower()) : value(field);
}

void RecordEditor::setWatchedFields(const QStringList& fields)
{
    m_watched = fields;
}

void RecordEditor::edit()
{
    if (isEditing())
        return;
    if (!m_table->active() || m_table->isEmpty()) {
        if (m_insertHandler)
            m_insertHandler();
        else
            insert();
        return;
    }
    snapshot();
    // The cursor may stand elsewhere by the time of the save, which finds its way back to the row
    // through this bookmark.
    m_row = m_table->bookmark();
    m_state = State::Edit;
    Q_EMIT stateChanged();
}

void RecordEditor::insert()
{
    m_values.clear();
    m_original.clear();
    m_changed.clear();
    for (const FieldDef& f : m_table->dictionary().fields) {
        // Defaults go into both copies and are not marked as changed, so isModified() stays false
        // until a field of the new record is set.
        const QVariant v = f.defaultValue.isValid() ? ConvertToFieldType(f, f.defaultValue) : QVariant();
        m_values.insert(f.name.toLower(), v);
        m_original.insert(f.name.toLower(), v);
    }
    m_row = {};
    m_state = State::Insert;
    Q_EMIT stateChanged();
    Q_EMIT valuesChanged();
}

void RecordEditor::cancel()
{
    if (!isEditing())
        return;
    // The state changes before the signals go out, so that a listener calling value() already
    // reads the cursor's record.
    m_state = State::Browse;
    m_values.clear();
    m_original.clear();
    m_changed.clear();
    Q_EMIT stateChanged();
    Q_EMIT valuesChanged();
}

bool RecordEditor::onEditedRow() const
{
    return m_row.isValid() && m_table->active() && !m_table->isEmpty() && m_table->bookmark().rowId == m_row.rowId;
}

bool RecordEditor::trySave(const QStringList& changed, const SaveSteps& steps, SaveConflict& conflict)
{
    Table& t = *m_table;
    // Declared before the transaction guard and therefore destroyed after it: the window's
    // handlers are still out of the table when the transaction ends.
    QuietMoves quiet(t);
    TransactionGuard transaction(*t.database());
    try {
        if (m_state == State::Edit) {
            if (!t.gotoBookmark(m_row))
                throw EDatabaseError(QCoreApplication::translate("Kvel", "The record of table '%1' was deleted by another user.")
                                         .arg(t.tableName()));
            t.edit(); // read again, locked on the server
            QStringList compared = changed;
            // Watched fields join only the comparison. With Price changed and DateModified
            // watched, both are compared but the loop over changed below writes Price alone.
            for (const QString& w : m_watched)
                if (!compared.contains(w, Qt::CaseInsensitive))
                    compared << w;
            for (const QString& f : compared) {
                const QVariant stored = t.value(f);
                const QVariant original = m_original.value(f.toLower());
                if (stored != original) {
                    conflict.fields << def(f).name;
                    conflict.original.insert(def(f).name, original);
                    conflict.stored.insert(def(f).name, stored);
                }
            }
            if (!conflict.fields.isEmpty()) {
                t.cancel();
                transaction.rollback(); // the caller's transaction, when it is one, stays the caller's
                return false;
            }
        } else {
            t.insert();
        }
        for (const QString& f : changed)
            t.setValue(f, m_values.value(f.toLower()));
        if (steps.beforePost)
            steps.beforePost(t);
        t.post();
        if (steps.afterPost)
            steps.afterPost(t);
        transaction.commit();
    } catch (...) {
        // Takes the table out of edit or insert mode before the guard, declared outside the try,
        // ends the transaction. The editor's state and typed values are not touched here, so the
        // user can try again.
        t.cancel();
        throw;
    }
    return true;
}

RecordEditor::SaveResult RecordEditor::save(const ConflictHandler& onConflict, const SaveSteps& steps)
{
    m_lastConflict = {};
    if (!isEditing())
        return SaveResult::Saved;
    const QStringList changed = changedFields();
    // Each pass is a complete new try. Say a field began as 10 and is now stored as 12: after Yes,
    // 12 becomes the value to compare with, and the next pass writes if 12 is still stored, or
    // asks again if it has become 13.
    for (;;) {
        // Read before trySave, which opens a transaction of its own when there is none.
        const bool callersTransaction = m_table->database()->inTransaction();
        SaveConflict conflict;
        if (trySave(changed, steps, conflict))
            break;
        m_lastConflict = conflict;
        // Asked only with no transaction open: the other workstations' saves go on meanwhile.
        if (callersTransaction || !onConflict || !onConflict(conflict))
            return SaveResult::Conflict;
        if (!isEditing())
            return SaveResult::Conflict; // the edit was dropped while the question was open
        acceptConflict(conflict);
        m_lastConflict = {};
    }
    m_state = State::Browse;
    m_values.clear();
    m_original.clear();
    m_changed.clear();
    m_row = {};
    Q_EMIT stateChanged();
    Q_EMIT valuesChanged();
    return SaveResult::Saved;
}

void RecordEditor::acceptConflict(const SaveConflict& conflict)
{
    if (!isEditing())
        return;
    // Only the base of the comparison moves. The typed values and the marks in m_changed stay, so
    // the next save still writes what the user entered.
    for (const QString& f : conflict.fields)
        m_original.insert(f.toLower(), conflict.stored.value(f));
}

void RecordEditor::deleteRecord(const DeleteSteps& steps)
{
    cancel();
    Table& t = *m_table;
    if (!t.active() || t.isEmpty())
        return;
    const Bookmark row = t.bookmark();
    try {
        // The guard sits inside the try here, unlike in trySave: it is gone before the catch block
        // runs, so the row is back by the time the cursor returns to it.
        TransactionGuard transaction(*t.database());
        if (steps.beforeDelete)
            steps.beforeDelete(t);
        t.deleteRecord();
        if (steps.afterDelete)
            steps.afterDelete(t);
        transaction.commit();
    } catch (...) {
        t.gotoBookmark(row); // the rollback kept the record
        throw;
    }
}

void RecordEditor::refreshUnchanged()
{
    // A cursor another part of the program left in edit would be posted by the re-read: its record
    // is read again once that edit is over.
    if (!m_table->active() || m_table->state() != TableState::Browse)
        return;
    // A new record has no stored row to read again, so the table is refreshed and the typed values
    // stay as they are; only browse mode has new values to show.
    if (m_state != State::Edit) {
        m_table->refresh();
        if (m_state == State::Browse)
            Q_EMIT valuesChanged();
        return;
    }
    {
        // The block ends before the values are copied and the signal is sent, so the scroll
        // handlers are back in place by then.
        QuietMoves quiet(*m_table);
        m_table->refresh();
        if (!onEditedRow() && !m_table->gotoBookmark(m_row))
            return; // gone: the save will say so
    }
    for (const FieldDef& f : m_table->dictionary().fields) {
        const QString key = f.name.toLower();
        // A changed field keeps its old m_original as well as its typed value. Taking the stored
        // value as the new base would hide another user's save from the comparison in trySave.
        if (m_changed.contains(key))
            continue;
        const QVariant v = m_table->value(f.name);
        m_values.insert(key, v);
        m_original.insert(key, v);
    }
    Q_EMIT valuesChanged();
}
