// The category window.
#include "TCatForm.h"

#include "MainFormModules.h"
#include "ReportCodes.h"
#include "Schema.h"
#include "TDBNavigator.h"
#include "TMaskEdit.h"
#include "TdcxGrid.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Lets the user browse and edit categories in a panel above a grid, both working on the
// CategoryFile that the window owns. The binder links three edits to the record, the grid reads
// the same cursor through m_source, and signals from the file refresh the modified label and the
// panel's state. Leaving the code field can jump to a stored category, and clicking a column
// header changes the sort order. Searching, reporting, jumping and sorting run through guarded.
// Labels, menu entries and tool tips get their texts in retranslateUi.
TCatForm::TCatForm(std::unique_ptr<CategoryFile> file, QWidget* parent)
    : MasterFileWindow(*file, parent)
    , m_categories(std::move(file))
{
    setObjectName(QStringLiteral("TCatForm"));
    setDesignSize(580, 420);
    const Table& table = m_categories->CatFile();

    m_searchButton = addToolButton(QStringLiteral("\U0001F50D"));
    m_reportButton = addToolButton(QStringLiteral("\U0001F5B6"));
    m_closeButton = addToolButton(QStringLiteral("\u2715"));
    m_helpButton = addToolButton(QStringLiteral("?"));
    connect(m_searchButton, &QToolButton::clicked, this, &TCatForm::BtnSearchClick);
    connect(m_reportButton, &QToolButton::clicked, this, &TCatForm::BtnReportClick);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QToolButton::clicked, this, [] { ShowHelpContext(6000); });
    m_searchAction = windowMenu()->addAction(QString(), this, &TCatForm::BtnSearchClick);
    m_reportAction = windowMenu()->addAction(QString(), this, &TCatForm::BtnReportClick);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_panel = new QGroupBox(central);
    auto* form = new QFormLayout(m_panel);
    m_code = new TMaskEdit(m_panel);
    m_code->setUpperCase(true);
    // The limit is the field's size in the table's dictionary; if the field is not found there,
    // the edit keeps its own limit.
    if (const FieldDef* def = table.dictionary().field(KvelCat::Code))
        m_code->setMaxValueLength(def->size);
    m_description1 = new QLineEdit(m_panel);
    m_description2 = new QLineEdit(m_panel);
    m_modifiedBy = new QLabel(m_panel);
    m_codeLabel = new QLabel(m_panel);
    m_descriptionLabel = new QLabel(m_panel);
    m_modifiedLabel = new QLabel(m_panel);
    form->addRow(m_codeLabel, m_code);
    form->addRow(m_descriptionLabel, m_description1);
    // No label, because "Description:" on the row above covers both lines.
    form->addRow(QString(), m_description2);
    form->addRow(m_modifiedLabel, m_modifiedBy);
    layout->addWidget(m_panel);

    auto* grid = new TdcxGrid(central);
    m_source = new TableCursorSource(&m_categories->CatFile(), this);
    // retranslateUi sets these captions again by position, 0 to 2, so a column added or moved here
    // must be changed there too.
    grid->setSource(m_source, {{.field = KvelCat::Code, .caption = tr("Category"), .width = 90},
                                  {.field = KvelCat::Description1, .caption = tr("Description #1"), .width = 220},
                                  {.field = KvelCat::Description2, .caption = tr("Description #2"), .width = 220}});
    layout->addWidget(grid, 1);
    setCentralWidget(central);
    setGrid(grid, QStringLiteral("TCatForm.CatGridView"));
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TCatForm::GridHeaderClick);

    binder().bind(m_code, KvelCat::Code);
    binder().bind(m_description1, KvelCat::Description1);
    binder().bind(m_description2, KvelCat::Description2);
    auto showModified = [this] {
        m_modifiedBy->setText(EnteredModifiedByText(m_categories->editor().value(KvelCat::UserName),
            m_categories->editor().value(KvelCat::DateModified)));
    };
    connect(&m_categories->editor(), &RecordEditor::valuesChanged, this, showModified);
    // The signal reports only later changes, so the first text is set by hand.
    showModified();
    connect(m_code, &QLineEdit::editingFinished, this, &TCatForm::CatCodeExit);
    setKeyEditors({m_code});

    // The main panel follows the modify right; a new record opens it.
    auto panelState = [this] { m_panel->setEnabled(m_categories->rights().modify || m_categories->entryMode()); };
    connect(m_categories.get(), &MasterFile::modeChanged, this, panelState);
    // Sets the starting state. A user who may add but not modify sees the panel disabled while
    // browsing and enabled during entry of a new record.
    panelState();
    // Hidden rather than disabled, and decided once: the file's rights are a copy that does not
    // change while the window is open.
    m_reportButton->setVisible(m_categories->rights().reports);
    m_reportAction->setVisible(m_categories->rights().reports);
    finishSetup();
}

TCatForm::~TCatForm() = default;

void TCatForm::retranslateUi()
{
    setWindowTitle(tr("Category File"));
    windowMenu()->setTitle(tr("Category"));
    m_searchAction->setText(tr("Search Category File"));
    m_reportAction->setText(tr("Category List Report"));
    m_searchButton->setToolTip(tr("Search Category File"));
    m_reportButton->setToolTip(tr("Print/Display Category List"));
    m_closeButton->setToolTip(tr("Close Window"));
    m_helpButton->setToolTip(tr("Help"));
    m_codeLabel->setText(tr("Category:"));
    m_descriptionLabel->setText(tr("Description:"));
    m_modifiedLabel->setText(tr("Entered/Modified by:"));
    // Allows a call made before the grid has been set.
    if (grid()) {
        grid()->gridModel()->setHeaderData(0, Qt::Horizontal, tr("Category"));
        grid()->gridModel()->setHeaderData(1, Qt::Horizontal, tr("Description #1"));
        grid()->gridModel()->setHeaderData(2, Qt::Horizontal, tr("Description #2"));
    }
}

void TCatForm::updateStatus()
{
    // m_sortedCaption is empty until a header is clicked, and the text then shows the name of the
    // current index.
    statusPanel(0)->setText(m_categories->sortOrderText(m_sortedCaption));
    statusPanel(1)->setText(m_categories->recordCountText());
}

void TCatForm::BtnSearchClick()
{
    guarded([this] { runFindDialog(m_source); });
}

void TCatForm::BtnReportClick()
{
    guarded([this] {
        // The report is requested only once the current record has been left; if leaveRecord
        // returns false, nothing is printed.
        if (m_categories->leaveRecord())
            RequestReport(ReportCode::CategoryList);
    });
}

// Looks for a stored category as soon as a new record's code is typed: "ab1 " is sought as "AB1",
// the form that validate stores. validate repeats the check on saving.
void TCatForm::CatCodeExit()
{
    if (!m_categories->entryMode() || m_code->value().trimmed().isEmpty())
        return;
    guarded([this] { m_categories->jumpToExistingKey({m_code->value().trimmed().toUpper()}); });
}

void TCatForm::GridHeaderClick(int column)
{
    // Qt passes the logical column, which matches the model's column list even if the user has
    // dragged columns into another order.
    const GridColumn& c = grid()->gridModel()->columns().at(column);
    const QString index = CategoryFile::indexForColumn(c.field);
    if (index.isEmpty())
        return;
    guarded([&] {
        // The index comes before the caption, so if setting it throws, the status line still names
        // the old order.
        m_source->setIndexName(index);
        m_sortedCaption = grid()->gridModel()->headerData(column, Qt::Horizontal).toString();
    });
    updateStatus();
}
