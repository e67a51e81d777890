// "Supplier Report Limits": the sort order and code range of the supplier transaction report, with the
// range of transaction dates, and whether to view or print.
#pragma once

#include "TLimitsDialog.h"

class Table;
class TableCursorSource;
class TDateBox;
class TMaskEdit;
class TdIndexSelect;

class TVendorPrintDialog02 : public TLimitsDialog {
    Q_OBJECT
public:
    explicit TVendorPrintDialog02(QWidget* owner = nullptr);
    ~TVendorPrintDialog02() override;

    // Shows the dialog over the supplier table with limits' Start and End (an empty End as 12 'Z'), no
    // start date and today as the end date; answers the choice (ReportLimits.h) and writes every field
    // of limits back.
    QChar Execute(Table& table, SupplierLimits& limits);

    void setUp(Table& table, const SupplierLimits& limits);
    void readBack(SupplierLimits& limits) const;

    TdIndexSelect* sortOrder() const { return m_sortOrder; }
    TMaskEdit* startEdit() const { return m_start; }
    TMaskEdit* endEdit() const { return m_end; }
    TDateBox* startDateBox() const { return m_startDate; }
    TDateBox* endDateBox() const { return m_endDate; }

protected:
    // The code range, then the two dates.
    bool limitsFit() override;

private:

    Table* m_table = nullptr;
    TableCursorSource* m_source = nullptr;
    TdIndexSelect* m_sortOrder = nullptr;
    TMaskEdit* m_start = nullptr;
    TMaskEdit* m_end = nullptr;
    TDateBox* m_startDate = nullptr;
    TDateBox* m_endDate = nullptr;
};
