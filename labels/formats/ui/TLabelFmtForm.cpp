// The label format editor window.
#include "TLabelFmtForm.h"

#include "Dialogs.h"
#include "EnterAsTab.h"
#include "Exceptions.h"
#include "FormUtils.h"
#include "IniFile.h"
#include "LabelFormatTables.h"
#include "MainFormModules.h"
#include "PageTabs.h"
#include "ProgramSettings.h"
#include "RecordBinder.h"
#include "Schema.h"
#include "TDBFindDlg.h"
#include "TDBNavigator.h"
#include "Table.h"
#include "Translation.h"
#include "TableCursorSource.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"
#include "dUtils06.h"
#include "KvelText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace LabelFormat;

// Edits label format records in one window: a grid of formats above name and description boxes and
// four pages of controls. m_editor holds the table and its record, m_binder ties controls to
// fields by name, and the record's signals bring its values back into the controls through
// loadControls(). m_writing holds those reloads off while a stock's values are written. The
// constructor builds the window without a kind of label; SetupLabelFormats() must follow to fill
// the field lists and the grid. Captions stay untranslated beside their widgets, so that
// retranslate() can set them again in another language.
constexpr const char* AlignmentNames[] = {
    QT_TRANSLATE_NOOP("Kvel", "Left"),
    QT_TRANSLATE_NOOP("Kvel", "Center"),
    QT_TRANSLATE_NOOP("Kvel", "Right"),
};

// The symbologies by number, as the barcode component names them.
constexpr const char* SymbologyNames[] = {
    "Code_2_5_interleaved", "Code_2_5_industrial", "Code_2_5_matrix", "Code39",        "Code39Extended",
    "Code128A",             "Code128B",            "Code128C",        "Code93",        "Code93Extended",
    "CodeMSI",              "CodePostNet",         "CodeCodabar",     "CodeEAN8",      "CodeEAN13",
    "CodeUPC_A",            "CodeUPC_E0",          "CodeUPC_E1",      "CodeUPC_Supp2", "CodeUPC_Supp5",
    "CodeEAN128A",          "CodeEAN128B",         "CodeEAN128C",
};

// These stand in the order buildEditPanel() adds the pages, since retranslate() matches them to
// the tabs by index. A page added there without a caption here would make it read past the end of
// the array.
constexpr const char* PageCaptions[] = {
    QT_TRANSLATE_NOOP("Kvel", "Label Dimension"),
    QT_TRANSLATE_NOOP("Kvel", "Label Details"),
    QT_TRANSLATE_NOOP("Kvel", "Field Details"),
    QT_TRANSLATE_NOOP("Kvel", "Barcode/Image Details"),
};

// The grid's layout is read under this name in the constructor and written under it on closing.
// With another name here, layouts already stored would no longer be found.
const QString GridName = QStringLiteral("LabelFmtForm.Grid");

// A length in millimetres, shown as "0.0 mm": at least one decimal, and as many as the value has up to
// the thousandth a format made from the catalogue can carry.
class MillimetreBox : public QDoubleSpinBox {
public:
    explicit MillimetreBox(QWidget* parent)
        : QDoubleSpinBox(parent)
    {
        // QDoubleSpinBox rounds its value to this many decimals, so with two of them a stored
        // 66.678 would already show, and read back, as 66.68.
        setDecimals(3);
        setRange(-9999.999, 9999.999);
        setSuffix(QStringLiteral(" mm"));
        setAlignment(Qt::AlignRight);
    }

protected:
    // Writes three decimals, then drops zeros from the end until one digit is left after the
    // point: 66.675 stays whole, 12.500 becomes 12.5 and 40.000 stops at 40.0. The decimal point
    // is the locale's, so the stop also works where it is a comma. QDoubleSpinBox adds the suffix
    // itself, so it must not be added here.
    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', 3);
        const QString point = locale().decimalPoint();
        while (text.endsWith(QLatin1Char('0')) && !text.endsWith(point + QLatin1Char('0')))
            text.chop(1);
        return text;
    }
};

// The lower end is fixed at 0, so a negative count or font size cannot be entered; the caller
// gives only the upper end.
QSpinBox* countBox(QWidget* parent, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// Being editable, the box can hold a font that is not installed on this machine, and NoInsert
// keeps such a name from being added to the list when Enter is pressed.
QComboBox* fontBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(QFontDatabase::families());
    // The line edit exists only once the box is editable; before setEditable(true), lineEdit()
    // returns null.
    box->lineEdit()->setMaxLength(40);
    return box;
}

} // namespace

