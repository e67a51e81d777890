// The label format editor without its widgets: the format table of one kind, opened by name, the
// source fields its lines may name, the status texts, and the making of a format from a catalogue
// stock. The window binds its controls to formats() and calls these.
//
// Editor rules:
//  (1) the format table is the editor's own cursor on the kind's table, in "By Name" order;
//  (2) a record appended by anyone through that cursor starts with the new-format values;
//  (3) making a format from a stock posts a pending edit first, appends a record and fills it; the
//      record stays in insert mode for the user to complete and post;
//  (4) the image field is offered for item formats only.
#pragma once

#include "LabelFormatKinds.h"
#include "LabelFormatRecord.h"

#include <QObject>
#include <QStringList>
#include <memory>

class Database;
class Table;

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
    // The translated caption of the kind.
    QString caption() const;
    const QStringList& fieldChoices() const { return m_fieldChoices; }
    bool hasImageField() const;

    // The status bar: "Sort Order: " and the index, "Number of Formats: " and the count.
    QString sortOrderText() const;
    QString formatCountText() const;

    // Rule 3.
    void preparePredefined(const LabelStock& stock, LabelRowsChoice rows, LabelIncludeChoice include);

private:
    std::unique_ptr<Table> m_formats;
    LabelFormatKind m_kind = LabelFormatKind::Items;
    QStringList m_fieldChoices;
    bool m_setUp = false;
};
