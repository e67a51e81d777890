// The user preferences window: its seven tabs built from tables of controls, the samples, and OK.
#include "TSysForm.h"

#include "CaptureDrivers.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormUtils.h"
#include "LibraryWindows.h"
#include "MainFormModules.h"
#include "PageTabs.h"
#include "PoleDisplay.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TdPrinterSelect.h"
#include "Translation.h"
#include "KvelText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same number goes into the window's "HelpContext" property and to the help button, so both
// lead to one topic.
constexpr int HelpContext = 7200;

// Holds the replaceable source of capture device names. The static sits inside the function, so it
// is built on first use and does not depend on the start-up order of other globals; the reference
// lets SetCaptureDriverSource assign to it.
std::function<QStringList()>& captureSource()
{
    static std::function<QStringList()> source;
    return source;
}

// An empty std::function tests as false, so until a source has been set the list comes from
// CaptureDriverDescriptions(). With a source set, its names go through CaptureDriverList first.
QStringList captureDrivers()
{
    return captureSource() ? CaptureDriverList(captureSource()()) : CaptureDriverDescriptions();
}

// The position in this array is the value stored: boxes() takes the combo box index as borderStyle
// and borderStyleFocused. The default 5 therefore shows "Ultra Flat", and a new style belongs at
// the end, or the settings already stored would change their meaning.
const char* const BorderStyles[] = {
    QT_TRANSLATE_NOOP("Kvel", "None"),
    QT_TRANSLATE_NOOP("Kvel", "Single"),
    QT_TRANSLATE_NOOP("Kvel", "Thick"),
    QT_TRANSLATE_NOOP("Kvel", "Flat"),
    QT_TRANSLATE_NOOP("Kvel", "3D"),
    QT_TRANSLATE_NOOP("Kvel", "Ultra Flat"),
    QT_TRANSLATE_NOOP("Kvel", "Office 11"),
};

// The folder boxes, the receipt texts and the client display's commands: name, caption, member.
struct TextBox {
    // The object name of the control. boxes() and setBoxes() find the edit by it and use the
    // result without a null check, so each row needs a control of exactly this name made in
    // build().
    const char* name;
    // The untranslated text. QT_TRANSLATE_NOOP only marks it for the translators; Kvel::tr looks
    // it up when the caption is made and again at each language change.
    const char* caption;
    // The field of PreferenceBoxes behind the control. Reading and writing both go through this
    // pointer, so a new row in a table is loaded and collected without more code.
    QString PreferenceBoxes::*member;
};

// build() makes one line for each row, in this order, and gives each its own "..." button for
// choosing the folder.
const TextBox FolderBoxes[] = {
    { "PicFileDir", QT_TRANSLATE_NOOP("Kvel", "Picture File Directory:"), &PreferenceBoxes::pictureDir },
    { "ImpFileDir", QT_TRANSLATE_NOOP("Kvel", "Import Directory:"), &PreferenceBoxes::importDir },
    { "ExpFileDir", QT_TRANSLATE_NOOP("Kvel", "Export Directory:"), &PreferenceBoxes::exportDir },
    { "BakFileDir", QT_TRANSLATE_NOOP("Kvel", "Backup Directory:"), &PreferenceBoxes::backupDir },
};

// All of these are edits on the receipt page. build() picks out the row whose member is formFeed
// and gives it a CodeEdit, so that box alone in this table is held to the receipt-code range.
const TextBox ReceiptBoxes[] = {
    { "PrnWidth", QT_TRANSLATE_NOOP("Kvel", "Printer Width in Characters"), &PreferenceBoxes::printerWidth },
    { "FF", QT_TRANSLATE_NOOP("Kvel", "Form Feed:"), &PreferenceBoxes::formFeed },
    { "NoofCopies", QT_TRANSLATE_NOOP("Kvel", "No of copies:"), &PreferenceBoxes::numberOfCopies },
    { "RecForm", QT_TRANSLATE_NOOP("Kvel", "Receipt Form:"), &PreferenceBoxes::receiptForm },
    { "edRepairForm", QT_TRANSLATE_NOOP("Kvel", "Repair Form:"), &PreferenceBoxes::repairForm },
    { "DayForm", QT_TRANSLATE_NOOP("Kvel", "Day End Form:"), &PreferenceBoxes::dayEndForm },
};

// These two go into the "Options" group, which is disabled while the client display box is not
// ticked.
const TextBox OptionBoxes[] = {
    { "DisplayRowEdit", QT_TRANSLATE_NOOP("Kvel", "Display Row:"), &PreferenceBoxes::displayRow },
    { "DisplayColumnEdit", QT_TRANSLATE_NOOP("Kvel", "Display Column:"), &PreferenceBoxes::displayColumn },
};

// These fill the "Commands" group in this order, followed by the two "Scroll" check boxes.
const TextBox CommandBoxes[] = {
    { "ClearDisplayEdit", QT_TRANSLATE_NOOP("Kvel", "Clear Display:"), &PreferenceBoxes::clearCmd },
    { "Start1", QT_TRANSLATE_NOOP("Kvel", "Regular Row #1 Start:"), &PreferenceBoxes::start1 },
    { "End1", QT_TRANSLATE_NOOP("Kvel", "Regular Row #1 End:"), &PreferenceBoxes::end1 },
    { "Start2", QT_TRANSLATE_NOOP("Kvel", "Regular Row #2 Start:"), &PreferenceBoxes::start2 },
    { "End2", QT_TRANSLATE_NOOP("Kvel", "Regular Row #2 End:"), &PreferenceBoxes::end2 },
    { "Start3", QT_TRANSLATE_NOOP("Kvel", "Scroll Row #1 Start:"), &PreferenceBoxes::start3 },
    { "End3", QT_TRANSLATE_NOOP("Kvel", "Scroll Row #1 End:"), &PreferenceBoxes::end3 },
    { "Start4", QT_TRANSLATE_NOOP("Kvel", "Scroll Row #2 Start:"), &PreferenceBoxes::start4 },
    { "End4", QT_TRANSLATE_NOOP("Kvel", "Scroll Row #2 End:"), &PreferenceBoxes::end4 },
    { "ScrollMessage1", QT_TRANSLATE_NOOP("Kvel", "Messages #1:"), &PreferenceBoxes::scrollMessage1 },
    { "ScrollMessage2", QT_TRANSLATE_NOOP("Kvel", "Messages #2:"), &PreferenceBoxes::scrollMessage2 },
};