// context.db is dereferenced straight away and must not be null. The settings pointer may be null
// and the file names empty: the code that uses them tests for that and goes without colours,
// stored layout or placement.
TLabelFmtForm::TLabelFmtForm(const LabelFmtFormContext& context, QWidget* parent)
    : QWidget(parent)
    , m_ctx(context)
    , m_editor(*context.db)
{
    setObjectName(QStringLiteral("LabelFmtForm"));
    // The language is chosen before any widget is built, because the grid captions and line labels
    // call tr() while they are being made.
    if (m_ctx.selectLanguage && m_ctx.settings)
        m_ctx.selectLanguage(m_ctx.settings->language);

    // The source and the binder come before the build functions: buildToolBar() hands m_source to
    // the search box, and the page builders bind their controls through m_binder as they create
    // them.
    m_source = new TableCursorSource(m_editor.formats(), this);
    m_binder = new RecordBinder(m_editor.file().editor(), this);
    m_askPictureFile = [this](const QString& current) -> std::optional<QString> {
        const QString name = QFileDialog::getOpenFileName(
            this, tr("Open"), current, tr("Pictures (*.jpg *.jpeg *.bmp *.png *.gif);;All Files (*)"));
        // The file dialog returns an empty name on Cancel. It becomes nullopt here, so that
        // BtnImageFileClick() can fall back on the current name instead of storing an empty one.
        if (name.isEmpty())
            return std::nullopt;
        return name;
    };
    m_runLabelSet = [this](LabelRowsChoice& rows, LabelIncludeChoice& include, LabelStock& stock) {
        LabelSetFormSettings colours;
        if (m_ctx.settings)
            colours = {.windowsColours = m_ctx.settings->windowsColours,
                       .formBackground = m_ctx.settings->formBackground,
                       .formText = m_ctx.settings->formText};
        TLabelSetForm setup(colours, this);
        return setup.Execute(rows, include, stock);
    };

    buildToolBar();
    m_grid = new TdcxGrid(this);
    // retranslate() sets these headers again by column number, 0 for the name and 1 for the
    // description, so a change of order here must be made there too.
    m_grid->setSource(m_source, {{.field = QString::fromLatin1(Name), .caption = tr("Name"), .width = 110},
                                 {.field = QString::fromLatin1(Description), .caption = tr("Description"), .width = 330}});
    buildEditPanel();
    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    m_sortPanel = new QLabel(m_status);
    m_countPanel = new QLabel(m_status);
    m_status->addWidget(m_sortPanel, 1);
    m_status->addWidget(m_countPanel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);
    auto* panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 0, 6, 0);
    auto* keys = new QGridLayout;
    keys->addWidget(m_nameLabel, 0, 0);
    keys->addWidget(m_name, 0, 1);
    keys->addWidget(m_descriptionLabel, 0, 2);
    keys->addWidget(m_description, 0, 3);
    keys->setColumnStretch(3, 1);
    panelLayout->addLayout(keys);
    panelLayout->addWidget(m_pages);
    layout->addWidget(panel);
    layout->addWidget(m_status);

    resize(int(ScaleToScreen(620)), int(ScaleToScreen(550)));
    setWindowTitle(tr("Label Formats"));

    if (m_ctx.settings && !m_ctx.gridSettingsFile.isEmpty())
        m_grid->restoreLayout(IniFile(m_ctx.gridSettingsFile), GridName);
    m_pages->setCurrentIndex(0);
    // The tabs and the widgets listed in m_captions have been built without text and get their
    // first captions here. The editor is not set up yet, so the field lists, the counts and the
    // values wait for SetupLabelFormats().
    retranslate();

    // Shared by the four signals that report a changed record, state or value. Writing a stock's
    // values can raise many of them in a row; without the test of m_writing the controls would be
    // reloaded from a format that is only half filled.
    const auto reload = [this] {
        if (!m_writing)
            loadControls();
    };
    LabelFormatFile& file = m_editor.file();
    RecordEditor& record = file.editor();
    connect(m_editor.formats(), &Table::recordChanged, this, reload);
    connect(m_editor.formats(), &Table::stateChanged, this, reload);
    connect(&record, &RecordEditor::valuesChanged, this, reload);
    connect(&record, &RecordEditor::valueChanged, this, reload);
    // The search box is off while a format is being edited and comes back when the edit ends, so
    // that no search can begin in the middle of one.
    connect(&record, &RecordEditor::stateChanged, this, [this] { m_search->setEnabled(!m_editor.file().isEditing()); });
    connect(&file, &MasterFile::saved, this, [this] { ShowFormatCounts(); });
    connect(&file, &MasterFile::deleted, this, [this] { ShowFormatCounts(); });
    // bound() may give no control for the field, hence the test. While m_writing is set the focus
    // is left alone too, as BtnPrepareClick() places it itself once the stock's values are in.
    connect(&file, &MasterFile::focusRequested, this, [this](const QString& field) {
        // Not while the user's typing begins a new format: the focus stays where the typing is.
        if (QWidget* control = bound(field); control && !m_writing && !m_binder->takingUserChange())
            control->setFocus();
    });
    file.setRefreshNotifier(BroadcastRefresh);

    SetupPageTabs(m_pages);
    InstallEnterAsTab(this, {m_grid});
}

