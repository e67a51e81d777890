// "Report Limits" for one key range of any table.
#include "TPrintDialog10.h"

#include "LimitsDialogParts.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdIndexSelect.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TPrintDialog10::TPrintDialog10(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("PrintDialog10"));
    SetupDialogLanguageAndColours(this);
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

    m_ok = MakeDialogButton(tr("OK"), this);
    m_view = MakeDialogButton(tr("&View"), this);
    m_print = MakeDialogButton(tr("&Print"), this);
    m_cancel = MakeDialogButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_view);
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(m_view, &QPushButton::clicked, this, [this] { BtnViewClick(); });
    connect(m_print, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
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
    m_ok->setVisible(setup.okButton);
    m_view->setVisible(setup.viewButton);
    m_print->setVisible(setup.printButton);
    m_start->setFocus();
}

QChar TPrintDialog10::Execute(int Kind, Table& table, ReportKeyRange& range)
{
    setUp(Kind, table);
    const QChar choice = ChoiceForModalResult(exec());
    range.Start = m_start->text();
    range.End = m_end->text();
    return choice;
}

void TPrintDialog10::BtnOkClick()
{
    closeWith(ModalResultOk);
}

void TPrintDialog10::BtnViewClick()
{
    closeWith(ModalResultView);
}

void TPrintDialog10::BtnPrintClick()
{
    closeWith(ModalResultPrint);
}

void TPrintDialog10::closeWith(int modalResult)
{
    if (m_table && !RangeBoxesFit(*m_table, m_start, m_end))
        return;
    done(modalResult);
}