// Has the same shape as TextBox, but for a bool field shown as a tick.
struct CheckBox {
    const char* name;
    const char* caption;
    bool PreferenceBoxes::*member;
};

// The order matters for the first two rows: build() puts them on the "Colours" page by their
// position. The others are fetched by name when their own page is built, so a new check box must
// not be inserted before the third row.
const CheckBox CheckBoxes[] = {
    { "DisplayShadow1", QT_TRANSLATE_NOOP("Kvel", "Display Shadow"), &PreferenceBoxes::displayShadow },
    { "cxCheckBox1", QT_TRANSLATE_NOOP("Kvel", "Use Windows Colours"), &PreferenceBoxes::windowsColours },
    { "PrintFramesC", QT_TRANSLATE_NOOP("Kvel", "Print Frames"), &PreferenceBoxes::printFrames },
    { "PrintShadesC", QT_TRANSLATE_NOOP("Kvel", "Print Shades"), &PreferenceBoxes::printShades },
    { "PrintLinesC", QT_TRANSLATE_NOOP("Kvel", "Print Lines"), &PreferenceBoxes::printLines },
    { "Reminder4", QT_TRANSLATE_NOOP("Kvel", "Remind items to reorder at startup."),
        &PreferenceBoxes::remindItemsToOrder },
    { "Reminder1", QT_TRANSLATE_NOOP("Kvel", "Remind Repair promised for today."),
        &PreferenceBoxes::remindRepairPromised },
    { "edUSBDrawer", QT_TRANSLATE_NOOP("Kvel", "USB Cash Drawer"), &PreferenceBoxes::usbDrawer },
    { "ClientDispCheck", QT_TRANSLATE_NOOP("Kvel", "I have a Client Display"), &PreferenceBoxes::poleEnabled },
    { "Scroll1", QT_TRANSLATE_NOOP("Kvel", "Scroll"), &PreferenceBoxes::scroll1 },
    { "Scroll2", QT_TRANSLATE_NOOP("Kvel", "Scroll"), &PreferenceBoxes::scroll2 },
};

// Ties a swatch to its TColor field. The field keeps the colour as stored, while systemRole only
// helps to paint it.
struct ColourBox {
    const char* name;
    const char* caption;
    TColor PreferenceBoxes::*member;
    QPalette::ColorRole systemRole; // what the system's own colour (-1) is here
};

// repaintSamples() looks for "RegularTabColorEdit" to learn whether the swatches are there. That
// row has to stay last, since finding it proves that the rows before it have been built.
const ColourBox ColourBoxes[] = {
    { "BorderColor1", QT_TRANSLATE_NOOP("Kvel", "Border Color:"), &PreferenceBoxes::borderColor, QPalette::WindowText },
    { "EditBack", QT_TRANSLATE_NOOP("Kvel", "Background:"), &PreferenceBoxes::editBackground, QPalette::Base },
    { "EditText", QT_TRANSLATE_NOOP("Kvel", "Edit Text Color:"), &PreferenceBoxes::editText, QPalette::Text },
    { "FormColorEdit", QT_TRANSLATE_NOOP("Kvel", "Form Color:"), &PreferenceBoxes::formColor, QPalette::Window },
    { "TextColorEdit", QT_TRANSLATE_NOOP("Kvel", "Text Color:"), &PreferenceBoxes::textColor, QPalette::WindowText },
    { "ActiveTabColorEdit", QT_TRANSLATE_NOOP("Kvel", "Active Tab Color:"), &PreferenceBoxes::activeTab,
        QPalette::Window },
    { "RegularTabColorEdit", QT_TRANSLATE_NOOP("Kvel", "Regular Tab Color:"), &PreferenceBoxes::regularTab,
        QPalette::Window },
};

// One receipt code of up to five numbers, shown as five small edits in a line.
struct CodeRow {
    // Only the start of the control names: the box number from 1 to 5 is added, so "Init" stands
    // for the edits Init1 to Init5, held at the indexes 0 to 4 of the array.
    const char* name;
    const char* caption;
    CodeBoxes PreferenceBoxes::*member;
};

// Each row gives one line of five CodeEdit boxes on the receipt page, below the printer's own
// line.
const CodeRow CodeRows[] = {
    { "Init", QT_TRANSLATE_NOOP("Kvel", "Initialize Printer:"), &PreferenceBoxes::init },
    { "RegC", QT_TRANSLATE_NOOP("Kvel", "Regular Character"), &PreferenceBoxes::regular },
    { "DblC", QT_TRANSLATE_NOOP("Kvel", "Double Character"), &PreferenceBoxes::doubleWidth },
    { "DrwO", QT_TRANSLATE_NOOP("Kvel", "Open Cash Drawer:"), &PreferenceBoxes::drawer },
    { "CutP", QT_TRANSLATE_NOOP("Kvel", "Auto Cut Paper:"), &PreferenceBoxes::cutPaper },
};

// These captions carry no translation mark and their buttons get no "kvelText" property, so they
// read the same in each language.
struct PrinterButton {
    const char* caption;
    PrinterPreset preset;
};

const PrinterButton PrinterButtons[] = {
    { "Epson RP267", PrinterPreset::EpsonRP267 },
    { "Epson Reg.", PrinterPreset::EpsonRegular },
    { "HP Laser", PrinterPreset::HpLaser },
    { "Epson Wide", PrinterPreset::EpsonWide },
    { "Citizen ", PrinterPreset::Citizen },
};

// Makes a label that can change language later. The source text is kept in the "kvelText" property
// because the shown text may already be translated and could not serve as the key for another
// language.
QLabel* caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(Kvel::tr(text), parent);
    label->setProperty("kvelText", QByteArray(text));
    return label;
}