// As a member, m_editor is destroyed after this body has run, when other members may already be
// gone. A signal or refresh call coming from it then would run lambdas that still use them, so all
// links are cut while the window is whole.
TLabelFmtForm::~TLabelFmtForm()
{
    // The editor's signals name this window; they go before it does.
    disconnect(m_editor.formats(), nullptr, this, nullptr);
    disconnect(&m_editor.file(), nullptr, this, nullptr);
    disconnect(&m_editor.file().editor(), nullptr, this, nullptr);
    m_editor.file().setRefreshNotifier({});
}

void TLabelFmtForm::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(int(ScaleToScreen(20)), int(ScaleToScreen(20))));

    m_navigator = new TDBNavigator(m_toolBar);
    m_navigator->setObjectName(QStringLiteral("DBNavigator"));
    m_navigator->setTarget(&m_editor.file());

    m_searchPanel = new QWidget(m_toolBar);
    auto* searchLayout = new QHBoxLayout(m_searchPanel);
    searchLayout->setContentsMargins(4, 0, 4, 0);
    m_search = new TdSearchEdit(m_searchPanel);
    m_search->setDataSource(m_source);
    searchLayout->addWidget(m_search);
    searchLayout->addStretch();

    // Makes an icon-only button that calls a member function of this window. The click comes long
    // after this lambda has returned, so the inner one captures the handler by value.
    const auto button = [this](QStyle::StandardPixmap icon, void (TLabelFmtForm::*handler)()) {
        auto* b = new QToolButton(m_toolBar);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    m_find = button(QStyle::SP_FileDialogContentsView, &TLabelFmtForm::BtnFindClick);
    m_prepare = button(QStyle::SP_FileDialogNewFolder, &TLabelFmtForm::BtnPrepareClick);
    m_close = button(QStyle::SP_DialogCloseButton, &TLabelFmtForm::BtnCloseClick);
    m_help = button(QStyle::SP_MessageBoxQuestion, &TLabelFmtForm::BtnHelpClick);
    m_find->setObjectName(QStringLiteral("BtnFind"));
    m_prepare->setObjectName(QStringLiteral("BtnPrepare"));
    m_close->setObjectName(QStringLiteral("BtnClose"));
    m_help->setObjectName(QStringLiteral("BtnHelp"));

    m_toolBar->addWidget(m_navigator);
    m_toolBar->addWidget(m_searchPanel);
    m_toolBar->addWidget(m_find);
    m_toolBar->addWidget(m_prepare);
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_close);
    m_toolBar->addWidget(m_help);
}

void TLabelFmtForm::buildEditPanel()
{
    m_nameLabel = new QLabel(this);
    m_name = new QLineEdit(this);
    // The limits of 10 here and 40 for the description are the record's own field sizes, so text
    // typed by the user fits as it stands, while a text made from a stock may have to be cut.
    m_name->setMaxLength(10);
    m_name->setMaximumWidth(int(ScaleToScreen(110)));
    m_nameLabel->setBuddy(m_name);
    m_descriptionLabel = new QLabel(this);
    m_description = new QLineEdit(this);
    m_description->setMaxLength(40);
    m_descriptionLabel->setBuddy(m_description);
    m_binder->bind(m_name, QString::fromLatin1(Name));
    m_binder->bind(m_description, QString::fromLatin1(Description));

    m_pages = new QTabWidget(this);
    m_pages->addTab(buildDimensionPage(), QString());
    m_pages->addTab(buildDetailsPage(), QString());
    m_pages->addTab(buildFieldPage(), QString());
    m_pages->addTab(buildBarcodePage(), QString());
}

QWidget* TLabelFmtForm::buildDimensionPage()
{
    struct Row {
        const char* caption;
        const char* field;
    };
    static constexpr Row Lengths[] = {
        {QT_TRANSLATE_NOOP("Kvel", "Paper Width"), PaperWidth},
        {QT_TRANSLATE_NOOP("Kvel", "Paper Height"), PaperHeight},
        {QT_TRANSLATE_NOOP("Kvel", "Left Margin"), MarginLeft},
        {QT_TRANSLATE_NOOP("Kvel", "Top Margin"), MarginTop},
        {QT_TRANSLATE_NOOP("Kvel", "Label Width"), Width},
        {QT_TRANSLATE_NOOP("Kvel", "Label Height"), Height},
        {QT_TRANSLATE_NOOP("Kvel", "Horizontal Pitch"), HorizontalPitch},
        {QT_TRANSLATE_NOOP("Kvel", "Vertical Pitch"), VerticalPitch},
    };
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int i = 0;
    // Fills two blocks of four rows: i % 4 is the row and i / 4 the block, each block taking a
    // label column and a box column. Label Height, with i = 5, lands in row 1, columns 2 and 3.
    for (const Row& row : Lengths) {
        auto* label = new QLabel(page);
        // Only the pointer to the untranslated text is kept, so it must outlive the window, as
        // string literals do.
        m_captions.append({label, row.caption});
        auto* box = new MillimetreBox(page);
        m_binder->bind(box, QString::fromLatin1(row.field));
        grid->addWidget(label, i % 4, (i / 4) * 2);
        grid->addWidget(box, i % 4, (i / 4) * 2 + 1);
        ++i;
    }
    auto* columnsLabel = new QLabel(page);
    m_captions.append({columnsLabel, QT_TRANSLATE_NOOP("Kvel", "Columns")});
    auto* columns = countBox(page, 99);
    m_binder->bind(columns, QString::fromLatin1(NoofColumns));
    auto* rowsLabel = new QLabel(page);
    m_captions.append({rowsLabel, QT_TRANSLATE_NOOP("Kvel", "Rows")});
    auto* rows = countBox(page, 999);
    m_binder->bind(rows, QString::fromLatin1(NoofRows));
    grid->addWidget(columnsLabel, 4, 0);
    grid->addWidget(columns, 4, 1);
    grid->addWidget(rowsLabel, 4, 2);
    grid->addWidget(rows, 4, 3);
    // The empty row 5 and column 4 take up the spare room, so the boxes stay together at the top
    // left when the window grows.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(4, 1);
    return page;
}

