// The five exchange routines and the folder questions (rules in the header).
#include "ExchangeFiles.h"

#include "DialogText.h"
#include "Dialogs.h"
#include "ExchangeFileIO.h"
#include "ExchangeLayouts.h"
#include "ItemTables.h"
#include "SettingsTables.h"
#include "TData.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace Exchange {

namespace {

using Kvel::tr;

// Moves transfer lines, stores and settings between the database and TAB-separated files, with
// dialogs for questions and faults. An export walks a layout list to build each line, and the old
// file is replaced only by the commit() at the end. An import parses and checks its records in
// memory first, then posts them in one transaction on cursors of its own, and last refreshes the
// shared cursors. The order of a layout is the contract between the two directions: field
// positions in the file and in the value lists both follow it. The folder chooser kept here must
// be set before the Select answer can lead to a folder.
FolderChooser& folderChooser()
{
    static FolderChooser chooser;
    return chooser;
}

// The 1-based number of the button of `buttons` whose answer letter is `answer`; 0 for none.
int pressedButton(const QString& buttons, QChar answer)
{
    const QStringList captions = DialogButtons(buttons);
    for (int i = 0; i < captions.size(); ++i)
        if (ButtonAnswer(captions.at(i)) == answer)
            return i + 1;
    return 0;
}

std::optional<QString> askFolder(const QString& caption, const QString& question, const QString& folder)
{
    // The same text is shown and searched, so the positions hold even when a translation changes
    // the letters: 1 is Ok, 2 Cancel, 3 Select.
    const QString buttons = tr("&Ok &Cancel &Select");
    switch (pressedButton(buttons, ShowDialog(caption, QStringLiteral("?"), question, buttons))) {
    case 1:
        return folder;
    case 3: {
        QString chosen = folder;
        // With no chooser set, or one that answers false, Select ends like Cancel.
        if (folderChooser() && folderChooser()(chosen))
            return chosen;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The added sentence says that the request is not processed, so this is for failures that left
// nothing stored.
void showError(const QString& message)
{
    ShowDialog(tr("Error"), QStringLiteral("H"), message + QLatin1Char('\r') + tr("Request is not processed."),
               tr("&Ok"));
}

// The records in which a TAB or a line break was written as a blank (rule 5).
void reportReplacedBreaks(const QStringList& records)
{
    if (records.isEmpty())
        return;
    // With 23 records, 20 are listed and the last line says "and 3 more."; with exactly 20 that
    // line is left out.
    constexpr int Shown = 20;
    QString text = tr("A TAB or a line break inside a field was written as a blank in these records:");
    for (int i = 0; i < records.size() && i < Shown; ++i)
        text += QLatin1Char('\r') + records.at(i);
    if (records.size() > Shown)
        text += QLatin1Char('\r') + tr("and %1 more.").arg(records.size() - Shown);
    ShowInfo(text);
}

const TableDictionary& dictionaryOf(ValueSource source)
{
    // Built on the first call and kept until the program ends, so the references given out by this
    // function and by defOf stay valid.
    static const TableDictionary items = KvelItm::dictionary();
    static const TableDictionary stores = KvelStr::dictionary();
    static const TableDictionary company = KvelCmp::dictionary();
    static const TableDictionary defaults = KvelDef::dictionary();
    switch (source) {
    case ValueSource::Store:
        return stores;
    case ValueSource::Company:
        return company;
    case ValueSource::Defaults:
        return defaults;
    default:
        return items;
    }
}

const FieldDef& defOf(const ExchangeField& field)
{
    // A layout may name only fields that its table's dictionary knows; the result is used without
    // a further test.
    const FieldDef* def = dictionaryOf(field.source).field(field.field);
    Q_ASSERT(def);
    return *def;
}

// A one-record table's values (the company or defaults record), from the program's cursor when it is
// open, else from a cursor of its own; all nulls when the table is empty.
QVariantList firstRecord(TData& data, Table* shared, const QString& tableName, const QStringList& fields)
{
    // Declared out here so that a cursor opened below lives until its values have been copied.
    std::unique_ptr<Table> own;
    Table* table = shared;
    if (!table || !table->active()) {
        own = OpenTable(*data.dbKvel, tableName, QString::fromLatin1(SequentialAccessIndex), true);
        table = own.get();
    }
    QVariantList values;
    // One null for each field keeps the list as long as the fields asked for, so callers can index
    // it without asking whether a record was there.
    if (table->isEmpty()) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            values << QVariant();
        return values;
    }
    for (const QString& field : fields)
        values << table->value(field);
    return values;
}

// One field is asked for, so first() has a value even when the table is empty; the null then
// becomes an empty text.
QString companyLocation(TData& data)
{
    return FieldSafeText(firstRecord(data, data.CmpFile, QString::fromLatin1(KvelCmp::TableName),
                                     {QString::fromLatin1(KvelCmp::Location)})
                             .first()
                             .toString());
}

// Opens the writer; a file that cannot be opened is reported and answers false.
bool openWriter(ExchangeFileWriter& writer, bool append)
{
    // Only a failure to open is caught here. One that comes later, in writing or committing, goes
    // on to the caller of the export.
    try {
        writer.open(append);
        return true;
    } catch (const EExchangeFileError& e) {
        ShowInfo(e.message());
        return false;
    }
}

void writeHeader(TData& data, ExchangeFileWriter& writer, const char* version)
{
    writer.writeLine(companyLocation(data));
    writer.writeLine(QString::fromLatin1(version));
}

QString filterText(const QString& text)
{
    QString quotedText = text;
    // Doubling the quotes keeps the text one literal in the filter: O'Neil becomes 'O''Neil'.
    quotedText.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quotedText + QLatin1Char('\'');
}

// Reads a file and reports a refusal of the opening checks; nothing when refused.
std::optional<ExchangeFileText> readForImport(const QString& fileName, const char* version)
{
    try {
        return ReadExchangeFile(fileName, QString::fromLatin1(version));
    } catch (const EExchangeFileError& e) {
        // A fault in the content is shown as an error; a file that is missing, empty or of another
        // version gets a plain message.
        if (e.kind() == EExchangeFileError::Kind::Content)
            showError(e.message());
        else
            ShowInfo(e.message());
        return std::nullopt;
    }
}

// A conversion error knows only the text it failed on. It is turned into a content fault here,
// which names the file, line and field.
QVariant readField(const QString& text, const ExchangeField& field, const QString& fileName, int line, int number)
{
    try {
        return ReadValue(text, defOf(field), field.form);
    } catch (const EConvertError& e) {
        throw EExchangeFileError(EExchangeFileError::Kind::Content, LineMessage(fileName, line, number, e.message()));
    }
}

[[noreturn]] void recordFault(const QString& fileName, int line, int field, const QString& reason)
{
    throw EExchangeFileError(EExchangeFileError::Kind::Content, LineMessage(fileName, line, field, reason));
}

// Keeps the file line beside the values, so that a failure while storing can still name the line
// it came from.
struct StoreRecord {
    int line = 0;
    QVariantList values;  // in the order of StoreFileLayout()
};

StoreRecord parseStoreRecord(const QByteArray& bytes, const QString& fileName, int line)
{
    const QList<ExchangeField>& layout = StoreFileLayout();
    // Counted from 1, and it must match the place of the Password entry in the layout:
    // RecordFields leaves this field's bytes unchecked, since a scrambled password need not be
    // text.
    constexpr int PasswordField = 6;
    const QStringList fields = RecordFields(bytes, fileName, line, PasswordField);
    // One field more than the layout is allowed, because ExportStores adds a second form of some
    // passwords at the end of the record.
    if (fields.size() != layout.size() && fields.size() != layout.size() + 1)
        recordFault(fileName, line, 0,
                    tr("The record has %1 fields instead of %2.").arg(fields.size()).arg(layout.size()));
    StoreRecord record {line, {}};
    for (int i = 0; i < layout.size(); ++i) {
        const ExchangeField& field = layout.at(i);
        if (field.form != ValueForm::Password) {
            record.values << readField(fields.at(i), field, fileName, line, i + 1);
            continue;
        }
        const QString hex = fields.size() > layout.size() ? fields.at(layout.size()) : QString();
        QString password;
        try {
            password = UnscrambledPassword(fields.at(i), hex);
        } catch (const EConvertError& e) {
            // The conversion fault is reported against the extra last field, not against the
            // password's own place.
            recordFault(fileName, line, int(layout.size()) + 1, e.message());
        }
        // The password does not pass through ReadValue as the other fields do, so its length is
        // checked here.
        if (password.size() > defOf(field).size)
            recordFault(fileName, line, i + 1, tr("The text is longer than %1 characters.").arg(defOf(field).size));
        record.values << password;
    }
    // The first value is the key by which storeRecordInto finds the store, so a record without it
    // cannot be placed.
    if (record.values.at(0).isNull())
        recordFault(fileName, line, 1, tr("Store number cannot be empty."));
    if (record.values.at(1).toString().isEmpty())
        recordFault(fileName, line, 2, tr("Store name cannot be empty."));
    return record;
}

void storeRecordInto(Table& stores, const StoreRecord& record)
{
    const QList<ExchangeField>& layout = StoreFileLayout();
    // The cursor must be open on the store number index. A known number is edited and a new one
    // appended, so when a number comes twice in a file the later record overwrites the earlier.
    if (stores.findKey({record.values.at(0)}))
        stores.edit();
    else
        stores.append();
    // The number itself is written too, which an appended record needs.
    for (int i = 0; i < layout.size(); ++i)
        stores.setValue(layout.at(i).field, record.values.at(i));
    stores.post();
}

// The program's cursor is read again, so that it shows what is stored.
void rereadAfterRollback(Table* table)
{
    if (!table || !table->active())
        return;
    // By the time this is called the import has been committed, so a refresh that fails must not
    // turn it into a failure.
    try {
        table->refresh();
    } catch (const Exception&) {
        // The next move reads the rows again all the same.
    }
}

}  // namespace

void SetFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

std::optional<QString> AskExportFolder(const QString& folder)
{
    return askFolder(tr("Select Export Directory"), tr("Would you like to export to %1 right away?").arg(folder),
                     folder);
}

std::optional<QString> AskImportFolder(const QString& folder)
{
    return askFolder(tr("Select Import Directory"), tr("Import from %1?").arg(folder), folder);
}

}  // namespace Exchange

using namespace Exchange;

// Answers false when the user cancels or the file cannot be opened, and true once the file is in
// place. A missing item, a failed write or a stop asked for by progress leaves by an exception
// instead; commit() has not run then, so a file already there keeps its old content.
bool ExportTransferItems(TData& data, Table& lines, int storeNo, const QString& folder, const ExportProgress& progress)
{
    const QString fileName = ItemFileName(folder, storeNo);
    bool append = false;
    if (QFileInfo::exists(fileName)) {
        const QString buttons = QCoreApplication::translate("Kvel", "&Overwrite &Append &Cancel");
        const QChar answer = ShowDialog(QCoreApplication::translate("Kvel", "Confirmation"), QStringLiteral("?"),
                                        QCoreApplication::translate("Kvel", "File %1 already exists.").arg(fileName)
                                            + QStringLiteral("\r\n"),
                                        buttons);
        const int button = pressedButton(buttons, answer);
        // Closing the question counts as Cancel: only a clear Overwrite or Append goes on.
        if (button != 1 && button != 2)
            return false;
        append = button == 2;
    }
    const qint64 count = lines.recordCount();
    // A callback that answers false ends the export through EAbort. Without a callback nothing is
    // asked.
    const auto tell = [&progress, count](qint64 done) {
        if (progress && !progress(done, count))
            throw EAbort();
    };
    tell(0);  // the question goes before the writing starts

    ExchangeFileWriter writer(fileName);
    if (!openWriter(writer, append))
        return false;
    // A file that is appended to already has its two header lines, and a second pair would be read
    // as records.
    if (!append)
        writeHeader(data, writer, ItemFileVersion);

    const QList<ExchangeField>& layout = ItemFileLayout();
    // Collected in layout order, so that each item row read below can be walked from left to right
    // along with the layout.
    QStringList itemFields;
    for (const ExchangeField& f : layout)
        if (f.source == ValueSource::Item)
            itemFields << f.field;
    // The order fixes the indexes used below: 0 is the code, 1 the cost, 2 the quantity.
    const QStringList lineFields = {QStringLiteral("ItemCode"), QStringLiteral("Cost"), QStringLiteral("Quantity")};
    const TableDictionary& lineDictionary = lines.dictionary();
    const FieldDef* lineQuantity = lineDictionary.field(QStringLiteral("Quantity"));
    const FieldDef* lineCost = lineDictionary.field(QStringLiteral("Cost"));
    if (!lineQuantity || !lineCost || !lineDictionary.field(QStringLiteral("ItemCode")))
        throw Exception(QCoreApplication::translate("Kvel", "The transfer lines lack the fields ItemCode, Cost and Quantity."));

    // The items of a batch of lines are read together: one query per batch, none per line.
    constexpr int Batch = 200;
    auto items = OpenTable(*data.dbKvel, QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItm::ByItemCode),
                           true);
    // The code has to be among the layout's item fields, since its column supplies the key for
    // finding a line's item.
    const int codeColumn = int(itemFields.indexOf(QString::fromLatin1(KvelItm::Code)));
    QStringList replaced;
    qint64 done = 0;
    // 450 lines make three rounds, starting at 0, 200 and 400, the last with 50 lines. With no
    // lines the loop is skipped, and a new file holds just its header.
    for (qint64 first = 0; first < count; first += Batch) {
        const QList<QVariantList> batch = lines.readRows(first, Batch, lineFields);
        // A set, so an item that stands on several lines of the batch is asked for once.
        QSet<QString> codes;
        for (const QVariantList& line : batch)
            codes.insert(line.at(0).toString().trimmed());
        QStringList terms;
        for (const QString& code : std::as_const(codes))
            terms << QStringLiteral("Code = ") + filterText(code);
        // Codes A1 and B2 give: StoreNo = 0 And (Code = 'A1' Or Code = 'B2'), the codes in no
        // fixed order. The brackets are needed because And binds tighter than Or; without them the
        // store condition would hold for the first code alone.
        items->setFilter(QStringLiteral("StoreNo = 0 And (") + terms.join(QStringLiteral(" Or ")) + QLatin1Char(')'));
        items->setFiltered(true);
        QHash<QString, QVariantList> byCode;
        // The row limit is the number of different codes, which counts on one row for each code
        // under this filter.
        for (QVariantList& row : items->readRows(0, int(codes.size()), itemFields))
            byCode.insert(row.at(codeColumn).toString(), std::move(row));

        for (const QVariantList& line : batch) {
            // Trimmed just as for the filter, so that the search uses the same text the query did.
            const QString code = line.at(0).toString().trimmed();
            const auto item = byCode.constFind(code);
            // One line without its item stops the whole export, rather than leaving a gap in the
            // file.
            if (item == byCode.cend())
                throw Exception(line.at(0).toString() + QCoreApplication::translate("Kvel", " - Item does not exist."));
            QStringList record;
            bool changed = false;
            int itemColumn = 0;
            // itemColumn moves on only for fields taken from the item. A layout of item, line,
            // item reads item column 0, then the line, then item column 1.
            for (const ExchangeField& f : layout) {
                if (f.source == ValueSource::Line) {
                    // A line field that is not the quantity is taken as the cost, so a third kind
                    // of line field in the layout would need a case of its own.
                    const bool quantity = f.field == QLatin1String("Quantity");
                    record << ValueText(line.at(quantity ? 2 : 1), quantity ? *lineQuantity : *lineCost, f.form, &changed);
                } else {
                    record << ValueText(item->at(itemColumn++), defOf(f), f.form, &changed);
                }
            }
            // Noted once for each line, so an item on two changed lines is listed twice.
            if (changed)
                replaced << code;
            writer.writeLine(record.join(QLatin1Char('\t')));
            tell(++done);
        }
    }
    // The report of replaced breaks follows the commit, so it speaks of a file that is already in
    // place.
    writer.commit();
    reportReplacedBreaks(replaced);
    return true;
}