// A code box takes a whole number from 0 to 255; another value is refused as it is left.
class CodeEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Checks the text as the box loses the focus. A refused value brings the message, then the
    // focus returns with the text selected, so the next key replaces it. The base class is not
    // called in that case, so the edit does not report its editing as finished. An empty box
    // passes.
    void focusOutEvent(QFocusEvent* event) override
    {
        if (!CodeBoxAccepts(text())) {
            ShowDialog(Kvel::tr("Error"), QStringLiteral("H"), CodeOutOfBoundsMessage(), Kvel::tr("&Ok"));
            setFocus();
            selectAll();
            return;
        }
        QLineEdit::focusOutEvent(event);
    }
};

// Fills a printer list from the system's names while keeping the stored one, even when that
// printer is not installed now. In an editable box the text is also set directly, since a typed
// device path need not match a list item.
void fillPrinters(TdPrinterSelect* box, const QString& stored)
{
    box->fill(ListKeeping(QPrinterInfo::availablePrinterNames(), stored), stored);
    if (box->isEditable())
        box->setCurrentText(stored);
}

} // namespace

TColorBox::TColorBox(QWidget* parent)
    : QPushButton(parent)
{
    setMinimumWidth(90);
    connect(this, &QPushButton::clicked, this, &TColorBox::choose);
}

// Gives a colour that can be painted. The value -1 means the system's own colour and is looked up
// in the application palette through the role set for this box; other values are converted by
// ColorFromTColor.
QColor TColorBox::plainColor() const
{
    return m_color == -1 ? QApplication::palette().color(m_systemRole) : ColorFromTColor(m_color);
}

// Keeps the value exactly as given and resolves it for the painting only, so a system colour that
// the user does not touch is read back unchanged. The signal goes out even when the colour is the
// same as before.
void TColorBox::setColor(TColor color)
{
    m_color = color;
    const QColor plain = plainColor();
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(plain.name()));
    setText(QString());
    Q_EMIT colorChanged(color);
}

