// The label format editor without its widgets: the format table of one kind, opened by name, the
// record being edited, the source fields its lines may name, the status texts, and the making of a
// format from a catalogue stock. The window binds its controls to file().editor(), hands file() to its
// navigator and calls these.
//
// Editor rules:
//  (1) the format table is the editor's own cursor on the kind's table, in "By Name" order;
//  (2) a format is edited apart from the table (a RecordEditor) and saved as the program's master files
//      are: a move of the cursor saves a new format as it stands and asks before it saves a changed one
//      ("Record is not saved."), closing asks about either, No drops the edit;
//  (3) a new format starts with the new-format values, whether begun through file() or appended to the
//      cursor by anyone;
//  (4) making a format from a stock saves a pending edit first, begins a new format and fills it; the
//      format stays new for the user to complete and save;
//  (5) the image field is offered for item formats only.
#pragma once

#include "LabelFormatKinds.h"
#include "LabelFormatRecord.h"
#include "MasterFile.h"

#include <QObject>
#include <QStringList>
#include <memory>

class Database;
class Table;

// The formats of the editor's table as master-file records (rule 2): keyed by name, begun with the
// new-format values.
class LabelFormatFile : public MasterFile {
    Q_OBJECT
public:
    explicit LabelFormatFile(Table& formats, QObject* parent = nullptr);

protected:
    QStringList keyFields() const override;
    QString notSavedText() const override;
    void newRecord() override;
};

class LabelFormatEditor : public QObject {
    Q_OBJECT
public:
    explicit LabelFormatEditor(Database& db, QObject* parent = nullptr);
    ~LabelFormatEditor() override;

    // Points the editor at the kind's format table and opens it; the source's fields become the field
    // choices. Raises EDatabaseError when the table cannot be opened.
    void setup(LabelFormatKind kind, const TableDictionary& source);

    bool isSetUp() const { return m_setUp; }
    LabelFormatKind kind() const { return m_kind; }
    Table* formats() const { return m_formats.get(); }
    // The record being edited and its save rules; the window's navigator drives it.
    LabelFormatFile& file() const { return *m_file; }
    // The translated caption of the kind.
    QString caption() const;
    const QStringList& fieldChoices() const { return m_fieldChoices; }
    bool hasImageField() const;

    // The status bar: "Sort Order: " and the index, "Number of Formats: " and the count.
    QString sortOrderText() const;
    QString formatCountText() const;

    // Rule 4. Raises EAbort when the pending edit could not be saved (the failure was shown).
    void preparePredefined(const LabelStock& stock, LabelRowsChoice rows, LabelIncludeChoice include);

private:
    std::unique_ptr<Table> m_formats;
    std::unique_ptr<LabelFormatFile> m_file; // after the table: it lets go of the table's events first
    LabelFormatKind m_kind = LabelFormatKind::Items;
    QStringList m_fieldChoices;
    bool m_setUp = false;
};