QWidget* TLabelFmtForm::buildDetailsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* formatHeader = new QLabel(page);
    m_captions.append({formatHeader, QT_TRANSLATE_NOOP("Kvel", "Format")});
    grid->addWidget(formatHeader, 0, 2);
    // Lines are numbered from 1, as in the field names, which also leaves grid row 0 to the
    // header; the arrays count from 0, hence n - 1.
    for (int n = 1; n <= LineCount; ++n) {
        auto* label = new QLabel(tr("Field #%1").arg(n), page);
        // The number is kept as a property because this caption has to be put together again with
        // it in each language, which the fixed texts of m_captions cannot do.
        label->setProperty("lineNo", n);
        m_lineField[n - 1] = new QComboBox(page);
        m_lineField[n - 1]->setEditable(true);
        m_lineField[n - 1]->setInsertPolicy(QComboBox::NoInsert);
        m_lineField[n - 1]->lineEdit()->setMaxLength(40);
        // Bound by item data, because the list shows a translated caption while the record holds
        // the field name. The list itself is still empty here; fillFieldChoices() fills it once
        // the kind of label is known.
        m_binder->bindChoice(m_lineField[n - 1], LabelFormat::Field(n), RecordBinder::Choice::ByData);
        auto* format = new QLineEdit(page);
        format->setMaxLength(40);
        m_binder->bind(format, FieldFormat(n));
        label->setBuddy(m_lineField[n - 1]);
        grid->addWidget(label, n, 0);
        grid->addWidget(m_lineField[n - 1], n, 1);
        grid->addWidget(format, n, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(LineCount + 1, 1);
    return page;
}

QWidget* TLabelFmtForm::buildFieldPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(4);
    static constexpr const char* Headers[] = {
        QT_TRANSLATE_NOOP("Kvel", "Print"), "X", "Y", QT_TRANSLATE_NOOP("Kvel", "Width"),
        QT_TRANSLATE_NOOP("Kvel", "Alignment"), "B", "I", "U", "S", QT_TRANSLATE_NOOP("Kvel", "Size"),
        QT_TRANSLATE_NOOP("Kvel", "Font Name"),
    };
    // Column 0 belongs to the line numbers, so header c goes to column c + 1. The letters (X, Y,
    // B, I, U and S, at c = 1, 2 and 5 to 8) are the same in every language and are set once; the
    // rest go through m_captions.
    for (int c = 0; c < int(std::size(Headers)); ++c) {
        auto* header = new QLabel(page);
        if (c == 1 || c == 2 || (c >= 5 && c <= 8))
            header->setText(QString::fromLatin1(Headers[c]));
        else
            m_captions.append({header, Headers[c]});
        grid->addWidget(header, 0, c + 1, Qt::AlignCenter);
    }
    for (int n = 1; n <= LineCount; ++n) {
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(n), page), n, 0);
        auto* print = new QCheckBox(page);
        m_binder->bind(print, PrintField(n));
        auto* x = new MillimetreBox(page);
        m_binder->bind(x, FieldX(n));
        auto* y = new MillimetreBox(page);
        m_binder->bind(y, FieldY(n));
        auto* w = new MillimetreBox(page);
        m_binder->bind(w, FieldW(n));
        auto* align = new QComboBox(page);
        // The three blank items must exist before retranslate() can give them text. The box is
        // bound by index, so the order of AlignmentNames decides what a stored number means: 0 is
        // left, 1 center and 2 right.
        for (int a = 0; a < 3; ++a)
            align->addItem(QString());
        align->setProperty("alignmentBox", true);
        m_binder->bindChoice(align, FieldAlign(n), RecordBinder::Choice::ByIndex);
        QCheckBox* styles[4];
        // In the order of the headers B, I, U and S: entry s goes to grid column 6 + s, so
        // strike-out, with s = 3, stands in column 9 under the S.
        const NumberedField styleFields[] = {FieldBold, FieldItalic, FieldUnderline, FieldStrike};
        for (int s = 0; s < 4; ++s) {
            styles[s] = new QCheckBox(page);
            m_binder->bind(styles[s], styleFields[s](n));
        }
        auto* size = countBox(page, 999);
        m_binder->bind(size, FieldSize(n));
        QComboBox* font = fontBox(page);
        m_binder->bindChoice(font, FieldFont(n), RecordBinder::Choice::ByData);
        grid->addWidget(print, n, 1, Qt::AlignCenter);
        grid->addWidget(x, n, 2);
        grid->addWidget(y, n, 3);
        grid->addWidget(w, n, 4);
        grid->addWidget(align, n, 5);
        for (int s = 0; s < 4; ++s)
            grid->addWidget(styles[s], n, 6 + s, Qt::AlignCenter);
        grid->addWidget(size, n, 10);
        grid->addWidget(font, n, 11);
    }
    grid->setColumnStretch(11, 1);
    grid->setRowStretch(LineCount + 1, 1);
    return page;
}

