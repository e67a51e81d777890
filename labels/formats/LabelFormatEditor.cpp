// The label format editor's table and the work its tool buttons do.
#include "LabelFormatEditor.h"

#include "Exceptions.h"
#include "LabelFormatTables.h"
#include "Table.h"

#include <QCoreApplication>

namespace {
// The status bar names the order in words; the format table's index, as translated.
[[maybe_unused]] constexpr const char* IndexCaptions[] = {QT_TRANSLATE_NOOP("Kvel", "By Name")};
} // namespace

LabelFormatFile::LabelFormatFile(Table& formats, QObject* parent)
    : MasterFile(formats, parent)
{
}

QStringList LabelFormatFile::keyFields() const
{
    return {QString::fromLatin1(LabelFormat::Name)};
}

QString LabelFormatFile::notSavedText() const
{
    return QCoreApplication::translate("Kvel", "Record is not saved.");
}

void LabelFormatFile::newRecord()
{
    // Fills the record editor, not the table; records appended straight to the cursor get the same
    // values from the onNewRecord handler set in LabelFormatEditor.
    for (const FormatFieldValue& v : NewLabelFormatValues())
        editor().setValue(v.field, v.value);
}

LabelFormatEditor::LabelFormatEditor(Database& db, QObject* parent)
    : QObject(parent)
    , m_formats(std::make_unique<Table>(&db))
{
    m_formats->onNewRecord = [](Table& table) { SetFormatValues(table, NewLabelFormatValues()); };
    m_file = std::make_unique<LabelFormatFile>(*m_formats);
}

LabelFormatEditor::~LabelFormatEditor() = default;

void LabelFormatEditor::setup(LabelFormatKind kind, const TableDictionary& source)
{
    // Cleared first, so that isSetUp() stays false when opening the table raises an exception.
    m_setUp = false;
    // The same Table object serves every kind, so it is closed before it gets another table name.
    m_formats->close();
    m_kind = kind;
    m_formats->setTableName(QString::fromLatin1(InfoFor(kind).formatTable));
    m_formats->setIndexName(QString::fromLatin1(LabelFormat::ByName));
    m_formats->open();
    m_fieldChoices = LabelSourceFields(source);
    m_setUp = true;
}

QString LabelFormatEditor::caption() const
{
    return QCoreApplication::translate("Kvel", InfoFor(m_kind).caption);
}

bool LabelFormatEditor::hasImageField() const
{
    return InfoFor(m_kind).imageField;
}

QString LabelFormatEditor::sortOrderText() const
{
    // The index name doubles as the key of its translation, which is why its words are listed in
    // IndexCaptions.
    return QCoreApplication::translate("Kvel", "Sort Order: ")
        + QCoreApplication::translate("Kvel", m_formats->indexName().toUtf8().constData());
}

QString LabelFormatEditor::formatCountText() const
{
    return QCoreApplication::translate("Kvel", "Number of Formats: ") + QString::number(m_formats->recordCount());
}

void LabelFormatEditor::preparePredefined(const LabelStock& stock, LabelRowsChoice rows, LabelIncludeChoice include)
{
    m_file->postRecord(); // saves a pending edit without asking; EAbort when it could not
    m_file->insertRecord();
    // Overwrites only the fields the stock decides. The others keep the new-format values, such as
    // the Arial font, so this has to follow insertRecord.
    for (const FormatFieldValue& v : PredefinedLabelFormat(stock, rows, include))
        m_file->editor().setValue(v.field, v.value);
}
