// "Report Limits" for one key range of any table.
#include "TPrintDialog10.h"

#include "LimitsDialogParts.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdIndexSelect.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for a key range on any table the caller passes, with the group title, default End and
// visible buttons picked by a kind number. Execute sets the dialog up, runs it and copies both
// boxes to the caller. The chooser and the range check use the same table, so a value is judged by
// the index in force at closing.
TPrintDialog10::TPrintDialog10(QWidget* owner)
    : TLimitsDialog(QStringLiteral("PrintDialog10"), owner)
{
    setWindowTitle(tr("Report Limits"));

    m_group = new QGroupBox(tr("Category Limits"), this);
    m_sortOrder = new TdIndexSelect(m_group);
    m_start = NewKeyRangeEdit(m_group);
    m_end = NewKeyRangeEdit(m_group);
    auto* form = new QFormLayout(m_group);
    form->addRow(tr("Sort Order:"), m_sortOrder);
    form->addRow(tr("Start:"), m_start);
    form->addRow(tr("End:"), m_end);
    m_start->setMinimumWidth(180);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(makeButtonRow(OkButton::With, ButtonsAlign::Right));
    // Keeps the window at the layout's size hint, so it follows when setUp hides buttons or
    // changes the title.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    InstallEnterAsTab(this);
}

TPrintDialog10::~TPrintDialog10() = default;

void TPrintDialog10::setUp(int kind, Table& table)
{
    const PrintDialog10Setup setup = PrintDialog10SetupFor(kind);
    m_table = &table;
    delete m_source;
    m_source = new TableCursorSource(&table, this);
    m_sortOrder->setDataSource(m_source);
    m_group->setTitle(tr(setup.groupCaption));
    m_start->clear();
    m_end->setText(setup.end);
    okButton()->setVisible(setup.okButton);
    viewButton()->setVisible(setup.viewButton);
    printButton()->setVisible(setup.printButton);
    m_start->setFocus();
}

QChar TPrintDialog10::Execute(int Kind, Table& table, ReportKeyRange& range)
{
    setUp(Kind, table);
    const QChar choice = ChoiceForModalResult(exec());
    // Copied after Cancel as well, so the caller must go by the returned choice.
    range.Start = m_start->text();
    range.End = m_end->text();
    return choice;
}

bool TPrintDialog10::limitsFit()
{
    // With no table yet, before setUp, nothing is checked.
    return !m_table || RangeBoxesFit(*m_table, m_start, m_end);
}