QWidget* TLabelFmtForm::buildBarcodePage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    const auto caption = [this](QWidget* parent, const char* text) {
        auto* label = new QLabel(parent);
        m_captions.append({label, text});
        return label;
    };
    // Lays four boxes out two by two from the given row: i / 2 is the row offset and i % 2 the
    // pair of columns, so Width, with i = 2, starts the second row. The boxes come back in the
    // order X, Y, width, height, and the callers' field arrays must keep that order.
    const auto placeBox = [&](QGridLayout* grid, int row, QWidget* parent) {
        static constexpr const char* Captions[] = {"X", "Y", QT_TRANSLATE_NOOP("Kvel", "Width"),
                                                   QT_TRANSLATE_NOOP("Kvel", "Height")};
        QList<MillimetreBox*> boxes;
        for (int i = 0; i < 4; ++i) {
            QLabel* label = i < 2 ? new QLabel(QString::fromLatin1(Captions[i]), parent) : caption(parent, Captions[i]);
            auto* box = new MillimetreBox(parent);
            grid->addWidget(label, row + i / 2, (i % 2) * 2);
            grid->addWidget(box, row + i / 2, (i % 2) * 2 + 1);
            boxes << box;
        }
        return boxes;
    };

    auto* barcode = new QGroupBox(page);
    m_captions.append({barcode, QT_TRANSLATE_NOOP("Kvel", "Barcode")});
    auto* bg = new QGridLayout(barcode);
    auto* printBarcode = new QCheckBox(barcode);
    m_captions.append({printBarcode, QT_TRANSLATE_NOOP("Kvel", "Barcode Print")});
    m_binder->bind(printBarcode, QString::fromLatin1(PrintBarcode));
    bg->addWidget(printBarcode, 0, 0, 1, 4);
    const QList<MillimetreBox*> barcodeBox = placeBox(bg, 1, barcode);
    const char* barcodeBoxFields[] = {BarcodeX, BarcodeY, BarcodeW, BarcodeH};
    for (int i = 0; i < 4; ++i)
        m_binder->bind(barcodeBox[i], QString::fromLatin1(barcodeBoxFields[i]));
    m_symbology = new QComboBox(barcode);
    // The box is bound by index, so the position in SymbologyNames is the barcode type in the
    // record: 0 is 2 of 5 interleaved, 1 the industrial one. A name inserted in the middle would
    // change the meaning of formats already saved.
    for (const char* name : SymbologyNames)
        m_symbology->addItem(QString::fromLatin1(name));
    m_binder->bindChoice(m_symbology, QString::fromLatin1(BarcodeType), RecordBinder::Choice::ByIndex);
    bg->addWidget(m_symbology, 3, 0, 1, 4);
    auto* angle = new QDoubleSpinBox(barcode);
    angle->setDecimals(0);
    angle->setRange(-360, 360);
    m_binder->bind(angle, QString::fromLatin1(BarcodeAngle));
    bg->addWidget(caption(barcode, QT_TRANSLATE_NOOP("Kvel", "Angle:")), 4, 0);
    bg->addWidget(angle, 4, 1);
    auto* checksum = new QCheckBox(barcode);
    m_captions.append({checksum, QT_TRANSLATE_NOOP("Kvel", "Checksum")});
    m_binder->bind(checksum, QString::fromLatin1(BarcodeChecksum));
    bg->addWidget(checksum, 4, 2, 1, 2);
    QComboBox* textFont = fontBox(barcode);
    m_binder->bindChoice(textFont, QString::fromLatin1(BarcodeTextFont), RecordBinder::Choice::ByData);
    auto* textSize = countBox(barcode, 999);
    m_binder->bind(textSize, QString::fromLatin1(BarcodeTextSize));
    bg->addWidget(caption(barcode, QT_TRANSLATE_NOOP("Kvel", "Font Name")), 5, 0);
    bg->addWidget(textFont, 5, 1, 1, 2);
    bg->addWidget(textSize, 5, 3);
    auto* showText = new QCheckBox(barcode);
    m_captions.append({showText, QT_TRANSLATE_NOOP("Kvel", "ShowText")});
    m_binder->bind(showText, QString::fromLatin1(BarcodeText));
    bg->addWidget(showText, 6, 0, 1, 2);
    m_barcodeField = new QComboBox(barcode);
    m_barcodeField->setEditable(true);
    m_barcodeField->setInsertPolicy(QComboBox::NoInsert);
    m_barcodeField->lineEdit()->setMaxLength(40);
    m_binder->bindChoice(m_barcodeField, QString::fromLatin1(LabelFormat::Barcode), RecordBinder::Choice::ByData);
    bg->addWidget(caption(barcode, QT_TRANSLATE_NOOP("Kvel", "Barcode")), 7, 0);
    bg->addWidget(m_barcodeField, 7, 1, 1, 3);
    bg->setRowStretch(8, 1);

    auto* image = new QGroupBox(page);
    m_captions.append({image, QT_TRANSLATE_NOOP("Kvel", "Image")});
    auto* ig = new QGridLayout(image);
    auto* printImage = new QCheckBox(image);
    m_captions.append({printImage, QT_TRANSLATE_NOOP("Kvel", "Image Print")});
    m_binder->bind(printImage, QString::fromLatin1(PrintImage));
    ig->addWidget(printImage, 0, 0, 1, 4);
    const QList<MillimetreBox*> imageBox = placeBox(ig, 1, image);
    const char* imageBoxFields[] = {ImageX, ImageY, ImageW, ImageH};
    for (int i = 0; i < 4; ++i)
        m_binder->bind(imageBox[i], QString::fromLatin1(imageBoxFields[i]));
    // This label is also kept as a member, since SetupLabelFormats() hides it together with its
    // box for kinds of label without a picture field.
    m_imageFieldLabel = caption(image, QT_TRANSLATE_NOOP("Kvel", "Image Field"));
    m_imageField = new QComboBox(image);
    m_imageField->setEditable(true);
    m_imageField->setInsertPolicy(QComboBox::NoInsert);
    m_imageField->lineEdit()->setMaxLength(40);
    m_binder->bindChoice(m_imageField, QString::fromLatin1(ImageF), RecordBinder::Choice::ByData);
    ig->addWidget(m_imageFieldLabel, 3, 0);
    ig->addWidget(m_imageField, 3, 1, 1, 3);
    m_imageFile = new QLineEdit(image);
    m_imageFile->setMaxLength(80);
    m_binder->bind(m_imageFile, QString::fromLatin1(LabelFormat::Image));
    m_imageBrowse = new QToolButton(image);
    m_imageBrowse->setText(QStringLiteral("..."));
    connect(m_imageBrowse, &QToolButton::clicked, this, [this] { BtnImageFileClick(); });
    ig->addWidget(caption(image, QT_TRANSLATE_NOOP("Kvel", "Image File")), 4, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_imageFile, 1);
    fileRow->addWidget(m_imageBrowse);
    ig->addLayout(fileRow, 4, 1, 1, 3);
    auto* imageAlign = new QComboBox(image);
    for (int a = 0; a < 3; ++a)
        imageAlign->addItem(QString());
    imageAlign->setProperty("alignmentBox", true);
    m_binder->bindChoice(imageAlign, QString::fromLatin1(ImageAlign), RecordBinder::Choice::ByIndex);
    ig->addWidget(caption(image, QT_TRANSLATE_NOOP("Kvel", "Alignment")), 5, 0);
    ig->addWidget(imageAlign, 5, 1, 1, 3);
    ig->setRowStretch(6, 1);

    layout->addWidget(barcode, 1);
    layout->addWidget(image, 1);
    return page;
}

