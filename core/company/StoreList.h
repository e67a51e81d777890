// The list of the chain's stores as the company window edits it: its own cursor of the stores table
// in store number order, one store edited at a time in a private copy, the record navigator's moves,
// and the export and import of the store file.
//
// Store rules:
//  (1) a store is saved with a number and a name, and no two stores share a number (the remote
//      inquiry and the store file find a store by its number); a refused store stays in edit with
//      what was typed, and the box at fault is asked for;
//  (2) leaving a store (a move, a new store, an export or import, OK) saves its edits with those
//      checks first; a refused save stops what was asked;
//  (3) an import writes the stores through a cursor of its own; the list re-reads its own cursor at
//      once, and the refresh notifier tells every other window to re-read theirs;
//  (4) a store is deleted only with the "SetCompany" right (the navigator has asked "Delete record?"),
//      in one transaction; the other windows are told after it.
#pragma once

#include "NavigatorTarget.h"
#include "RecordEditor.h"

#include <QObject>
#include <functional>
#include <memory>

class Database;
class TData;
class Table;

class StoreList : public QObject, public NavigatorTarget {
    Q_OBJECT
public:
    // Opens its own cursor of the stores table on db ("Store Number" order).
    explicit StoreList(Database& db, QObject* parent = nullptr);
    ~StoreList() override;

    Table& table() { return *m_table; }
    RecordEditor& editor() { return *m_editor; }
    bool isModified() const { return m_editor->isEditing() && m_editor->isModified(); }

    // Saves a pending edit (rule 1); true when saved or nothing was pending.
    bool save();
    // Drops a pending edit.
    void cancel() { m_editor->cancel(); }
    // WM_REFRESHDATA: the stores read again; a store being typed keeps what was typed.
    void refreshData();

    // "Export Store Data": saves a pending edit, asks for the folder (starting at exportDir) and writes
    // the store file there. True when the file was written.
    bool exportStores(TData& data, const QString& exportDir);
    // "Import Store Data": saves a pending edit, then reads the store file from the folder chosen
    // (starting at importDir). True when the stores were changed.
    bool importStores(TData& data, const QString& importDir);

    void setRefreshNotifier(std::function<void()> notifier) { m_notifyRefresh = std::move(notifier); }
    void setInputCheck(std::function<bool()> check) { m_inputCheck = std::move(check); }
    // The active user's "SetCompany" right: without it a delete is refused (rule 4). Off at first.
    void setDeleteRight(bool allowed) { m_deleteRight = allowed; }

    // NavigatorTarget: moves and a new store first save the edit (EAbort when refused).
    void first() override;
    void prior() override;
    void next() override;
    void last() override;
    void insertRecord() override;
    void deleteRecord() override;
    void postRecord() override;
    void cancelRecord() override { cancel(); }
    bool isEditing() const override { return m_editor->isEditing(); }
    bool isEmpty() const override;
    bool isBof() const override;
    bool isEof() const override;
    QObject* stateNotifier() override { return this; }

Q_SIGNALS:
    void focusRequested(const QString& field);
    void navigatorStateChanged();

private:
    // The text of the first rule a store breaks, with the field at fault; empty when it may be saved.
    QString problem(QString& field) const;
    void notifyRefresh();

    std::unique_ptr<Table> m_table;
    std::unique_ptr<RecordEditor> m_editor;
    std::function<void()> m_notifyRefresh;
    std::function<bool()> m_inputCheck;
    bool m_settling = false;
    bool m_deleteRight = false;
};
