// "Supplier Report Limits".
#include "TVendorPrintDialog02.h"

#include "Dialogs.h"
#include "LimitsDialogParts.h"
#include "ReportRange.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdIndexSelect.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

// Lets the user set the sort order, code range and transaction dates of the supplier report.
// Execute runs three steps in order: setUp binds the table and fills the boxes, the modal loop
// runs, and readBack copies the boxes into limits. limitsFit checks the same boxes and keeps the
// focus on a date that does not fit. The constructor builds only the controls, so setUp must run
// before the sort order chooser has a table.
TVendorPrintDialog02::TVendorPrintDialog02(QWidget* owner)
    : TLimitsDialog(QStringLiteral("VendorPrintDialog02"), owner)
{
    setWindowTitle(tr("Supplier Report Limits"));

    auto* group = new QGroupBox(tr("Supplier Limits:"), this);
    m_sortOrder = new TdIndexSelect(group);
    m_start = NewKeyRangeEdit(group);
    m_end = NewKeyRangeEdit(group);
    m_startDate = new TDateBox(group);
    m_endDate = new TDateBox(group);
    auto* form = new QFormLayout(group);
    form->addRow(tr("Sort Order:"), m_sortOrder);
    form->addRow(tr("Start:"), m_start);
    form->addRow(tr("End:"), m_end);
    form->addRow(tr("Start Date:"), m_startDate);
    form->addRow(tr("End Date:"), m_endDate);
    m_start->setMinimumWidth(180);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(makeButtonRow(OkButton::Without, ButtonsAlign::Right));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    InstallEnterAsTab(this);
}

TVendorPrintDialog02::~TVendorPrintDialog02() = default;

void TVendorPrintDialog02::setUp(Table& table, const SupplierLimits& limits)
{
    m_table = &table;
    // setUp may run again on the same dialog, so the previous source goes first; on the first call
    // the pointer is null and delete does nothing.
    delete m_source;
    m_source = new TableCursorSource(&table, this);
    m_sortOrder->setDataSource(m_source);
    m_start->setText(limits.Start);
    m_end->setText(SupplierDialogEnd(limits.End));
    // A date of 0 stands for no start date, and readBack turns a box without a date into 0 again.
    m_startDate->setDate(0);
    m_endDate->setDate(DateTimeConv::fromDate(QDate::currentDate()));
    m_start->setFocus();
}

void TVendorPrintDialog02::readBack(SupplierLimits& limits) const
{
    limits.Start = m_start->text();
    limits.End = m_end->text();
    limits.StartDate = m_startDate->date().value_or(0);
    limits.EndDate = m_endDate->date().value_or(0);
}

QChar TVendorPrintDialog02::Execute(Table& table, SupplierLimits& limits)
{
    setUp(table, limits);
    const QChar choice = ChoiceForModalResult(exec());
    // The boxes are read back whatever the choice was, so the caller must look at the choice
    // before using limits.
    readBack(limits);
    return choice;
}

bool TVendorPrintDialog02::limitsFit()
{
    if (m_table && !RangeBoxesFit(*m_table, m_start, m_end))
        return false;
    // Stops at the first date with a problem, so the user gets one message at a time.
    for (TDateBox* box : {m_startDate, m_endDate}) {
        const QString caption = box == m_startDate ? tr("Start Date:") : tr("End Date:");
        const QString problem = DateBoxProblem(caption, box->text());
        if (!problem.isEmpty()) {
            ShowDialog(tr("Error"), QStringLiteral("H"), problem, QString());
            box->edit()->setFocus();
            return false;
        }
    }
    return true;
}
