// The pattern the master-file windows share (items, suppliers, categories, descriptions): a browse
// mode on the window's cursor and an entry mode for a new record, the record edited through a
// RecordEditor, the save question, the jump to an existing key typed into a new record, the tracker
// event written with the save, and the refresh of the other windows afterwards.
//
// A window's logic derives from MasterFile, fills in the hooks below with its rules (rights, defaults,
// checks, tracker codes) and hands the object to its navigator; the window binds its editors to
// editor() and follows modeChanged() and focusRequested().
//
// Master-file rules:
//  (1) every move of the cursor (navigator, grid, search box, key search) first settles an edit: a new
//      record is saved as it stands, a changed one after the save question; a refused or failed save
//      stops the move, No drops the changes and lets the move go ahead;
//  (2) a save is one transaction: the record, what beforePost adds, the tracker event of afterPost;
//      the other windows are told (refresh) only after it is committed;
//  (3) a refused save keeps the mode and every typed value; only a refused right or No drops them;
//  (4) a delete asks mayDelete (rights, questions) with no transaction open, then is one transaction
//      with what beforeDeleteWrite and afterDeleteWrite do (RecordEditor::deleteRecord).
#pragma once

#include "NavigatorTarget.h"
#include "RecordEditor.h"
#include "SaveQuestion.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>

class MasterFile : public QObject, public NavigatorTarget {
    Q_OBJECT
public:
    enum class SaveOutcome {
        NothingToSave, // no edit was pending
        Saved,
        Discarded,     // No to the question, or a refused right: the edit was dropped
        Refused,       // a check, a conflict or a failure stopped it: still editing
    };

    // The window's cursor, open or opened later; the master file hooks its beforeScroll.
    explicit MasterFile(Table& table, QObject* parent = nullptr);
    ~MasterFile() override;

    Table& table() const { return *m_table; }
    RecordEditor& editor() { return *m_editor; }
    const RecordEditor& editor() const { return *m_editor; }

    // Entry mode: a new record is being entered (its key editors are open).
    bool entryMode() const { return m_editor->isInserting(); }

    // The active user, stamped into UserName (the "User Name" setting unless set).
    void setUserName(const QString& userName) { m_userName = userName; }
    const QString& userName() const { return m_userName; }

    // Called after every committed save and delete; the program passes BroadcastRefresh.
    void setRefreshNotifier(std::function<void()> notify) { m_notifyRefresh = std::move(notify); }
    // Run first by every save: the window reads what its editors still hold (RecordBinder's
    // commitPending); false refuses the save.
    void setInputCheck(std::function<bool()> check) { m_inputCheck = std::move(check); }

    // The save attempt of rule (1), with the confirmation its origin gives (SaveQuestion.h).
    SaveOutcome save(SaveOrigin origin);
    // Settles a pending edit before the record is left; false when the record must not be left.
    bool leaveRecord();
    // The close question: true when the window may close (no edit, No, or a save that succeeded).
    bool closeQuery();
    // In entry mode, when the key typed is stored already: drops the new record, moves to the stored
    // one and returns to browse mode. False (nothing done) otherwise.
    bool jumpToExistingKey(const QVariantList& key);
    // The status bar's "Sort Order: " and the caption of the column sorted on, or the index's name.
    QString sortOrderText(const QString& sortedColumnCaption) const;
    // WM_REFRESHDATA: re-reads the cursor, keeping what the user typed.
    virtual void refreshData();

    // NavigatorTarget. The moves and insert throw EAbort when the pending edit stops them.
    void first() override;
    void prior() override;
    void next() override;
    void last() override;
    void insertRecord() override;
    void deleteRecord() override;
    void postRecord() override;
    void cancelRecord() override;
    bool isEditing() const override { return m_editor->isEditing(); }
    bool isEmpty() const override;
    bool isBof() const override;
    bool isEof() const override;
    QObject* stateNotifier() override { return this; }

Q_SIGNALS:
    void navigatorStateChanged();
    void modeChanged(bool entryMode);
    // The view puts the focus on the editor of this field (and enables it).
    void focusRequested(const QString& field);
    void saved(bool inserted);
    void deleted();

protected:
    // The window's rules. Each check that refuses says why (ShowDialog) before it answers false.
    virtual QStringList keyFields() const = 0;
    virtual QString notSavedText() const = 0;                   // "Item record is not saved."
    virtual QString closeNotSavedText() const { return notSavedText(); }
    virtual bool mayAdd() { return true; }
    virtual void newRecord() {}                                 // defaults, through editor().setValue
    virtual bool mayModify() { return true; }                   // the edit is dropped when refused
    virtual bool validate() { return true; }                    // the edit is kept when refused
    virtual void stamp();                                       // UserName and DateModified
    virtual void beforePost(Table& table, bool inserting);
    virtual void afterPost(Table& table, bool inserting, bool autoPosting);
    virtual bool mayDelete() { return true; }                   // rights and questions
    virtual void beforeDeleteWrite(Table& table);
    // After the row is gone, inside the delete's transaction; key holds its keyFields() values.
    virtual void afterDeleteWrite(Table& table, const QVariantList& key, bool autoPosting);
    // Whether the key is stored (whatever the window's filter); by default a look-up on the table.
    virtual bool keyStored(const QVariantList& key);
    // Before the window moves to a stored key from a new record (an item window switches its filter
    // off for an inactive item here).
    virtual void beforeJump(const QVariantList& key);
    // Two workstations: another save of the record came between. Asks "Warning" with who saved it and
    // when; true writes over.
    virtual bool resolveConflict(const SaveConflict& conflict);
    // A failure of the database or of a rule: "Error" with its text.
    virtual void showFailure(const QString& message);

    void locateKey(const QVariantList& key);

private:
    void move(const std::function<void()>& step);
    void notifyRefresh();

    QPointer<Table> m_table; // a window's logic may own its cursor and free it before this
    std::unique_ptr<RecordEditor> m_editor;
    QString m_userName;
    std::function<void()> m_notifyRefresh;
    std::function<bool()> m_inputCheck;
    bool m_settling = false;
};