// Unlike the item file, a store file already there is replaced without a question.
bool ExportStores(TData& data, const QString& folder)
{
    ExchangeFileWriter writer(FolderWithSeparator(folder) + QString::fromLatin1(StoreFileName));
    if (!openWriter(writer, false))
        return false;
    writeHeader(data, writer, StoreFileVersion);
    const QList<ExchangeField>& layout = StoreFileLayout();
    // Asked for in layout order, so that column i of a row belongs to entry i of the layout.
    QStringList fields;
    for (const ExchangeField& f : layout)
        fields << f.field;
    auto stores = OpenTable(*data.dbKvel, QString::fromLatin1(KvelStr::TableName),
                            QString::fromLatin1(KvelStr::StoreNumber), true);
    QStringList replaced;
    for (const QVariantList& row : stores->readRows(0, int(stores->recordCount()), fields)) {
        QStringList record;
        QString hexPassword;
        bool changed = false;
        for (int i = 0; i < layout.size(); ++i) {
            const ExchangeField& f = layout.at(i);
            if (f.form == ValueForm::Password) {
                // A password may need two fields: the first stands at its own place and the second
                // waits until the rest of the record is done.
                const PasswordFields password = ScrambledPasswordFields(row.at(i).toString());
                record << password.field6;
                hexPassword = password.field8;
            } else {
                record << ValueText(row.at(i), defOf(f), f.form, &changed);
            }
        }
        // Added last and only when there is one, which gives the two record lengths that
        // parseStoreRecord accepts.
        if (!hexPassword.isEmpty())
            record << hexPassword;
        if (changed)
            replaced << QCoreApplication::translate("Kvel", "Store %1").arg(row.at(0).toString());
        writer.writeLine(record.join(QLatin1Char('\t')));
    }
    writer.commit();
    reportReplacedBreaks(replaced);
    ShowInfo(QCoreApplication::translate("Kvel", "Exporting successfully completed."));
    return true;
}