// A cancelled dialog returns an invalid colour and the box stays as it was. A chosen one is packed
// with red in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, which is
// 0x000080FF. Accepting the dialog thus turns a system colour into a fixed one.
void TColorBox::choose()
{
    const QColor chosen = QColorDialog::getColor(plainColor(), this);
    if (chosen.isValid())
        setColor(TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
}

// The new source is asked the next time setBoxes() fills the capture list; a list already on
// screen stays until then. Passing an empty function brings back the standard descriptions.
void SetCaptureDriverSource(std::function<QStringList()> source)
{
    captureSource() = std::move(source);
}

// Builds the controls first and fills them afterwards, because setBoxes() finds them by name. The
// pole printer is the one passed in, else the one of the data module, and may be null when neither
// exists; closeEvent() checks for that.
TSysForm::TSysForm(QWidget* parent, TRAWPrinter* pole)
    : QWidget(parent)
    , m_pole(pole ? pole : (Data() ? Data()->Pole : nullptr))
{
    setObjectName(QStringLiteral("SysForm"));
    // The window deletes itself after closing, so whoever opens it must not keep using the pointer
    // once it has been closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("HelpContext", HelpContext);
    build();
    // Works on a copy of the edit style, or on a default one when there is no style module. The
    // shared object is not touched before OK.
    const EditStyleController edit = DataStyle() ? DataStyle()->EditStyle : EditStyleController {};
    setBoxes(LoadPreferences(Settings(), edit));
    m_pages->setCurrentIndex(0);
    resize(760, 500);
    InstallEnterAsTab(this);
    applyColours();
}

TSysForm::~TSysForm() = default;

// Makes the edit as a child of the window; the page's layout gives it its final parent later. The
// lookup by name works in both places, since findChild searches the whole tree.
QLineEdit* TSysForm::line(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Returns null when no swatch of that name exists yet, which repaintSamples() uses as its test for
// an unfinished page.
TColorBox* TSysForm::colour(const char* name) const
{
    return findChild<TColorBox*>(QLatin1String(name));
}

// The tab holds the scroll area, not the page itself, which is why BtnOkClick() climbs through the
// parents of a box to find its tab. The title stays empty here and is set by retranslate(), which
// goes by the order of these calls.
void TSysForm::addPage(QWidget* page)
{
    // Each page scrolls, so the buttons stay in view on a small screen.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    m_pages->addTab(scroll, QString());
}

// Makes the controls, page by page, without putting preference values in them; that is left to
// setBoxes(). The check boxes are all made while the "Colours" page is built, and the later pages
// pick theirs up by name, so that page must come before them.
void TSysForm::build()
{
    m_pages = new QTabWidget(this);

    // "General"
    auto* general = new QWidget;
    auto* generalForm = new QFormLayout(general);
    for (const TextBox& box : FolderBoxes) {
        QLineEdit* edit = line(box.name);
        auto* browse = new QToolButton(general);
        browse->setText(QStringLiteral("..."));
        // The edit pointer is captured by value, so each button serves its own line. A cancelled
        // folder dialog returns an empty string, and the box then keeps its text.
        connect(browse, &QToolButton::clicked, this, [this, edit] {
            const QString folder = QFileDialog::getExistingDirectory(this, QString(), edit->text());
            if (!folder.isEmpty())
                edit->setText(folder);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        generalForm->addRow(caption(box.caption, general), row);
    }
    cboCaptureDevice = new QComboBox(general);
    cboCaptureDevice->setObjectName(QStringLiteral("cboCaptureDevice"));
    generalForm->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Capture Device Driver:"), general), cboCaptureDevice);
    auto* comPort = new QSpinBox(general);
    comPort->setObjectName(QStringLiteral("cxSpinEdit1"));
    // The spin box holds its value within these limits, so boxes() can only deliver a port from 1
    // to 9.
    comPort->setRange(1, 9);
    // The longest caption of the page wraps, so that the boxes stay in the window at its first size.
    QLabel* comPortCaption
        = caption(QT_TRANSLATE_NOOP("Kvel", "PT-600 Data Terminal is connected to Communication port "), general);
    comPortCaption->setWordWrap(true);
    generalForm->addRow(comPortCaption, comPort);
    auto* delay = new QSpinBox(general);
    delay->setObjectName(QStringLiteral("cxSpinEdit2"));
    delay->setRange(0, 60000);
    generalForm->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Search Key Delay:"), general), delay);
    Language = new QComboBox(general);
    Language->setObjectName(QStringLiteral("Language"));
    // Item 0 stands for a setting never chosen, which runs in English: the box shows "English" for it.
    Language->addItems({ QString(), Kvel::tr("English"), Kvel::tr("French") });
    generalForm->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Language"), general), Language);
    addPage(general);

    // "Colours"
    auto* colours = new QWidget;
    auto* colourGrid = new QGridLayout(colours);
    // One counter for the whole grid: the swatches, the border styles and two check boxes move it
    // on, and its final value tells how many rows the preset column has to span.
    int row = 0;
    for (const ColourBox& box : ColourBoxes) {
        auto* swatch = new TColorBox(colours);
        swatch->setObjectName(QLatin1String(box.name));
        // The role has to be known before the first setColor(), which needs it to paint a value of
        // -1.
        swatch->setSystemRole(box.systemRole);
        connect(swatch, &TColorBox::colorChanged, this, &TSysForm::repaintSamples);
        colourGrid->addWidget(caption(box.caption, colours), row, 0);
        colourGrid->addWidget(swatch, row++, 1);
    }
    for (const char* name : { "BorderStyle1", "BorderStyle2" }) {
        auto* styles = new QComboBox(colours);
        styles->setObjectName(QLatin1String(name));
        for (const char* style : BorderStyles)
            styles->addItem(Kvel::tr(style));
        // Character 11 is the digit at the end of "BorderStyle1" and "BorderStyle2". The first
        // list gets the caption, the second an empty label, so that one caption serves both lines.
        colourGrid->addWidget(
            name[11] == '1' ? caption(QT_TRANSLATE_NOOP("Kvel", "Border Styles:"), colours) : new QLabel(colours), row,
            0);
        colourGrid->addWidget(styles, row++, 1);
    }
    int checkRow = 0;
    for (const CheckBox& box : CheckBoxes) {
        // The window is the parent for now, so that findChild can reach the box before its own
        // page exists. Adding it to a page's layout moves it there.
        auto* check = new QCheckBox(Kvel::tr(box.caption), this);
        check->setObjectName(QLatin1String(box.name));
        check->setProperty("kvelText", QByteArray(box.caption));
        // Only the first two rows of the table are placed here. The other nine stay without a
        // layout until the report, reminder, receipt and client display pages take them.
        if (checkRow < 2)
            colourGrid->addWidget(check, row++, 0, 1, 2);
        ++checkRow;
    }
    auto* presets = new QVBoxLayout;
    const struct {
        const char* caption;
        ColourPreset preset;
    } colourButtons[] = { { QT_TRANSLATE_NOOP("Kvel", "&Standard"), ColourPreset::Standard },
        { QT_TRANSLATE_NOOP("Kvel", "Blue Style"), ColourPreset::Blue },
        { QT_TRANSLATE_NOOP("Kvel", "Green Style"), ColourPreset::Green },
        { QT_TRANSLATE_NOOP("Kvel", "Orange Style"), ColourPreset::Orange } };
    for (const auto& button : colourButtons) {
        auto* push = new QPushButton(Kvel::tr(button.caption), colours);
        push->setProperty("kvelText", QByteArray(button.caption));
        // A copy for the lambda to hold: colourButtons is a local array that is gone when build()
        // returns, long before a click.
        const ColourPreset preset = button.preset;
        connect(push, &QPushButton::clicked, this, [this, preset] { ColourPresetClick(preset); });
        presets->addWidget(push);
    }
    SampleEdit = new QLineEdit(colours);
    SampleEdit->setObjectName(QStringLiteral("SampleEdit"));
    // The sample text is set through the property too; retranslate() has a branch for line edits
    // just for this one.
    SampleEdit->setProperty("kvelText", QByteArray(QT_TRANSLATE_NOOP("Kvel", "Sample Edit Box")));
    SamplePanel = new QFrame(colours);
    SamplePanel->setObjectName(QStringLiteral("SamplePanel"));
    SamplePanel->setFrameShape(QFrame::StyledPanel);
    // Without this a plain child widget does not paint its own background, and the form colour set
    // in the palette would not show.
    SamplePanel->setAutoFillBackground(true);
    SamplePanel->setMinimumHeight(48);
    SampleCaption = new QLabel(SamplePanel);
    SampleCaption->setProperty("kvelText", QByteArray(QT_TRANSLATE_NOOP("Kvel", "Text Caption")));
    (new QVBoxLayout(SamplePanel))->addWidget(SampleCaption, 0, Qt::AlignCenter);
    presets->addSpacing(12);
    presets->addWidget(SampleEdit);
    presets->addWidget(SamplePanel);
    presets->addStretch();
    // Sets the presets and samples beside the whole column: 7 swatches, 2 border styles and 2
    // check boxes make row 11 here, so the span is 11 rows.
    colourGrid->addLayout(presets, 0, 2, row, 1);
    addPage(colours);

    // "Grid Display"
    auto* grid = new QWidget;
    auto* gridLayout = new QVBoxLayout(grid);
    GridStyleComboBox = new QComboBox(grid);
    GridStyleComboBox->setObjectName(QStringLiteral("GridStyleComboBox"));
    // The item index is the sheet number that is stored, so the items must follow the order of the
    // style sheets.
    for (int i = 0; i < TDataStyle::GridStyleSheetCount; ++i)
        GridStyleComboBox->addItem(TDataStyle::gridStyleCaption(i));
    // Connected only after the items are in. The first item added to an empty combo box changes
    // the index to 0 and sends the signal, which would call showSampleGrid() before SampleGrid is
    // made.
    connect(GridStyleComboBox, &QComboBox::currentIndexChanged, this, &TSysForm::showSampleGrid);
    auto* gridLine = new QHBoxLayout;
    gridLine->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Grid Stylesheet:"), grid));
    gridLine->addWidget(GridStyleComboBox, 1);
    gridLayout->addLayout(gridLine);
    SampleGrid = new QTableWidget(6, 3, grid);
    SampleGrid->setObjectName(QStringLiteral("SampleGrid"));
    SampleGrid->setHorizontalHeaderLabels({ Kvel::tr("Item Code"), Kvel::tr("Description"), Kvel::tr("Price") });
    const char* const sampleRows[][3] = { { "1001", "Hammer, 16 oz", "24.99" }, { "1002", "Screwdriver set", "19.49" },
        { "1003", "Tape measure, 5 m", "12.95" }, { "1004", "Wood glue", "6.79" }, { "1005", "Sandpaper pack", "8.25" },
        { "1006", "Utility knife", "9.99" } };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            SampleGrid->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(sampleRows[r][c])));
    // Needed for the sheet's odd-row colour: the table uses AlternateBase only when alternating
    // rows are switched on.
    SampleGrid->setAlternatingRowColors(true);
    gridLayout->addWidget(SampleGrid, 1);
    addPage(grid);

    // "Report"
    auto* report = new QWidget;
    auto* reportForm = new QFormLayout(report);
    ReportPrn = new TdPrinterSelect(report);
    ReportPrn->setObjectName(QStringLiteral("ReportPrn"));
    LabelPrn = new TdPrinterSelect(report);
    LabelPrn->setObjectName(QStringLiteral("LabelPrn"));
    reportForm->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Report Printer"), report), ReportPrn);
    reportForm->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Label Printer"), report), LabelPrn);
    // Takes the boxes made earlier for the "Colours" loop; addRow gives them this page as their
    // new parent.
    for (const char* name : { "PrintFramesC", "PrintShadesC", "PrintLinesC" })
        reportForm->addRow(findChild<QCheckBox*>(QLatin1String(name)));
    addPage(report);

    // "Reminders"
    auto* reminders = new QWidget;
    auto* reminderLayout = new QVBoxLayout(reminders);
    for (const char* name : { "Reminder4", "Reminder1" })
        reminderLayout->addWidget(findChild<QCheckBox*>(QLatin1String(name)));
    reminderLayout->addStretch();
    addPage(reminders);

    // "Receipt Printer"
    auto* receipt = new QWidget;
    auto* receiptGrid = new QGridLayout(receipt);
    ReceiptPrn = new TdPrinterSelect(receipt);
    ReceiptPrn->setObjectName(QStringLiteral("ReceiptPrn"));
    ReceiptPrn->setEditable(true); // a device path such as /dev/ttyUSB0 as well
    receiptGrid->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Receipt Printer:"), receipt), 0, 0);
    receiptGrid->addWidget(ReceiptPrn, 0, 1, 1, 5);
    // The counter starts again for this page, at 1 because the printer list fills row 0.
    row = 1;
    for (const CodeRow& codes : CodeRows) {
        receiptGrid->addWidget(caption(codes.caption, receipt), row, 0);
        for (int i = 0; i < 5; ++i) {
            auto* edit = new CodeEdit(receipt);
            edit->setObjectName(QLatin1String(codes.name) + QString::number(i + 1));
            edit->setMaximumWidth(48);
            receiptGrid->addWidget(edit, row, 1 + i);
        }
        ++row;
    }
    for (const TextBox& box : ReceiptBoxes) {
        // Comparing the member pointers finds the form feed row without relying on its place in
        // the table.
        QLineEdit* edit = box.member == &PreferenceBoxes::formFeed ? new CodeEdit(receipt) : new QLineEdit(receipt);
        edit->setObjectName(QLatin1String(box.name));
        receiptGrid->addWidget(caption(box.caption, receipt), row, 0);
        receiptGrid->addWidget(edit, row++, 1, 1, 5);
    }
    receiptGrid->addWidget(findChild<QCheckBox*>(QStringLiteral("edUSBDrawer")), row++, 1, 1, 5);
    auto* printerPresets = new QVBoxLayout;
    for (const PrinterButton& button : PrinterButtons) {
        auto* push = new QPushButton(QLatin1String(button.caption), receipt);
        const PrinterPreset preset = button.preset;
        connect(push, &QPushButton::clicked, this, [this, preset] { PrinterPresetClick(preset); });
        printerPresets->addWidget(push);
    }
    printerPresets->addStretch();
    // Starts beside the first code line. After 5 code rows, 6 text rows and the drawer box the
    // counter stands at 13, so the span of 12 covers rows 1 to 12.
    receiptGrid->addLayout(printerPresets, 1, 6, row - 1, 1);
    addPage(receipt);

    // "Client Display"
    auto* client = new QWidget;
    auto* clientLayout = new QVBoxLayout(client);
    ClientDispCheck = findChild<QCheckBox*>(QStringLiteral("ClientDispCheck"));
    clientLayout->addWidget(ClientDispCheck);
    PoleDisplayPrn = new TdPrinterSelect(client);
    PoleDisplayPrn->setObjectName(QStringLiteral("PoleDisplayPrn"));
    // Like the receipt printer, the pole display may be a name or path that is not in the system's
    // list.
    PoleDisplayPrn->setEditable(true);
    auto* poleLine = new QHBoxLayout;
    poleLine->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Select Pole Display"), client));
    poleLine->addWidget(PoleDisplayPrn, 1);
    clientLayout->addLayout(poleLine);
    auto* options = new QGroupBox(client);
    options->setObjectName(QStringLiteral("OptionsBox"));
    options->setProperty("kvelText", QByteArray(QT_TRANSLATE_NOOP("Kvel", "Options")));
    auto* optionForm = new QFormLayout(options);
    for (const TextBox& box : OptionBoxes) {
        auto* edit = new QLineEdit(options);
        edit->setObjectName(QLatin1String(box.name));
        optionForm->addRow(caption(box.caption, options), edit);
    }
    OptionsBox = options;
    auto* commands = new QGroupBox(client);
    commands->setObjectName(QStringLiteral("CommandsBox"));
    commands->setProperty("kvelText", QByteArray(QT_TRANSLATE_NOOP("Kvel", "Commands")));
    auto* commandForm = new QFormLayout(commands);
    for (const TextBox& box : CommandBoxes) {
        auto* edit = new QLineEdit(commands);
        edit->setObjectName(QLatin1String(box.name));
        commandForm->addRow(caption(box.caption, commands), edit);
    }
    for (const char* name : { "Scroll1", "Scroll2" })
        commandForm->addRow(findChild<QCheckBox*>(QLatin1String(name)));
    CommandsBox = commands;
    clientLayout->addWidget(options);
    clientLayout->addWidget(commands);
    // Follows the tick while the window is open. Disabled groups keep their texts and boxes()
    // still reads them, so switching the display off does not lose its commands.
    connect(ClientDispCheck, &QCheckBox::toggled, this, [this](bool on) {
        OptionsBox->setEnabled(on);
        CommandsBox->setEnabled(on);
    });
    addPage(client);

    // Buttons
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* restore = new QPushButton(this);
    restore->setObjectName(QStringLiteral("BtnRestore"));
    auto* help = new QPushButton(this);
    help->setObjectName(QStringLiteral("BtnHelp"));
    connect(BtnOk, &QPushButton::clicked, this, &TSysForm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TSysForm::BtnCancelClick);
    connect(restore, &QPushButton::clicked, this, &TSysForm::RestoreClick);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(HelpContext); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    // Comes last because it finds its widgets by walking the finished tree, and because the tabs,
    // group titles and lower buttons have no text before it runs.
    retranslate();
}

// Sets each text again from its untranslated source, so it can run any number of times: at the end
// of build() and at each language change.
void TSysForm::retranslate()
{
    setWindowTitle(Kvel::tr("User Preferences"));
    // Has to match the order of the addPage() calls one for one. A further page needs a further
    // entry, as the loop below runs over the pages, not over this array.
    const char* const tabs[] = { QT_TRANSLATE_NOOP("Kvel", "General"), QT_TRANSLATE_NOOP("Kvel", "Colours"),
        QT_TRANSLATE_NOOP("Kvel", "Grid Display"), QT_TRANSLATE_NOOP("Kvel", "Report"),
        QT_TRANSLATE_NOOP("Kvel", "Reminders"), QT_TRANSLATE_NOOP("Kvel", "Receipt Printer"),
        QT_TRANSLATE_NOOP("Kvel", "Client Display") };
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->setTabText(i, Kvel::tr(tabs[i]));
    // Walks all descendants, on hidden pages too. Widgets without the property are skipped, which
    // is what keeps the user's own text in the other edits from being overwritten.
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QByteArray text = widget->property("kvelText").toByteArray();
        if (text.isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(Kvel::tr(text.constData()));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(Kvel::tr(text.constData()));
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(Kvel::tr(text.constData()));
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(Kvel::tr(text.constData()));
    }
    // Changes the texts of the items in place, so the selected language stays selected. Item 0 has
    // no text to translate.
    Language->setItemText(1, Kvel::tr("English"));
    Language->setItemText(2, Kvel::tr("French"));
    BtnOk->setText(Kvel::tr("OK"));
    BtnCancel->setText(Kvel::tr("Cancel"));
    findChild<QPushButton*>(QStringLiteral("BtnRestore"))->setText(Kvel::tr("&Restore"));
    findChild<QPushButton*>(QStringLiteral("BtnHelp"))->setText(Kvel::tr("&Help"));
}

// Collects the whole window into one value, which the presets, "&Restore" and OK all work on. It
// changes no control and no setting, and checks nothing.
PreferenceBoxes TSysForm::boxes() const
{
    PreferenceBoxes b;
    const auto text = [this](const QString& name) { return findChild<QLineEdit*>(name)->text(); };
    for (const TextBox& box : FolderBoxes)
        b.*box.member = text(QLatin1String(box.name));
    for (const TextBox& box : ReceiptBoxes)
        b.*box.member = text(QLatin1String(box.name));
    for (const TextBox& box : OptionBoxes)
        b.*box.member = text(QLatin1String(box.name));
    for (const TextBox& box : CommandBoxes)
        b.*box.member = text(QLatin1String(box.name));
    for (const CheckBox& box : CheckBoxes)
        b.*box.member = findChild<QCheckBox*>(QLatin1String(box.name))->isChecked();
    // Reads the value as kept by the swatch, not the painted colour, so -1 and the other system
    // colours survive.
    for (const ColourBox& box : ColourBoxes)
        b.*box.member = colour(box.name)->color();
    for (const CodeRow& codes : CodeRows)
        for (int i = 0; i < 5; ++i)
            (b.*codes.member)[size_t(i)] = text(QLatin1String(codes.name) + QString::number(i + 1));
    b.captureDriver = cboCaptureDevice->currentText();
    b.comPort = findChild<QSpinBox*>(QStringLiteral("cxSpinEdit1"))->value();
    b.searchKeyDelay = findChild<QSpinBox*>(QStringLiteral("cxSpinEdit2"))->value();
    // English kept as it was stored (a setting never chosen stays so), French as 2.
    if (Language->currentIndex() == 2)
        b.language = 2;
    else
        b.language = Settings().language == 2 ? 1 : Settings().language;
    b.borderStyle = findChild<QComboBox*>(QStringLiteral("BorderStyle1"))->currentIndex();
    b.borderStyleFocused = findChild<QComboBox*>(QStringLiteral("BorderStyle2"))->currentIndex();
    b.gridStyle = GridStyleComboBox->currentIndex();
    b.reportPrinter = ReportPrn->currentText();
    b.labelPrinter = LabelPrn->currentText();
    b.receiptPrinter = ReceiptPrn->currentText();
    b.poleDisplay = PoleDisplayPrn->currentText();
    return b;
}

// Puts a whole set of values on screen. It runs at opening and again after a printer preset or
// "&Restore", so each step must work on controls that are already filled.
void TSysForm::setBoxes(const PreferenceBoxes& b)
{
    const auto setText
        = [this](const QString& name, const QString& value) { findChild<QLineEdit*>(name)->setText(value); };
    for (const TextBox& box : FolderBoxes)
        setText(QLatin1String(box.name), b.*box.member);
    for (const TextBox& box : ReceiptBoxes)
        setText(QLatin1String(box.name), b.*box.member);
    for (const TextBox& box : OptionBoxes)
        setText(QLatin1String(box.name), b.*box.member);
    for (const TextBox& box : CommandBoxes)
        setText(QLatin1String(box.name), b.*box.member);
    for (const CheckBox& box : CheckBoxes)
        findChild<QCheckBox*>(QLatin1String(box.name))->setChecked(b.*box.member);
    for (const ColourBox& box : ColourBoxes)
        colour(box.name)->setColor(b.*box.member);
    for (const CodeRow& codes : CodeRows)
        for (int i = 0; i < 5; ++i)
            setText(QLatin1String(codes.name) + QString::number(i + 1), (b.*codes.member)[size_t(i)]);
    // Emptied first, or a second run would add the drivers again.
    cboCaptureDevice->clear();
    cboCaptureDevice->addItems(ListKeeping(captureDrivers(), b.captureDriver));
    // findText gives -1 when the name is not in the list; nothing is then selected and the box
    // reads back as empty.
    cboCaptureDevice->setCurrentIndex(cboCaptureDevice->findText(b.captureDriver));
    findChild<QSpinBox*>(QStringLiteral("cxSpinEdit1"))->setValue(b.comPort);
    findChild<QSpinBox*>(QStringLiteral("cxSpinEdit2"))->setValue(b.searchKeyDelay);
    // Both 0 and 1 show as "English". boxes() tells them apart again by looking at the setting in
    // force, not at this box.
    Language->setCurrentIndex(b.language == 2 ? 2 : 1);
    findChild<QComboBox*>(QStringLiteral("BorderStyle1"))->setCurrentIndex(b.borderStyle);
    findChild<QComboBox*>(QStringLiteral("BorderStyle2"))->setCurrentIndex(b.borderStyleFocused);
    // Keeps a stored number within the existing sheets: -1 selects the first one, and a number
    // past the end selects the last.
    GridStyleComboBox->setCurrentIndex(qBound(0, b.gridStyle, TDataStyle::GridStyleSheetCount - 1));
    // Called directly because the combo box sends no signal when the index does not change, as
    // when sheet 0 is set while item 0 is already selected.
    showSampleGrid(GridStyleComboBox->currentIndex());
    fillPrinters(ReportPrn, b.reportPrinter);
    fillPrinters(LabelPrn, b.labelPrinter);
    fillPrinters(ReceiptPrn, b.receiptPrinter);
    fillPrinters(PoleDisplayPrn, b.poleDisplay);
    // Set directly for the same reason: a new check box is already unticked, so unticking it sends
    // no toggled signal and the groups would stay enabled.
    OptionsBox->setEnabled(b.poleEnabled);
    CommandsBox->setEnabled(b.poleEnabled);
    repaintSamples();
}

// Shows the chosen colours on the samples before anything is stored. It returns early while the
// sample edit or the last swatch is missing, since the swatches are connected to it before the
// samples exist.
void TSysForm::repaintSamples()
{
    if (!SampleEdit || !colour("RegularTabColorEdit"))
        return;
    QPalette edit = SampleEdit->palette();
    // The samples need colours that can be painted, so they use plainColor() and not the stored
    // value, which may be -1.
    edit.setColor(QPalette::Base, colour("EditBack")->plainColor());
    edit.setColor(QPalette::Text, colour("EditText")->plainColor());
    SampleEdit->setPalette(edit);
    // Its own sheet, since the window's colour sheet would paint it as the boxes in force.
    SampleEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3; }")
                                  .arg(colour("EditBack")->plainColor().name(), colour("EditText")->plainColor().name(),
                                       colour("BorderColor1")->plainColor().name()));
    QPalette panel = SamplePanel->palette();
    panel.setColor(QPalette::Window, colour("FormColorEdit")->plainColor());
    SamplePanel->setPalette(panel);
    QPalette text = SampleCaption->palette();
    text.setColor(QPalette::WindowText, colour("TextColorEdit")->plainColor());
    SampleCaption->setPalette(text);
}

