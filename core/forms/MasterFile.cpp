// The master-file windows' shared modes, save protocol, key jump and refresh.
#include "MasterFile.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "ProgramSettings.h"
#include "dUtils06.h"

#include <QCoreApplication>

namespace {

// Not every table has these two fields, so save and stamp look them up in the dictionary before
// using them.
const QString UserNameField = QStringLiteral("UserName");
const QString DateModifiedField = QStringLiteral("DateModified");

} // namespace

// Hooks the table's moves so that an open edit is settled before the record changes; EAbort from
// the hook stops the move. The user name is copied here, so a later change in the settings does
// not reach the stamps of this object.
MasterFile::MasterFile(Table& table, QObject* parent)
    : QObject(parent)
    , m_table(&table)
    , m_editor(std::make_unique<RecordEditor>(table))
    , m_userName(Settings().userName)
{
    m_table->beforeScroll = [this](Table&) {
        if (!leaveRecord())
            throw EAbort();
    };
    connect(m_editor.get(), &RecordEditor::stateChanged, this, [this] {
        Q_EMIT modeChanged(entryMode());
        Q_EMIT navigatorStateChanged();
    });
    m_editor->setInsertHandler([this] { insertRecord(); });
    connect(m_table, &Table::recordChanged, this, &MasterFile::navigatorStateChanged);
    connect(m_table, &Table::dataChanged, this, &MasterFile::navigatorStateChanged);
}

// The hook captures this object, so a table that lives longer must not keep it.
MasterFile::~MasterFile()
{
    if (m_table)
        m_table->beforeScroll = {};
}

// Refused leaves the edit open for correction, while Discarded means that the changes were
// cancelled; leaveRecord and closeQuery go on after anything but Refused. The order matters:
// permission and the question come before validate, so a user who gives the changes up is not held
// by their errors.
MasterFile::SaveOutcome MasterFile::save(SaveOrigin origin)
{
    // Taken before the first return, so that a call with nothing to save takes the flags as well.
    const SaveFlags flags = TakeSaveFlags(origin);
    if (!m_editor->isEditing())
        return SaveOutcome::NothingToSave;
    if (m_inputCheck && !m_inputCheck())
        return SaveOutcome::Refused;
    const bool inserting = m_editor->isInserting();
    // A new record goes straight to validation, without the permission test or the question. For a
    // changed one, autoPosting skips just the permission test and confirmed just the question.
    if (!inserting) {
        if (!flags.autoPosting && !mayModify()) {
            m_editor->cancel();
            return SaveOutcome::Discarded;
        }
        if (!flags.confirmed && !AskSaveQuestion(notSavedText())) {
            m_editor->cancel();
            return SaveOutcome::Discarded;
        }
    }
    if (!validate())
        return SaveOutcome::Refused;
    // Who saved last and when tell that another workstation saved the record meanwhile.
    QStringList watched;
    for (const QString& f : {UserNameField, DateModifiedField})
        if (m_table->dictionary().field(f))
            watched << f;
    m_editor->setWatchedFields(watched);
    try {
        // Stamping waits until the checks have passed, so a save refused by them does not alter
        // the user name or date in the edit. The inserting flag was read before posting, so both
        // hooks and the saved signal get the same answer.
        stamp();
        const RecordEditor::SaveResult result = m_editor->save(
            [this](const SaveConflict& conflict) { return resolveConflict(conflict); },
            {.beforePost = [this, inserting](Table& t) { beforePost(t, inserting); },
             .afterPost = [this, inserting, flags](Table& t) { afterPost(t, inserting, flags.autoPosting); }});
        if (result == RecordEditor::SaveResult::Conflict)
            return SaveOutcome::Refused;
    } catch (const EAbort&) {
        // An abort ends the save silently, while other failures are shown to the user; both keep
        // the caller from moving on.
        return SaveOutcome::Refused;
    } catch (const Exception& e) {
        showFailure(e.message());
        return SaveOutcome::Refused;
    }
    // Outside the try block, so an error raised by a refresh is not reported as a failed save.
    notifyRefresh();
    Q_EMIT saved(inserting);
    return SaveOutcome::Saved;
}

// The beforeScroll hook calls this, and posting may itself move the table. While m_settling is
// set, such an inner call returns true at once; otherwise it would start a second save inside the
// first.
bool MasterFile::leaveRecord()
{
    if (!m_editor->isEditing() || m_settling)
        return true;
    m_settling = true;
    const SaveOutcome outcome = save(SaveOrigin::Move);
    m_settling = false;
    return outcome != SaveOutcome::Refused;
}

// Answering no discards the edit and lets the window close. Answering yes can still keep it open,
// when save refuses. The origin passed on tells save that the question has been answered here.
bool MasterFile::closeQuery()
{
    if (!m_editor->isEditing())
        return true;
    if (!AskSaveQuestion(closeNotSavedText())) {
        m_editor->cancel();
        return true;
    }
    return save(SaveOrigin::CloseQuestionYes) != SaveOutcome::Refused;
}

// For a key typed into a new record that turns out to exist: the insertion is dropped and the
// stored record shown. A false result means nothing was changed and the insertion goes on.
bool MasterFile::jumpToExistingKey(const QVariantList& key)
{
    if (!m_editor->isInserting() || !m_table->active() || m_table->isEmpty() || !keyStored(key))
        return false;
    // Must come before locateKey, because the move would otherwise run the beforeScroll hook and
    // try to save the half-typed record.
    m_editor->cancel();
    beforeJump(key);
    locateKey(key);
    // Clears a confirmation given earlier, so that it does not carry over to the record just
    // found.
    SaveConfirmed = false;
    return true;
}