// Runs once from the constructor and again on each WM_RETRANSLATE, so it has to work both before
// and after the editor is set up.
void TLabelFmtForm::retranslate()
{
    if (m_editor.isSetUp())
        setWindowTitle(m_editor.caption());
    else
        setWindowTitle(tr("Label Formats"));
    m_navigator->retranslate();
    m_navigator->setDeleteQuestion(tr("Delete record?"));
    m_find->setToolTip(tr("Search Format File"));
    m_prepare->setToolTip(tr("Prepare Predefined Labels"));
    m_close->setToolTip(tr("Close Window"));
    m_help->setToolTip(tr("Help"));
    m_find->setText(m_find->toolTip());
    m_prepare->setText(m_prepare->toolTip());
    m_close->setText(m_close->toolTip());
    m_help->setText(m_help->toolTip());
    m_nameLabel->setText(tr("Name"));
    m_descriptionLabel->setText(tr("Description"));
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->setTabText(i, Kvel::tr(PageCaptions[i]));
    // The casts sort the widgets by the call that sets their text. A null object fails all three
    // and is passed over.
    for (const auto& [object, text] : m_captions) {
        QObject* widget = object.data();
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(Kvel::tr(text));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(Kvel::tr(text));
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            box->setTitle(Kvel::tr(text));
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->property("lineNo").isValid())
            label->setText(tr("Field #%1").arg(label->property("lineNo").toInt()));
    }
    // The texts are replaced in place rather than by clearing the box, so the selected index, and
    // with it the alignment shown, survives the change of language.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        if (!box->property("alignmentBox").toBool())
            continue;
        for (int a = 0; a < 3; ++a)
            box->setItemText(a, Kvel::tr(AlignmentNames[a]));
    }
    if (auto* model = m_grid->gridModel()) {
        model->setHeaderData(0, Qt::Horizontal, tr("Name"));
        model->setHeaderData(1, Qt::Horizontal, tr("Description"));
    }
    // The field captions depend on the language as well, so the lists are built again. That
    // empties the boxes, which is why loadControls() has to come after it.
    if (m_editor.isSetUp()) {
        ShowFormatCounts();
        fillFieldChoices();
        loadControls();
    }
}