bool ExportSettings(TData& data, const QString& folder)
{
    ExchangeFileWriter writer(FolderWithSeparator(folder) + QString::fromLatin1(SettingsFileName));
    if (!openWriter(writer, false))
        return false;
    writeHeader(data, writer, SettingsFileVersion);
    const QList<ExchangeField>& layout = SettingsFileLayout();
    QStringList companyFields, defaultsFields;
    // The layout mixes fields of two tables, so they are sorted into one list for each table and
    // read separately.
    for (const ExchangeField& f : layout)
        (f.source == ValueSource::Company ? companyFields : defaultsFields) << f.field;
    const QVariantList company = firstRecord(data, data.CmpFile, QString::fromLatin1(KvelCmp::TableName), companyFields);
    const QVariantList defaults = firstRecord(data, data.DefFile, QString::fromLatin1(KvelDef::TableName), defaultsFields);
    QString record;
    QStringList replaced;
    // Each counter walks its own list while the layout is followed: company, defaults, company
    // reads company 0, defaults 0, company 1.
    int c = 0, d = 0;
    for (const ExchangeField& f : layout) {
        const QVariant value = f.source == ValueSource::Company ? company.at(c++) : defaults.at(d++);
        bool changed = false;
        // The last value is followed by a TAB as well, so splitting the line gives an empty field
        // at the end, which ImportSettings takes off.
        record += ValueText(value, defOf(f), f.form, &changed) + QLatin1Char('\t');
        if (changed)
            replaced << f.field;
    }
    writer.writeLine(record);
    writer.commit();
    reportReplacedBreaks(replaced);
    ShowInfo(QCoreApplication::translate("Kvel", "Exporting successfully completed."));
    return true;
}

