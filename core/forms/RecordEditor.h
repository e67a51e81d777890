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
//  (3) when a changed or watched field was saved by someone else meanwhile, nothing is written: the
//      save's transaction is rolled back and only then is the caller's conflict handler asked, so that
//      no lock is held while a question is open. Yes redoes the save in a new transaction, which
//      compares again with the values the question showed and asks again when yet another save came
//      in between; No keeps editing;
//  (4) a save that fails rolls back (its own transaction) and keeps every typed value and the state;
//  (5) refreshUnchanged() re-reads the record but keeps what the user typed: only unchanged fields
//      take the stored values (nothing is re-read while the cursor is in edit elsewhere);
//  (6) a save inside the caller's transaction never asks: a conflict answers Conflict with the
//      conflict in lastConflict() and nothing written. The caller rolls its transaction back, asks,
//      and after Yes calls acceptConflict() and does its work again in a new transaction;
//  (7) a delete drops the edit and removes the cursor's record in one transaction with what its steps
//      write; a failure rolls it all back and leaves the cursor on the record. Rights and questions
//      are the caller's, asked before (never inside the transaction).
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

// Work done inside a delete's transaction: beforeDelete with the cursor on the record, afterDelete
// once its row is gone. An exception from either undoes the delete.
struct DeleteSteps {
    std::function<void(Table&)> beforeDelete = {};
    std::function<void(Table&)> afterDelete = {};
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

    // Begins editing the cursor's current record; when there is none, a new record through the insert
    // handler (a master file checks its rights and fills its defaults there), else insert().
    void edit();
    void setInsertHandler(std::function<void()> handler) { m_insertHandler = std::move(handler); }
    // Begins a new record with the dictionary's defaults. A pending edit is dropped.
    void insert();
    // Drops the edit; the cursor's current record is shown again.
    void cancel();

    // Saves as rules (2), (3) and (6) say; the cursor then stands on the saved record and the editor is
    // in browse mode. Nothing happens in browse mode (Saved is answered). onConflict is called with no
    // transaction open, at most once per other save met.
    SaveResult save(const ConflictHandler& onConflict = {}, const SaveSteps& steps = {});
    // The conflict the last save answered Conflict for (empty fields when it met none).
    const SaveConflict& lastConflict() const { return m_lastConflict; }
    // The user allowed writing over conflict: its stored values become the ones the next save compares
    // with, so that it writes unless the record was saved again since.
    void acceptConflict(const SaveConflict& conflict);

    // Deletes the cursor's current record as rule (7) says; nothing happens without one. Raises what
    // stopped it (the database's error, or what a step threw).
    void deleteRecord(const DeleteSteps& steps = {});

    // Re-reads the table (WM_REFRESHDATA) and shows the stored values of every field not changed.
    void refreshUnchanged();

Q_SIGNALS:
    void stateChanged();
    void valuesChanged();                    // the record shown or several of its values changed
    void valueChanged(const QString& field); // one field was set

private:
    // One try of the save in its own transaction (or the caller's): true when written, false with
    // conflict filled when another save came between.
    bool trySave(const QStringList& changed, const SaveSteps& steps, SaveConflict& conflict);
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
    SaveConflict m_lastConflict;
    std::function<void()> m_insertHandler;
    ValueCheck m_valueCheck;
};