void TLabelFmtForm::SetupItemLabelFormats()
{
    SetupLabelFormats(LabelFormatKind::Items);
}

void TLabelFmtForm::SetupClientLabelFormats()
{
    SetupLabelFormats(LabelFormatKind::Clients);
}

void TLabelFmtForm::SetupSupplierLabelFormats()
{
    SetupLabelFormats(LabelFormatKind::Suppliers);
}

void TLabelFmtForm::SetupRepairLabelFormats()
{
    SetupLabelFormats(LabelFormatKind::Repairs);
}

void TLabelFmtForm::SetupLabelFormats(LabelFormatKind kind)
{
    const QString sourceTable = QString::fromLatin1(InfoFor(kind).sourceTable);
    // The dictionary stored in the database comes first and the general one only when there is
    // none. If neither knows the table, an empty dictionary is passed and the set-up still goes
    // through.
    std::optional<TableDictionary> source = m_ctx.db->storedDictionary(sourceTable);
    if (!source)
        source = GetTableDictionary(sourceTable);
    m_editor.setup(kind, source ? *source : TableDictionary {});
    setWindowTitle(m_editor.caption());
    // The lists must be filled before loadControls() runs below, so that a stored field name can
    // be found among the items and shown by its caption.
    fillFieldChoices();
    const bool items = m_editor.hasImageField();
    m_imageFieldLabel->setVisible(items);
    m_imageField->setVisible(items);
    // The grid was given its source in the constructor, before a kind of label was chosen, so its
    // rows have to be read again now.
    m_grid->gridModel()->reload();
    loadControls();
    ShowFormatCounts();
}

void TLabelFmtForm::fillFieldChoices()
{
    QList<QComboBox*> boxes(std::begin(m_lineField), std::end(m_lineField));
    boxes << m_barcodeField << m_imageField;
    for (QComboBox* box : boxes) {
        // The lists are filled again without writing into the format; loadControls shows its values.
        const QSignalBlocker quiet(box);
        box->clear();
        // The blank first entry lets a line, the barcode or the picture name no field. For a kind
        // without a picture field it is all the picture box gets.
        box->addItem(QString());
        // The list shows each field's caption in the language of the screens; the format keeps the name.
        if (box != m_imageField || m_editor.hasImageField())
            for (const QString& name : m_editor.fieldChoices())
                box->addItem(FieldCaption(name), name);
    }
}

void TLabelFmtForm::ShowFormatCounts()
{
    m_sortPanel->setText(m_editor.sortOrderText());
    m_countPanel->setText(m_editor.formatCountText());
}