// Answers false when the user cancels or after a fault has been shown, and true once the records
// are stored, even when reading stopped at an empty line.
bool ImportStores(TData& data, const QString& startFolder)
{
    const std::optional<QString> folder = AskImportFolder(startFolder);
    if (!folder)
        return false;
    const std::optional<ExchangeFileText> file
        = readForImport(FolderWithSeparator(*folder) + QString::fromLatin1(StoreFileName), StoreFileVersion);
    if (!file)
        return false;

    // All records are parsed before the database is touched, so a fault in the last line leaves
    // the stores as they were.
    QList<StoreRecord> records;
    int emptyLine = 0;
    int linesAfter = 0;
    try {
        for (int i = 0; i < file->lines.size(); ++i) {
            const int line = ExchangeFileText::FirstRecordLine + i;
            if (emptyLine) {
                if (!file->lines.at(i).isEmpty())
                    ++linesAfter;
                continue;
            }
            if (file->lines.at(i).isEmpty()) {
                emptyLine = line;
                continue;
            }
            records << parseStoreRecord(file->lines.at(i), file->fileName, line);
        }
    } catch (const EExchangeFileError& e) {
        showError(e.message());
        return false;
    }

    // A cursor of its own, as for the settings: the shared one may hold another window's pending edit.
    try {
        const std::unique_ptr<Table> stores
            = OpenTable(*data.dbKvel, QString::fromLatin1(KvelStr::TableName), QString::fromLatin1(KvelStr::StoreNumber), true);
        // Declared after the cursor, so it ends before the cursor closes. commit() is reached only
        // when each record has been posted.
        TransactionGuard transaction(*data.dbKvel);
        for (const StoreRecord& record : std::as_const(records)) {
            try {
                storeRecordInto(*stores, record);
            } catch (const Exception& e) {
                // The database's message does not know the file, so the record's line is added
                // before the outer handler shows it.
                throw Exception(LineMessage(file->fileName, record.line, 0, e.message()));
            }
        }
        transaction.commit();
    } catch (const Exception& e) {
        showError(e.message());
        return false;
    }
    // A shared cursor that is being edited is left alone, so what was typed there stays.
    if (data.StrFile && data.StrFile->state() == TableState::Browse)
        rereadAfterRollback(data.StrFile);
    // Empty lines that merely end the file skip no record, so they are passed over in silence.
    if (linesAfter > 0)
        ShowInfo(FileMessage(file->fileName,
                             QCoreApplication::translate("Kvel", "Line %1 is empty: the import stopped there, and the %2 "
                                                                 "lines after it were not read.")
                                 .arg(emptyLine)
                                 .arg(linesAfter)));
    return true;
}

