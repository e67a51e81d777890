// The description window.
#include "TDesForm.h"

#include "ItemRules.h"
#include "MainFormModules.h"
#include "ReportCodes.h"
#include "Schema.h"
#include "TMaskEdit.h"
#include "TdcxGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// Shows the description records in a grid with an edit panel above it, and passes key changes on
// to the DescriptionFile. The constructor builds the widgets and binds the editors to record
// fields; the grid, the search and the header clicks work through one TableCursorSource on the
// same table. The base class takes its reference while file still owns the object, and the pointer
// is moved into m_descriptions after that. Texts that depend on the language are set in
// retranslateUi, and refreshData renews the category list before the editors are loaded.
TDesForm::TDesForm(std::unique_ptr<DescriptionFile> file, QWidget* parent)
    : MasterFileWindow(*file, parent)
    , m_descriptions(std::move(file))
{
    setObjectName(QStringLiteral("TDesForm"));
    setDesignSize(660, 530);
    const Table& table = m_descriptions->DesFile();

    m_searchButton = addToolButton(QStringLiteral("\U0001F50D"));
    m_reportButton = addToolButton(QStringLiteral("\U0001F5B6"));
    m_closeButton = addToolButton(QStringLiteral("\u2715"));
    m_helpButton = addToolButton(QStringLiteral("?"));
    connect(m_searchButton, &QToolButton::clicked, this, &TDesForm::BtnSearchClick);
    connect(m_reportButton, &QToolButton::clicked, this, &TDesForm::BtnReportClick);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QToolButton::clicked, this, [] { ShowHelpContext(6100); });
    m_searchAction = windowMenu()->addAction(QString(), this, &TDesForm::BtnSearchClick);
    m_reportAction = windowMenu()->addAction(QString(), this, &TDesForm::BtnReportClick);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_panel = new QWidget(central);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    m_categories = new QGroupBox(m_panel);
    auto* keys = new QFormLayout(m_categories);
    m_category = new QComboBox(m_categories);
    m_subCategory = new TMaskEdit(m_categories);
    m_subCategory->setUpperCase(true);
    // The length limit comes from the table's dictionary, so it follows the field's declared size;
    // without a definition the edit keeps its own default.
    if (const FieldDef* def = table.dictionary().field(KvelDes::SubCategory))
        m_subCategory->setMaxValueLength(def->size);
    m_categoryLabel = new QLabel(m_categories);
    m_subCategoryLabel = new QLabel(m_categories);
    keys->addRow(m_categoryLabel, m_category);
    keys->addRow(m_subCategoryLabel, m_subCategory);
    panelLayout->addWidget(m_categories);

    auto* texts = new QFormLayout;
    m_description1 = new QLineEdit(m_panel);
    m_description2 = new QLineEdit(m_panel);
    m_descriptionLabel = new QLabel(m_panel);
    texts->addRow(m_descriptionLabel, m_description1);
    texts->addRow(QString(), m_description2);
    panelLayout->addLayout(texts);

    m_additionalGroup = new QGroupBox(m_panel);
    auto* rows = new QGridLayout(m_additionalGroup);
    for (int i = 0; i < AddDescriptionCount; ++i) {
        // Six rows in two halves of three columns each: number, caption, edit. For i = 7 half is 1
        // and row is 1, so the label "8." goes to column 3, its caption to 4 and its edit to 5.
        const int half = i / 6, row = i % 6;
        auto* number = new QLabel(QStringLiteral("%1.").arg(i + 1), m_additionalGroup);
        m_additionalCaptions[i] = new QLabel(m_additionalGroup);
        m_additional[i] = new QLineEdit(m_additionalGroup);
        rows->addWidget(number, row, half * 3);
        rows->addWidget(m_additionalCaptions[i], row, half * 3 + 1);
        rows->addWidget(m_additional[i], row, half * 3 + 2);
    }
    // Columns 2 and 5 hold the edits, so they alone take the spare width; these numbers must
    // follow the half * 3 + 2 above.
    rows->setColumnStretch(2, 1);
    rows->setColumnStretch(5, 1);
    panelLayout->addWidget(m_additionalGroup);
    auto* modified = new QFormLayout;
    m_modifiedLabel = new QLabel(m_panel);
    m_modifiedBy = new QLabel(m_panel);
    modified->addRow(m_modifiedLabel, m_modifiedBy);
    panelLayout->addLayout(modified);
    layout->addWidget(m_panel);

    auto* grid = new TdcxGrid(central);
    m_source = new TableCursorSource(&m_descriptions->DesFile(), this);
    grid->setSource(m_source, {{.field = KvelDes::Category, .caption = tr("Category"), .width = 90},
                                  {.field = KvelDes::SubCategory, .caption = tr("Sub-Category"), .width = 100},
                                  {.field = KvelDes::Description1, .caption = tr("Description #1"), .width = 200},
                                  {.field = KvelDes::Description2, .caption = tr("Description #2"), .width = 200}});
    layout->addWidget(grid, 1);
    setCentralWidget(central);
    setGrid(grid, QStringLiteral("TDesForm.DesGridView"));
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDesForm::GridHeaderClick);

    // The codes go into the box before it is bound, so that a value from the record can find its
    // entry.
    fillCategoryList();
    binder().bind(m_category, KvelDes::Category, true);
    binder().bind(m_subCategory, KvelDes::SubCategory);
    binder().bind(m_description1, KvelDes::Description1);
    binder().bind(m_description2, KvelDes::Description2);
    for (int n = 1; n <= AddDescriptionCount; ++n)
        binder().bind(m_additional[n - 1], KvelDes::AddDescription(n));
    auto showModified = [this] {
        m_modifiedBy->setText(EnteredModifiedByText(m_descriptions->editor().value(KvelDes::UserName),
            m_descriptions->editor().value(KvelDes::DateModified)));
    };
    connect(&m_descriptions->editor(), &RecordEditor::valuesChanged, this, showModified);
    // valuesChanged reports later changes, so the first text is set by a direct call.
    showModified();
    // activated fires for a choice by the user and not for an index set from code, so refilling
    // the list does not run CategoryChange.
    connect(m_category, &QComboBox::activated, this, &TDesForm::CategoryChange);
    connect(m_subCategory, &QLineEdit::editingFinished, this, &TDesForm::SubCategoryExit);
    setKeyEditors({m_categories});

    // The panel holds the editors, so disabling it locks them together, while the grid below, a
    // child of central, stays usable. Without the modify right the panel is still enabled in entry
    // mode.
    auto panelState = [this] { m_panel->setEnabled(m_descriptions->rights().modify || m_descriptions->entryMode()); };
    connect(m_descriptions.get(), &MasterFile::modeChanged, this, panelState);
    panelState();
    m_reportButton->setVisible(m_descriptions->rights().reports);
    m_reportAction->setVisible(m_descriptions->rights().reports);
    finishSetup();
}