// Paints the sample table with one style sheet without changing the choice in the combo box. A
// number outside the list is ignored; a combo box sends -1 when it has no selection.
void TSysForm::showSampleGrid(int sheet)
{
    if (sheet < 0 || sheet >= TDataStyle::GridStyleSheetCount)
        return;
    // Remembers the sheet on show, which can differ from the combo box after "&Restore".
    m_sampleSheet = sheet;
    const GridStyleSheet& s = TDataStyle::tableViewSheets()[size_t(sheet)];
    QPalette palette = SampleGrid->palette();
    // Skips the colours that a sheet leaves open. It refers to the palette variable itself, so it
    // also works on the value assigned just below.
    const auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        if (color.isValid())
            palette.setColor(role, color);
    };
    // Starts from the application's palette each time. Otherwise a colour of the sheet shown
    // before would remain wherever the new sheet sets none.
    palette = QApplication::palette(SampleGrid);
    set(QPalette::Base, s.content);
    set(QPalette::AlternateBase, s.contentOdd.isValid() ? s.contentOdd : s.content);
    set(QPalette::Text, s.contentText);
    set(QPalette::Highlight, s.selection);
    set(QPalette::HighlightedText, s.selectionText);
    set(QPalette::Window, s.background);
    SampleGrid->setPalette(palette);
    // A sheet without a header colour gets an empty style string, which takes away the header look
    // of the previous sheet. A header colour without a text colour is given black text.
    SampleGrid->horizontalHeader()->setStyleSheet(s.header.isValid()
            ? QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
                  .arg(s.header.name(), s.headerText.isValid() ? s.headerText.name() : QStringLiteral("black"))
            : QString());
}