bool ImportSettings(TData& data, const QString& startFolder)
{
    const std::optional<QString> folder = AskImportFolder(startFolder);
    if (!folder)
        return false;
    const std::optional<ExchangeFileText> file
        = readForImport(FolderWithSeparator(*folder) + QString::fromLatin1(SettingsFileName), SettingsFileVersion);
    if (!file)
        return false;

    const QList<ExchangeField>& layout = SettingsFileLayout();
    QVariantList values;
    try {
        constexpr int Line = ExchangeFileText::FirstRecordLine;
        // first() needs a line to exist, so the missing record is caught before it is split.
        if (file->lines.isEmpty() || file->lines.first().isEmpty())
            recordFault(file->fileName, Line, 0, QCoreApplication::translate("Kvel", "The settings record is missing."));
        QStringList fields = RecordFields(file->lines.first(), file->fileName, Line);
        // Takes off the empty field left by the TAB that ends an exported record: with a layout of
        // 3, "a TAB b TAB c TAB" splits into 4. A record without that TAB is accepted too, while
        // an extra field with text in it stays and fails the count below.
        if (fields.size() == layout.size() + 1 && fields.last().isEmpty())
            fields.removeLast();
        if (fields.size() != layout.size())
            recordFault(file->fileName, Line, 0,
                        QCoreApplication::translate("Kvel", "The record has %1 fields instead of %2.")
                            .arg(fields.size())
                            .arg(layout.size()));
        // Converted in full before a table is opened, so a wrong field changes no setting.
        for (int i = 0; i < layout.size(); ++i)
            values << readField(fields.at(i), layout.at(i), file->fileName, Line, i + 1);
    } catch (const EExchangeFileError& e) {
        showError(e.message());
        return false;
    }

    // Cursors of its own: the program's shared ones may hold another window's pending edit, which
    // must neither be written nor dropped by the import.
    try {
        const std::unique_ptr<Table> company = OpenTable(*data.dbKvel, QString::fromLatin1(KvelCmp::TableName), QString::fromLatin1(SequentialAccessIndex), true);
        const std::unique_ptr<Table> defaults = OpenTable(*data.dbKvel, QString::fromLatin1(KvelDef::TableName), QString::fromLatin1(SequentialAccessIndex), true);
        TransactionGuard transaction(*data.dbKvel);
        for (Table* table : {company.get(), defaults.get()}) {
            // Each table holds a single record: an empty table gets its first one, otherwise the
            // record the new cursor stands on is changed.
            if (table->isEmpty())
                table->append();
            else
                table->edit();
            // values follows the whole layout, so both rounds use the same index i, and each table
            // takes only the fields of its own source.
            const ValueSource source = table == company.get() ? ValueSource::Company : ValueSource::Defaults;
            for (int i = 0; i < layout.size(); ++i)
                if (layout.at(i).source == source)
                    table->setValue(layout.at(i).field, values.at(i));
            table->post();
        }
        // One commit covers both tables, so the company and defaults values are stored together.
        transaction.commit();
    } catch (const Exception& e) {
        showError(e.message());
        return false;
    }
    // The shared cursors show the imported values; one in edit keeps what its window typed.
    for (Table* shared : {data.CmpFile, data.DefFile})
        if (shared && shared->state() == TableState::Browse)
            rereadAfterRollback(shared);
    return true;
}
