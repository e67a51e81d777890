// "Report Limits": the sort order and the key range of a report on any table, and whether to view or
// print it (or only OK, by the report's kind).
#pragma once

#include "TLimitsDialog.h"

class QGroupBox;
class Table;
class TableCursorSource;
class TMaskEdit;
class TdIndexSelect;

class TPrintDialog10 : public TLimitsDialog {
    Q_OBJECT
public:
    explicit TPrintDialog10(QWidget* owner = nullptr);
    ~TPrintDialog10() override;

    // Shows the dialog for the report kind over table (its sort order chooser switches the table's
    // index) and answers the choice (ReportLimits.h); range gets the Start and End boxes.
    QChar Execute(int Kind, Table& table, ReportKeyRange& range);

    // Controls, for the tests.
    TdIndexSelect* sortOrder() const { return m_sortOrder; }
    TMaskEdit* startEdit() const { return m_start; }
    TMaskEdit* endEdit() const { return m_end; }
    QGroupBox* limitsGroup() const { return m_group; }

    // Sets the dialog up for a kind on table without showing it (Execute does this first).
    void setUp(int kind, Table& table);

protected:
    bool limitsFit() override;

private:

    Table* m_table = nullptr;
    TableCursorSource* m_source = nullptr;
    QGroupBox* m_group = nullptr;
    TdIndexSelect* m_sortOrder = nullptr;
    TMaskEdit* m_start = nullptr;
    TMaskEdit* m_end = nullptr;
};