// Writes back the swatches only, so the lists and edits are not filled again. Each setColor()
// sends its signal, and the samples follow from that.
void TSysForm::ColourPresetClick(ColourPreset preset)
{
    PreferenceBoxes b = boxes();
    ApplyColourPreset(b, preset);
    for (const ColourBox& box : ColourBoxes)
        colour(box.name)->setColor(b.*box.member);
}

// Goes through the complete set of values, so what the user has typed elsewhere and not yet stored
// comes back unchanged around the preset.
void TSysForm::PrinterPresetClick(PrinterPreset preset)
{
    PreferenceBoxes b = boxes();
    ApplyPrinterPreset(b, preset);
    setBoxes(b);
}

void TSysForm::RestoreClick()
{
    PreferenceBoxes b = boxes();
    RestorePreferences(b);
    setBoxes(b);
    // The sample grid shows the first sheet; the "Grid Stylesheet:" box keeps its choice.
    const QSignalBlocker keep(GridStyleComboBox);
    // Must follow setBoxes(), which has just shown the sheet selected in the combo box and would
    // otherwise replace this sample.
    showSampleGrid(0);
}

// Reads the boxes once, checks that copy and stores the same copy. After a problem nothing is
// stored and the window stays open; after a success the window closes and the other windows are
// told about the language and the colours.
void TSysForm::BtnOkClick()
{
    const PreferenceBoxes b = boxes();
    if (const std::optional<BoxProblem> problem = CheckPreferences(b)) {
        ShowDialog(Kvel::tr("Error"), QStringLiteral("H"), problem->message, Kvel::tr("&Ok"));
        if (auto* box = findChild<QWidget*>(problem->box)) {
            // Climbs from the box through its parents until one of them is a tab's widget, which
            // is the scroll area around the page. For the other parents indexOf gives -1.
            for (QWidget* page = box; page; page = page->parentWidget())
                if (m_pages->indexOf(page) >= 0)
                    m_pages->setCurrentWidget(page);
            // Done after its page has been brought to the front, so the user sees the cursor in
            // the box that the message is about.
            box->setFocus();
        }
        return;
    }
    // Has to be read before StorePreferences() overwrites the setting, or a change could not be
    // noticed below.
    const int languageBefore = Settings().language;
    // Takes the edit style values when there is no style module, so the other settings can still
    // be stored.
    EditStyleController spare;
    EditStyleController& edit = DataStyle() ? DataStyle()->EditStyle : spare;
    StorePreferences(b, Settings(), edit);
    if (TDataStyle* style = DataStyle()) {
        // Sent after storing, so that whoever listens reads the new style.
        Q_EMIT style->editStyleChanged();
        style->SelectGridStyleSheet(b.gridStyle);
    }
    // closeEvent() runs within this call and already finds the new settings. The deletion itself
    // waits for the event loop, so the rest of the function may run; it uses only locals and the
    // shared objects.
    closeWindow();
    if (Settings().language != languageBefore)
        BroadcastLanguageChange();
    if (QWidget* main = MainForm()) {
        if (Settings().windowsColours) {
            // An empty palette drops the colours set on the main window, which then takes those of
            // the application again.
            main->setPalette(QPalette());
            if (QMdiArea* area = MainMdiArea())
                area->setBackground(QApplication::palette().brush(QPalette::Dark));
        }
        PostWindowMessage(main, WM_RECOLOUR);
    }
    // Posted, not called, so each window recolours when it handles its own events. A preferences
    // window that gets the message answers it in event() with applyColours().
    for (QWidget* child : ChildForms())
        PostWindowMessage(child, WM_RECOLOUR);
}