TDesForm::~TDesForm() = default;

// Rebuilds the list and restores the former choice by its text. For a code that has gone findText
// answers -1, which leaves the box with nothing chosen.
void TDesForm::fillCategoryList()
{
    const QString current = m_category->currentText();
    // clear and addItems move the current index; the blocker keeps these passing changes from the
    // box's listeners.
    const QSignalBlocker quiet(m_category);
    m_category->clear();
    m_category->addItems(m_descriptions->categoryCodes());
    m_category->setCurrentIndex(m_category->findText(current));
}

void TDesForm::retranslateUi()
{
    setWindowTitle(tr("Description File"));
    windowMenu()->setTitle(tr("Description"));
    m_searchAction->setText(tr("Search Description File"));
    m_reportAction->setText(tr("Description List Report"));
    m_searchButton->setToolTip(tr("Search Description File"));
    m_reportButton->setToolTip(tr("Print/Display Description List"));
    m_closeButton->setToolTip(tr("Close Window"));
    m_helpButton->setToolTip(tr("Help"));
    m_categories->setTitle(tr("Categories"));
    m_categoryLabel->setText(tr("Category:"));
    m_subCategoryLabel->setText(tr("Sub-Category:"));
    m_descriptionLabel->setText(tr("Description:"));
    m_additionalGroup->setTitle(tr("Additional Descriptions"));
    m_modifiedLabel->setText(tr("Entered/Modified by:"));
    // value(i) gives an empty text past the end of the list, so a short caption list leaves the
    // remaining labels blank instead of failing.
    const QStringList captions = m_descriptions->additionalCaptions();
    for (int i = 0; i < AddDescriptionCount; ++i)
        m_additionalCaptions[i]->setText(captions.value(i));
    // The heads must stand in the order of the columns given to setSource. lupdate cannot collect
    // texts that reach tr through an array; the constructor's tr calls with the same literals
    // provide them.
    if (grid()) {
        const char* heads[] = {"Category", "Sub-Category", "Description #1", "Description #2"};
        for (int c = 0; c < 4; ++c)
            grid()->gridModel()->setHeaderData(c, Qt::Horizontal, tr(heads[c]));
    }
}

void TDesForm::updateStatus()
{
    statusPanel(0)->setText(m_descriptions->sortOrderText(m_sortedCaption));
    statusPanel(1)->setText(m_descriptions->recordCountText());
}

void TDesForm::refreshData()
{
    // The category list is refilled ahead of the load, so that the record's category is set
    // against the current codes.
    MasterFileWindow::refreshData();
    fillCategoryList();
    binder().load();
}

void TDesForm::BtnSearchClick()
{
    guarded([this] { runFindDialog(m_source); });
}

void TDesForm::BtnReportClick()
{
    guarded([this] {
        // When leaveRecord answers false, no report is requested.
        if (m_descriptions->leaveRecord())
            RequestReport(ReportCode::DescriptionList);
    });
}

void TDesForm::CategoryChange()
{
    guarded([this] { m_descriptions->CategoryChange(m_category->currentText()); });
}

void TDesForm::SubCategoryExit()
{
    guarded([this] { m_descriptions->SubCategoryExit(); });
}

// Sorts by the clicked column if DescriptionFile has an index for its field. The header passes the
// logical column, so the lookup in columns() does not depend on the order in which the columns are
// displayed.
void TDesForm::GridHeaderClick(int column)
{
    const GridColumn& c = grid()->gridModel()->columns().at(column);
    const QString index = DescriptionFile::indexForColumn(c.field);
    // A column without an index leaves the present order and its caption as they are.
    if (index.isEmpty())
        return;
    guarded([&] {
        // The caption is taken after the index is set, so an exception from setIndexName leaves
        // the previous caption for the status panel.
        m_source->setIndexName(index);
        m_sortedCaption = grid()->gridModel()->headerData(column, Qt::Horizontal).toString();
    });
    updateStatus();
}