// The key values must be in the order of keyFields, as the names are joined with ';' and matched
// one to one. Case is ignored, so "ab1" finds "AB1".
void MasterFile::locateKey(const QVariantList& key)
{
    m_table->locate(keyFields().join(u';'), key, LocateOptions {.caseInsensitive = true});
}

// Searches through a second table object, so the window's own table stays on the record being
// inserted. Its search options must match those of locateKey, or a key reported as stored might
// not be found by the jump.
bool MasterFile::keyStored(const QVariantList& key)
{
    const std::unique_ptr<Table> look
        = OpenTable(*m_table->database(), m_table->tableName(), QString::fromLatin1(SequentialAccessIndex), true);
    return look->locate(keyFields().join(u';'), key, LocateOptions {.caseInsensitive = true});
}

void MasterFile::beforeJump(const QVariantList&) {}

void MasterFile::refreshData()
{
    if (m_table->active())
        m_editor->refreshUnchanged();
}

// Without a column caption the index name itself is the text looked up for translation.
QString MasterFile::sortOrderText(const QString& sortedColumnCaption) const
{
    return QCoreApplication::translate("Kvel", "Sort Order: ")
        + (sortedColumnCaption.isEmpty()
                ? QCoreApplication::translate("Kvel", m_table->indexName().toUtf8().constData())
                : sortedColumnCaption);
}

// Sets the values through the editor, so they are part of the edit being saved. Each field is
// tested separately, as a table may have one without the other.
void MasterFile::stamp()
{
    const TableDictionary& dict = m_table->dictionary();
    if (dict.field(UserNameField))
        m_editor->setValue(UserNameField, m_userName);
    if (dict.field(DateModifiedField))
        m_editor->setValue(DateModifiedField, DateTimeConv::toDateTime(DateTimeConv::now()));
}

// These four hooks do nothing by default; the flags tell whether the record is new and whether the
// post is automatic.
void MasterFile::beforePost(Table&, bool) {}
void MasterFile::afterPost(Table&, bool, bool) {}
void MasterFile::beforeDeleteWrite(Table&) {}
void MasterFile::afterDeleteWrite(Table&, const QVariantList&, bool) {}

bool MasterFile::resolveConflict(const SaveConflict& conflict)
{
    return AskWriteOverQuestion(conflict);
}

void MasterFile::showFailure(const QString& message)
{
    ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), message, QCoreApplication::translate("Kvel", "&Ok"));
}

void MasterFile::notifyRefresh()
{
    if (m_notifyRefresh)
        m_notifyRefresh();
}

// When the step throws, the signal below is not sent. An inactive table makes the navigation
// buttons do nothing.
void MasterFile::move(const std::function<void()>& step)
{
    if (!m_table->active())
        return;
    step(); // the beforeScroll hook settles the edit, or stops the move with EAbort
    Q_EMIT navigatorStateChanged();
}

void MasterFile::first()
{
    move([this] { m_table->first(); });
}

void MasterFile::prior()
{
    move([this] { m_table->prior(); });
}

void MasterFile::next()
{
    move([this] { m_table->next(); });
}

void MasterFile::last()
{
    move([this] { m_table->last(); });
}

// The open edit is settled before mayAdd is asked, so it may already be saved or discarded when
// adding is refused. newRecord runs after the editor's insert so that it works on the new record.
void MasterFile::insertRecord()
{
    if (!leaveRecord())
        throw EAbort();
    if (!mayAdd())
        throw EAbort();
    m_editor->insert();
    newRecord();
    const QStringList keys = keyFields();
    if (!keys.isEmpty())
        Q_EMIT focusRequested(keys.first());
}

void MasterFile::deleteRecord()
{
    // A record still being inserted is not stored yet, so deleting it means cancelling, without
    // asking mayDelete.
    if (m_editor->isInserting()) {
        m_editor->cancel();
        return;
    }
    if (!m_table->active() || m_table->isEmpty())
        return;
    if (!mayDelete())
        throw EAbort();
    // Read before the deletion, because afterwards the table no longer stands on this record and
    // afterDeleteWrite still needs its key.
    QVariantList key;
    for (const QString& f : keyFields())
        key << m_table->value(f);
    try {
        m_editor->deleteRecord({.beforeDelete = [this](Table& t) { beforeDeleteWrite(t); },
            .afterDelete = [this, key](Table& t) { afterDeleteWrite(t, key, AutoPosting); }});
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        showFailure(e.message());
        // The message has been shown, so the failure goes on as EAbort to stop the caller without
        // the original error.
        throw EAbort();
    }
    notifyRefresh();
    Q_EMIT deleted();
    Q_EMIT navigatorStateChanged();
}

void MasterFile::postRecord()
{
    if (!m_editor->isEditing())
        return; // nothing to save: the confirmation is not kept for a later change
    // Only a refusal stops the caller; a discarded edit counts as settled and returns normally.
    if (save(SaveOrigin::PostButton) == SaveOutcome::Refused)
        throw EAbort();
}

void MasterFile::cancelRecord()
{
    m_editor->cancel();
}

// An inactive table counts as empty, which makes isBof and isEof both true, so neither direction
// is offered.
bool MasterFile::isEmpty() const
{
    return !m_table->active() || m_table->isEmpty();
}

bool MasterFile::isBof() const
{
    return isEmpty() || m_table->bof();
}

bool MasterFile::isEof() const
{
    return isEmpty() || m_table->eof();
}