void TLabelFmtForm::BtnFindClick()
{
    // The dialog is made on the first click and kept for later ones. It does not block the window,
    // so it may still be open behind it; raise() and activateWindow() then bring it forward.
    if (!m_findDialog) {
        m_findDialog = new TDBFindDlg(this);
        m_findDialog->setTableName(m_source);
        m_findDialog->setAutoEdit(false);
    }
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void TLabelFmtForm::BtnPrepareClick()
{
    LabelRowsChoice rows = LabelRowsChoice::TwoRows;
    LabelIncludeChoice include = LabelIncludeChoice::Nothing;
    LabelStock stock;
    // Leaving the set-up window other than by OK ends here, before the formats are touched.
    if (m_runLabelSet(rows, include, stock) != TLabelSetForm::ModalOk)
        return;
    try {
        // Holds off the reloads started by signals, so that the single loadControls() below shows
        // the finished format. The flag is lowered in both handlers too: left set, it would stop
        // the controls from following the record from then on.
        m_writing = true;
        m_editor.preparePredefined(stock, rows, include);
        m_writing = false;
        loadControls();
        m_name->setFocus();
    } catch (const EAbort&) {
        m_writing = false; // the save that stopped it has said why
        loadControls();
    } catch (const Exception& e) {
        m_writing = false;
        loadControls();
        showError(e.message());
    }
}

void TLabelFmtForm::BtnCloseClick()
{
    close();
}

void TLabelFmtForm::BtnHelpClick()
{
    ShowHelpContext(HelpContext);
}

void TLabelFmtForm::BtnImageFileClick()
{
    const QString current = m_editor.file().editor().value(QString::fromLatin1(LabelFormat::Image)).toString();
    // A cancelled dialog gives no name, and value_or() below then writes the current one back, so
    // the picture stays as it was.
    const std::optional<QString> chosen = m_askPictureFile(current);
    if (!m_editor.isSetUp())
        return;
    try {
        m_editor.file().editor().setValue(QString::fromLatin1(LabelFormat::Image), chosen.value_or(current));
    } catch (const EAbort&) {
        // The write did not go through, so the controls are loaded again to show what the record
        // really holds.
        loadControls();
    } catch (const Exception& e) {
        loadControls();
        showError(e.message());
    }
}

QWidget* TLabelFmtForm::bound(const QString& field) const
{
    return m_binder->editorFor(field);
}

void TLabelFmtForm::loadControls()
{
    m_binder->load();
}

void TLabelFmtForm::showError(const QString& message)
{
    ShowDialog(tr("Error"), QStringLiteral("H"), message, QString());
}

void TLabelFmtForm::applyColours()
{
    if (m_ctx.settings)
        SetupScreenColors(this, m_ctx.settings->formBackground, m_ctx.settings->formText);
}

// Runs when the window is first shown and whenever it becomes active, so that colours and search
// delay changed in the settings meanwhile are picked up without reopening it. With Windows colours
// chosen, no colours are applied.
void TLabelFmtForm::activated()
{
    if (!m_ctx.settings)
        return;
    if (!m_ctx.settings->windowsColours)
        applyColours();
    m_search->setKeyDelay(m_ctx.settings->searchKeyDelay);
}

bool TLabelFmtForm::event(QEvent* e)
{
    if (e->type() == WM_RECOLOUR) {
        if (m_ctx.settings && !m_ctx.settings->windowsColours)
            applyColours();
        SetupPageTabs(m_pages);
    } else if (e->type() == WM_RETRANSLATE) {
        // The language must be selected before retranslate(), whose tr() calls answer from the
        // translation in force at that moment.
        if (m_ctx.selectLanguage && m_ctx.settings)
            m_ctx.selectLanguage(m_ctx.settings->language);
        retranslate();
    }
    return QWidget::event(e);
}

void TLabelFmtForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be hidden and shown again. The flag keeps later shows from moving it back to
    // its stored place and from connecting the signal below a second time, which would run
    // activated() twice for each activation.
    if (m_placementRestored)
        return;
    m_placementRestored = true;
    if (!m_ctx.formStoreFile.isEmpty())
        RestoreFormState(FormStore(m_ctx.formStoreFile), this, true, true);
    // Inside the main window this form sits in a QMdiSubWindow, whose state tells when it becomes
    // active; changeEvent() covers the form as a window of its own. The parent is looked up here
    // and not in the constructor, because a form is put into its sub-window after it has been
    // made.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            // The signal also comes for maximizing and other changes of state, so only the step
            // from inactive to active counts.
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                activated();
        });
    }
    activated();
    placeSearchPanel();
}

void TLabelFmtForm::changeEvent(QEvent* e)
{
    // isWindow() is false inside a sub-window, which leaves that case to the connection made in
    // showEvent().
    if (e->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        activated();
    QWidget::changeEvent(e);
}

void TLabelFmtForm::closeEvent(QCloseEvent* e)
{
    // An unsaved format is asked about; a refused or failed save keeps the window open on it.
    if (m_editor.isSetUp() && !m_editor.file().closeQuery()) {
        // An ignored close leaves the window visible, so the loop in RunLabelFormatEditor(), which
        // waits for it to disappear, goes on too.
        e->ignore();
        return;
    }
    // Storing the layout and the placement must not keep the window open: a failure is shown to
    // the user, and the close then goes ahead.
    try {
        if (!m_ctx.gridSettingsFile.isEmpty()) {
            IniFile ini(m_ctx.gridSettingsFile);
            m_grid->storeLayout(ini, GridName);
            ini.updateFile();
        }
        if (!m_ctx.formStoreFile.isEmpty())
            SaveFormState(FormStore(m_ctx.formStoreFile), this, true, true);
    } catch (const Exception& ex) {
        showError(ex.message());
    }
    QWidget::closeEvent(e);
}

void TLabelFmtForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeSearchPanel();
}

// Gives the search box the width the rest of the toolbar leaves. At a scale of 1, a toolbar 620
// wide gives a panel of 620 - 406 = 214 and a search box of 214 - 45 = 169. Below 406 the
// difference turns negative, and std::max keeps both widths at 0, since a widget cannot have a
// negative size.
void TLabelFmtForm::placeSearchPanel()
{
    const int panelWidth = std::max(0, m_toolBar->width() - int(ScaleToScreen(406)));
    m_searchPanel->setFixedWidth(panelWidth);
    m_search->setFixedWidth(std::max(0, panelWidth - int(ScaleToScreen(45))));
}
