// "Report Limits": the sort order and the key range of a report on any table, and whether to view or
// print it (or only OK, by the report's kind).
#pragma once

#include "ReportLimits.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class Table;
class TableCursorSource;
class TMaskEdit;
class TdIndexSelect;

class TPrintDialog10 : public QDialog {
    Q_OBJECT
public:
    explicit TPrintDialog10(QWidget* owner = nullptr);
    ~TPrintDialog10() override;

    // Shows the dialog for the report kind over table (its sort order chooser switches the table's
    // index) and answers the choice (ReportLimits.h); range gets the Start and End boxes.
    QChar Execute(int Kind, Table& table, ReportKeyRange& range);

    // The handlers, as the buttons call them.
    void BtnOkClick();
    void BtnViewClick();
    void BtnPrintClick();

    // Controls, for the tests.
    TdIndexSelect* sortOrder() const { return m_sortOrder; }
    TMaskEdit* startEdit() const { return m_start; }
    TMaskEdit* endEdit() const { return m_end; }
    QGroupBox* limitsGroup() const { return m_group; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* viewButton() const { return m_view; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Sets the dialog up for a kind on table without showing it (Execute does this first).
    void setUp(int kind, Table& table);

private:
    void closeWith(int modalResult);

    Table* m_table = nullptr;
    TableCursorSource* m_source = nullptr;
    QGroupBox* m_group = nullptr;
    TdIndexSelect* m_sortOrder = nullptr;
    TMaskEdit* m_start = nullptr;
    TMaskEdit* m_end = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
};
