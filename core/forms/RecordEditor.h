// The record a window edits, kept apart from the table until it is saved: a private copy of one record
// of a Table cursor (every field as read when the edit began), the fields the user changed, and the save
// that writes them.
//
// Editing rules:
//  (1) the table stays in browse mode while the user types, so nothing else that posts through the same
//      cursor (a posting, another window) ever writes a half-typed record;
//  (2) a save is one transaction (or part of the caller's): the row is read again (locked on the
//      server), the changed fields are compared with the values read when the edit began, and only
//      the changed fields are written, so a field another workstation saved meanwhile keeps its value;
//  (3) when a changed or watched field was saved by someone else meanwhile, nothing is written until
//      the caller's conflict handler allows it (Yes writes over, No keeps editing);
//  (4) a save that fails rolls back (its own transaction) and keeps every typed value and the state;
//  (5) refreshUnchanged() re-reads the record but keeps what the user typed: only unchanged fields
//      take the stored values.
#pragma once

#include "Table.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>

// Fields saved by someone else since the edit began: their names, the values the edit began with and
// the values stored now.
struct SaveConflict {
    QStringList fields;
    QVariantMap original;
    QVariantMap stored;
};

// Work done inside the save's transaction: beforePost with the table in edit or insert mode and the
// changed fields applied (a window adds counters or stamps there), afterPost once the row is written
// (tracker events). An exception from either undoes the save.
struct SaveSteps {
    std::function<void(Table&)> beforePost = {};
    std::function<void(Table&)> afterPost = {};
};

class RecordEditor : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    enum class SaveResult { Saved, Conflict };
    // Answers true to write over the other save.
    using ConflictHandler = std::function<bool(const SaveConflict&)>;

    explicit RecordEditor(Table& table, QObject* parent = nullptr);
    ~RecordEditor() override;

    Table& table() const { return *m_table; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }
    bool isInserting() const { return m_state == State::Insert; }
    // There is a record to show: the cursor's current one, or the one being entered.
    bool hasRecord() const;

    // The record shown: the one being edited, else the cursor's current record (null without one).
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;  // value as text, null as ""
    // Sets a field of the record; in browse mode the edit of the cursor's current record begins.
    // Converts to the field's type (EConvertError for a text that is no number, EDatabaseError for a
    // name that is no field); texts are cut to their size.
    void setValue(const QString& field, const QVariant& value);

    QStringList changedFields() const;
    bool isChanged(const QString& field) const { return m_changed.contains(field.toLower()); }
    bool isModified() const { return !m_changed.isEmpty(); }
    // The value of the field when the edit began (the dictionary's default for a new record).
    QVariant originalValue(const QString& field) const;

    // A rule on the values typed, run by setValue after the conversion and before the value is taken
    // (the bounds of a percentage, say): it throws Exception with the user's text to refuse it.
    using ValueCheck = std::function<void(const QString& field, const QVariant& value)>;
    void setValueCheck(ValueCheck check) { m_valueCheck = std::move(check); }

    // Fields compared at the save besides the changed ones (who saved last and when, for instance).
    void setWatchedFields(const QStringList& fields);

    // Begins editing the cursor's current record (a new record when there is none).
    void edit();
    // Begins a new record with the dictionary's defaults. A pending edit is dropped.
    void insert();
    // Drops the edit; the cursor's current record is shown again.
    void cancel();

    // Saves as rule (2) says; the cursor then stands on the saved record and the editor is in browse
    // mode. Nothing happens in browse mode (Saved is answered).
    SaveResult save(const ConflictHandler& onConflict = {}, const SaveSteps& steps = {});

    // Re-reads the table (WM_REFRESHDATA) and shows the stored values of every field not changed.
    void refreshUnchanged();

Q_SIGNALS:
    void stateChanged();
    void valuesChanged();                    // the record shown or several of its values changed
    void valueChanged(const QString& field); // one field was set

private:
    void snapshot();
    bool onEditedRow() const;
    const FieldDef& def(const QString& field) const;

    Table* m_table;
    State m_state = State::Browse;
    Bookmark m_row;                    // the edited row
    QHash<QString, QVariant> m_values; // by lower-case name, while editing
    QHash<QString, QVariant> m_original;
    QSet<QString> m_changed;
    QStringList m_watched;
    ValueCheck m_valueCheck;
};
