// The stores list: its cursor, the checks of a store, the moves and the store file.
#include "StoreList.h"

#include "Database.h"
#include "Dialogs.h"
#include "ExchangeFiles.h"
#include "SaveQuestion.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>

namespace {

const QString StoreNoField = QString::fromLatin1(KvelStr::StoreNo);
const QString StoreNameField = QString::fromLatin1(KvelStr::StoreName);

} // namespace

StoreList::StoreList(Database& db, QObject* parent)
    : QObject(parent)
    , m_table(OpenTable(db, QString::fromLatin1(KvelStr::TableName), QString::fromLatin1(KvelStr::StoreNumber), true))
    , m_editor(std::make_unique<RecordEditor>(*m_table))
{
    // Every move of the cursor (navigator, grid, search) saves the store being edited first.
    m_table->beforeScroll = [this](Table&) {
        // save() may itself move this cursor; m_settling lets such a nested call through instead
        // of starting a second save. With no store in edit there is nothing to settle and the move
        // goes on.
        if (m_settling || !m_editor->isEditing())
            return;
        m_settling = true;
        const bool saved = save();
        m_settling = false;
        // Throwing is how the hook stops the move: the cursor stays on the refused store, with
        // what was typed.
        if (!saved)
            throw EAbort();
    };
    connect(m_editor.get(), &RecordEditor::stateChanged, this, &StoreList::navigatorStateChanged);
    connect(m_table.get(), &Table::recordChanged, this, &StoreList::navigatorStateChanged);
    connect(m_table.get(), &Table::dataChanged, this, &StoreList::navigatorStateChanged);
}

StoreList::~StoreList()
{
    // The hook captures this, and m_editor, declared after m_table, is destroyed before it. A
    // scroll while the table closes must not reach the editor.
    m_table->beforeScroll = {};
}

// The checks run in a fixed order: number present, name present, range, duplicate. The first
// failure sets field, which save() hands on with focusRequested.
QString StoreList::problem(QString& field) const
{
    const QVariant number = m_editor->value(StoreNoField);
    if (number.isNull() || number.toString().trimmed().isEmpty()) {
        field = StoreNoField;
        return tr("Store number cannot be empty.");
    }
    if (m_editor->text(StoreNameField).trimmed().isEmpty()) {
        field = StoreNameField;
        return tr("Store name cannot be empty.");
    }
    const int storeNo = number.toInt();
    // An unchanged number skips the range check and the look-up: with store 5 only renamed, the
    // look-up would find store 5 itself and refuse it. Changing 5 to 7 goes on, and is refused
    // when a store 7 exists.
    if (!m_editor->isInserting() && storeNo == m_editor->originalValue(StoreNoField).toInt())
        return {};
    field = StoreNoField;
    if (storeNo < 0 || storeNo > 99)
        return tr("Store number must be between 0 and 99.");
    // A fresh cursor: the window's own one stays on the store being edited.
    const std::unique_ptr<Table> look = OpenTable(*m_table->database(), m_table->tableName(),
        QString::fromLatin1(KvelStr::StoreNumber), true);
    if (look->findKey({storeNo}))
        return tr("Store number %1 is already used by \"%2\".").arg(storeNo).arg(look->value(StoreNameField).toString());
    field.clear();
    return {};
}

bool StoreList::save()
{
    if (!m_editor->isEditing())
        return true;
    if (m_inputCheck && !m_inputCheck())
        return false;
    QString field;
    if (const QString text = problem(field); !text.isEmpty()) {
        ShowDialog(tr("Error"), QStringLiteral("H"), text, tr("Ok"));
        Q_EMIT focusRequested(field);
        return false;
    }
    try {
        // A conflict comes back as a result, not as an exception, and counts as a refusal. EAbort
        // below ends without a message, while another Exception is shown.
        if (m_editor->save(AskWriteOverQuestion) == RecordEditor::SaveResult::Conflict)
            return false;
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("Ok"));
        return false;
    }
    Q_EMIT navigatorStateChanged();
    return true;
}

void StoreList::refreshData()
{
    if (m_table->active())
        m_editor->refreshUnchanged();
}

bool StoreList::exportStores(TData& data, const QString& exportDir)
{
    // Saved first, so that the file holds the store on screen; a refusal ends the export before
    // the folder is asked for.
    if (!save())
        return false;
    const std::optional<QString> folder = Exchange::AskExportFolder(exportDir);
    return folder && ExportStores(data, *folder);
}

bool StoreList::importStores(TData& data, const QString& importDir)
{
    if (!save())
        return false;
    if (!ImportStores(data, importDir))
        return false;
    refreshData();
    notifyRefresh();
    return true;
}

void StoreList::notifyRefresh()
{
    if (m_notifyRefresh)
        m_notifyRefresh();
}

// The four moves hold no save of their own: beforeScroll saves the pending edit before the cursor
// leaves it.
void StoreList::first()
{
    m_table->first();
}

void StoreList::prior()
{
    m_table->prior();
}

void StoreList::next()
{
    m_table->next();
}

void StoreList::last()
{
    m_table->last();
}

void StoreList::insertRecord()
{
    if (!save())
        throw EAbort();
    m_editor->insert();
    Q_EMIT focusRequested(StoreNoField);
}

void StoreList::deleteRecord()
{
    // A new store is not in the table yet, so deleting it only drops the edit; no right is needed
    // and no other window is told.
    if (m_editor->isInserting()) {
        m_editor->cancel();
        return;
    }
    if (isEmpty())
        return;
    if (!m_deleteRight) {
        ShowInfo(tr("You do NOT have permission to delete."));
        throw EAbort();
    }
    try {
        m_editor->deleteRecord();
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("Ok"));
        throw EAbort();
    }
    notifyRefresh();
    Q_EMIT navigatorStateChanged();
}

void StoreList::postRecord()
{
    if (!save())
        throw EAbort();
}

bool StoreList::isEmpty() const
{
    return !m_table->active() || m_table->isEmpty();
}

bool StoreList::isBof() const
{
    // A closed or empty list is at its beginning and its end at once.
    return isEmpty() || m_table->bof();
}

bool StoreList::isEof() const
{
    return isEmpty() || m_table->eof();
}