// Leaves without storing. As the presets and swatches change only the controls, there is nothing
// to undo.
void TSysForm::BtnCancelClick()
{
    closeWindow();
}

void TSysForm::closeWindow()
{
    // In the main window's document area the frame closes, and with it the window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

// Works from the settings in force, not from the boxes, so the window keeps its look while colours
// are being tried out. The page tabs are set up in both cases.
void TSysForm::applyColours()
{
    if (!Settings().windowsColours)
        SetupScreenColors(this, Settings().formBackground, Settings().formText);
    SetupPageTabs(m_pages);
}

// Handles the two messages that the windows of the program send each other, then hands the event
// to QWidget like any other.
bool TSysForm::event(QEvent* e)
{
    if (e->type() == WM_RETRANSLATE) {
        // The catalogue is switched first because retranslate() takes its texts through Kvel::tr.
        SetupTranslation(LanguageForSetting(Settings().language), CatalogueFolder(ProgramFolder));
        retranslate();
    } else if (e->type() == WM_RECOLOUR) {
        applyColours();
    }
    return QWidget::event(e);
}

void TSysForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The stored position is applied at the first showing only, so hiding and showing the window
    // again does not undo a move by the user. Without a style module the flag stays false and the
    // next showing tries again.
    if (!m_placed && DataStyle()) {
        m_placed = true;
        RestoreFormState(DataStyle()->FormStore, this, true, true);
    }
}

// Runs for OK and Cancel alike. It saves the window's state, then sends the idle messages to the
// pole display from the settings in force: the new ones after OK, the old ones after Cancel.
void TSysForm::closeEvent(QCloseEvent* event)
{
    if (DataStyle())
        SaveFormState(DataStyle()->FormStore, this, true, true);
    if (m_pole) {
        const RawPrintSettings raw = RawPrintSettingsFor(Settings());
        PoleDisplay(*m_pole, raw).ShowPoleIdleMessages();
    }
    event->accept();
}

// Lets the program open this window by its kind. The parent offered to the factory is not used:
// the window is made without one, finds its pole printer through the data module, and deletes
// itself on closing.
void RegisterSysForm()
{
    RegisterFormFactory(FormKind::SysForm, [](QWidget*) -> QWidget* { return new TSysForm; });
}
