// The system settings window: its tabs as rows of data (caption, field, kind of editor), the payment list,
// and the handlers.
#include "TSysSetupForm.h"

#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormUtils.h"
#include "MainFormModules.h"
#include "PageTabs.h"
#include "ProgramSettings.h"
#include "RecordBinder.h"
#include "SettingsTables.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TMaskEdit.h"
#include "WindowMessages.h"
#include "dUtils06.h"
#include "KvelText.h"
#include "GuardedHandler.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 7100;
// The English text a widget shows, kept to translate it again.
constexpr char CaptionProperty[] = "kvelCaption";
// Holds the English item texts of a choice list. retranslate matches them to the items by
// position, so both must stay in the same order.
constexpr char ChoicesProperty[] = "kvelChoices";

// Decides which widget the constructor makes for a row: Check gives a check box, Choice a combo
// box, and the other three a TMaskEdit that lineEditor sets up differently for each.
enum class Kind {
    Text,      // a line editor, as long as the field
    Password,  // a line editor showing stars
    Number,    // a number, right-aligned
    Check,     // a check box; the caption is its text
    Choice,    // a list whose item numbers are the values
};

// One line of a box, described as data. The members have defaults so that a row names just what
// differs; the designated initializers used below must follow the order in which the members are
// declared here.
struct Row {
    const char* caption = "";
    QString field = {};
    Kind kind = Kind::Text;
    int maxLength = 0;               // 0: the field's size (texts) or none (numbers)
    RecordBinder::DisplayFormat display = {};
    const char* suffix = nullptr;    // shown after the editor ("%")
    QStringList choices = {};        // English item texts of a Choice
    QString besideField = {};        // a second text editor on the same line (the currency after its name)
};

// One group box. tab is an index into TabTitles, and column is 0 or 1 because each page gets two
// column layouts; other numbers would reach past them.
struct Box {
    int tab = 0;
    int column = 0;
    const char* title = "";
    const char* note = nullptr;      // a line of text above the rows
    QList<Row> rows = {};
};

// The position of a title is the tab number used in boxes(), so a title put in between shifts the
// boxes behind it to the wrong tab. The macro merely marks the text for translation; Kvel::tr
// looks it up at run time.
const char* const TabTitles[] = {
    QT_TRANSLATE_NOOP("Kvel", "&Receipt Defaults"),         QT_TRANSLATE_NOOP("Kvel", "&Payment Defaults"),
    QT_TRANSLATE_NOOP("Kvel", "Receipt &Messages"),         QT_TRANSLATE_NOOP("Kvel", "Client/Supplier &Defaults"),
    QT_TRANSLATE_NOOP("Kvel", "Item &Defaults"),            QT_TRANSLATE_NOOP("Kvel", "Control &Numbers"),
};
// Must stay the index of "&Payment Defaults" above: the payment list and two of the boxes are
// placed by it.
constexpr int PaymentTab = 1;

// Returns a formatter that remembers the number of places. decimals(2) shows 12.5 as "12.50" and
// decimals(4) shows 1.25 as "1.2500"; a null value shows as empty text, not as zero.
RecordBinder::DisplayFormat decimals(int places)
{
    return [places](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', places); };
}

// Pairs the captions with consecutive members of a numbered field family, starting at from. The
// four mailing date captions with from 1 get MailDate(1) to MailDate(4), so the order of the
// captions decides which field each one edits.
QList<Row> numbered(std::initializer_list<const char*> captions, const NumberedField& field, int from, Kind kind)
{
    QList<Row> rows;
    int n = from;
    for (const char* caption : captions)
        rows << Row {.caption = caption, .field = field(n++), .kind = kind};
    return rows;
}

Row check(const char* caption, const char* field)
{
    return Row {.caption = caption, .field = QString::fromLatin1(field), .kind = Kind::Check};
}

// A maxLength of 0 leaves a number without a length limit, since lineEditor takes the dictionary
// size for non-numeric rows only.
Row number(const char* caption, const char* field, int maxLength = 0, RecordBinder::DisplayFormat display = {},
           const char* suffix = nullptr)
{
    return Row {.caption = caption, .field = QString::fromLatin1(field), .kind = Kind::Number, .maxLength = maxLength,
                .display = std::move(display), .suffix = suffix};
}

// Leaves the kind at Text and the length at 0, so lineEditor takes the length from the dictionary.
Row text(const char* caption, const QString& field)
{
    return Row {.caption = caption, .field = field};
}

// The empty first item is number 0, meaning no language chosen, so English is stored as 1 and
// French as 2.
QStringList languages()
{
    return {QString(), QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "English")),
            QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "French"))};
}

// Every box of the tabs but the payment list, in the order they are laid out.
QList<Box> boxes()
{
    using namespace KvelDef;
    const QString def = QString();
    // Boxes with the same tab and column are stacked in the order in which they are appended, so
    // moving an entry here moves it on the screen.
    QList<Box> list;
    list << Box {.tab = 0, .title = QT_TRANSLATE_NOOP("Kvel", "Options"), .rows = {
        check(QT_TRANSLATE_NOOP("Kvel", "Print Salesperson Name"), PrintSalesPerson),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Client Name"), PrintClientName),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Date on invoices"), PrintDate),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Time on invoices"), PrintTime),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Transaction Number"), PrintReceiptNo),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Daily Receipt Number"), PrintDayReceiptNo),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Discount Details"), PrintDiscount),
        check(QT_TRANSLATE_NOOP("Kvel", "Print English Receipt"), PrintEngReceipt),
        check(QT_TRANSLATE_NOOP("Kvel", "Attach Date Code to Day Receipt No"), PrintDateCode)}};
    // With no caption the combo box takes the whole line, and the box title serves as its label.
    // The items count from 0, so "Both Descriptions" is 2.
    list << Box {.tab = 0, .title = QT_TRANSLATE_NOOP("Kvel", "Default Item Descriptions on Receipts"), .rows = QList<Row> {
        Row {.field = QString::fromLatin1(PrintDescription), .kind = Kind::Choice,
             .choices = {QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Description #1")),
                         QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Description #2")),
                         QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Both Descriptions"))}}}};
    // The list type is written out because a bare brace list cannot be added to the list that
    // numbered returns. The result is thirteen rows: one check box for the additional descriptions
    // and twelve numbered ones.
    list << Box {.tab = 0, .column = 1, .title = "", .rows = QList<Row> {
        check(QT_TRANSLATE_NOOP("Kvel", "Receipts include the following additional descriptions."), PrintAddDescr)}
        + numbered({QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #1"), QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #2"),
                    QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #3"), QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #4"),
                    QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #5"), QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #6"),
                    QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #7"), QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #8"),
                    QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #9"), QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #10"),
                    QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #11"), QT_TRANSLATE_NOOP("Kvel", "Print Add. Descr. #12")},
                   PrintAddDescrN, 1, Kind::Check)};
    // "Maximum Discount" in this box is the field MaxAddDiscount. It is not the MaxDiscount of the
    // item tab, whose range SystemSettings checks as it is typed.
    list << Box {.tab = 0, .column = 1, .title = QT_TRANSLATE_NOOP("Kvel", "Additional discount on sale"), .rows = {
        text(QT_TRANSLATE_NOOP("Kvel", "Additional Discount Description"), QString::fromLatin1(AddDiscountDescr)),
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Password"), .field = QString::fromLatin1(AddDiscountPass),
             .kind = Kind::Password},
        number(QT_TRANSLATE_NOOP("Kvel", "Maximum Discount"), MaxAddDiscount, 0, decimals(2), "%"),
        check(QT_TRANSLATE_NOOP("Kvel", "Print additional discount of each line"), PrintAddDiscount),
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Password for Full Discount (100%)"),
             .field = QString::fromLatin1(AddFullDiscountPass), .kind = Kind::Password}}};
    // The captions count from 1 and the codes from 0, so "9." edits payment type 8 and "12." edits
    // payment type 11.
    list << Box {.tab = PaymentTab, .column = 1, .title = QT_TRANSLATE_NOOP("Kvel", "Definable Payment Types:"),
                 .note = QT_TRANSLATE_NOOP("Kvel", "These are the payment types which can be modified."),
                 .rows = numbered({"9.", "10.", "11.", "12."}, PaymentType, 8, Kind::Text)};
    // Each currency line holds two fields, the payment type name and the currency beside it. Codes
    // 60 and 70 also stand in the payment list, while 50 is not among PaymentRanks::Codes and so
    // has no rank.
    list << Box {.tab = PaymentTab, .column = 1, .title = QT_TRANSLATE_NOOP("Kvel", "Currency Type and Rates:"), .rows = {
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Main Currency:"), .field = QString::fromLatin1(PaymentType50),
             .besideField = QString::fromLatin1(MainCurrency)},
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Second Currency:"), .field = QString::fromLatin1(PaymentType60),
             .besideField = QString::fromLatin1(Currency1)},
        number(QT_TRANSLATE_NOOP("Kvel", "Exchange Rate"), CurrRate1, 0, decimals(4)),
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Third Currency:"), .field = QString::fromLatin1(PaymentType70),
             .besideField = QString::fromLatin1(Currency2)},
        number(QT_TRANSLATE_NOOP("Kvel", "Exchange Rate"), CurrRate2, 0, decimals(4))}};
    // Kept in a variable because the top and the bottom message use the same six captions, each
    // with the numbers 1 to 6 of its own field family.
    const auto lines = {QT_TRANSLATE_NOOP("Kvel", "1. Line:"), QT_TRANSLATE_NOOP("Kvel", "2. Line:"),
                        QT_TRANSLATE_NOOP("Kvel", "3. Line:"), QT_TRANSLATE_NOOP("Kvel", "4. Line:"),
                        QT_TRANSLATE_NOOP("Kvel", "5. Line:"), QT_TRANSLATE_NOOP("Kvel", "6. Line:")};
    list << Box {.tab = 2, .title = QT_TRANSLATE_NOOP("Kvel", "Top Message"), .rows = numbered(lines, TopMsg, 1, Kind::Text)};
    list << Box {.tab = 2, .title = QT_TRANSLATE_NOOP("Kvel", "Bottom Message"),
                 .rows = numbered(lines, BottomMsg, 1, Kind::Text)};
    // An empty title groups the rows without a heading; remember stores nothing for it, so
    // retranslate leaves the box alone.
    list << Box {.tab = 2, .column = 1, .title = "", .rows = {
        text(QT_TRANSLATE_NOOP("Kvel", "Credit Note Message"), QString::fromLatin1(CreditNoteMessage)),
        text(QT_TRANSLATE_NOOP("Kvel", "Layaway Message"), QString::fromLatin1(LayawayMessage))}};
    list << Box {.tab = 2, .column = 1, .title = QT_TRANSLATE_NOOP("Kvel", "Print Receipts"), .rows = {
        text(QT_TRANSLATE_NOOP("Kvel", "Mark second copy:"), QString::fromLatin1(SecondCopyMessage)),
        text(QT_TRANSLATE_NOOP("Kvel", "Mark additional copies"), QString::fromLatin1(AddCopyMessage))}};
    list << Box {.tab = 3, .title = QT_TRANSLATE_NOOP("Kvel", "Repair Defaults"), .rows = {
        number(QT_TRANSLATE_NOOP("Kvel", "Enter Date Promised number of days after date entered"), RepDatePromised, 5),
        check(QT_TRANSLATE_NOOP("Kvel", "GST/HST Taxable"), RepGSTTaxable),
        check(QT_TRANSLATE_NOOP("Kvel", "PST Taxable"), RepPSTTaxable),
        check(QT_TRANSLATE_NOOP("Kvel", "Commission"), RepCommission)}};
    list << Box {.tab = 3, .title = QT_TRANSLATE_NOOP("Kvel", "Client Defaults:"), .rows = QList<Row> {
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Language:"), .field = QString::fromLatin1(CusLanguage),
             .kind = Kind::Choice, .choices = languages()},
        check(QT_TRANSLATE_NOOP("Kvel", "Print Labels"), PrintCusLabels),
        check(QT_TRANSLATE_NOOP("Kvel", "Point System"), CusPointSystem)}
        + numbered({QT_TRANSLATE_NOOP("Kvel", "Mailing Date #1:"), QT_TRANSLATE_NOOP("Kvel", "Mailing Date #2:"),
                    QT_TRANSLATE_NOOP("Kvel", "Mailing Date #3:"), QT_TRANSLATE_NOOP("Kvel", "Mailing Date #4:")},
                   MailDate, 1, Kind::Text)};
    // Repeats captions of the client box but edits the supplier's own fields, so the two languages
    // and label settings are independent.
    list << Box {.tab = 3, .column = 1, .title = QT_TRANSLATE_NOOP("Kvel", "Supplier Defaults"), .rows = {
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Language:"), .field = QString::fromLatin1(SupLanguage),
             .kind = Kind::Choice, .choices = languages()},
        check(QT_TRANSLATE_NOOP("Kvel", "Print Labels"), PrintSupLabels),
        number(QT_TRANSLATE_NOOP("Kvel", "Price/Cost Ratio"), DefPriceCostRatio, 0, decimals(4)),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Prices On Purchase Orders"), PrintPricesOnPOs)}};
    list << Box {.tab = 4, .title = QT_TRANSLATE_NOOP("Kvel", "Item Defaults"), .rows = {
        number(QT_TRANSLATE_NOOP("Kvel", "Category Length:"), CatLength, 2),
        number(QT_TRANSLATE_NOOP("Kvel", "Item Length:"), ItemLength, 2),
        number(QT_TRANSLATE_NOOP("Kvel", "Quantity Decimal:"), QtyDecimal, 2),
        check(QT_TRANSLATE_NOOP("Kvel", "GST/HST Taxable"), ItmGSTTaxable),
        check(QT_TRANSLATE_NOOP("Kvel", "PST Taxable"), ItmPSTTaxable),
        check(QT_TRANSLATE_NOOP("Kvel", "Commission"), ItmCommission),
        check(QT_TRANSLATE_NOOP("Kvel", "Print Labels"), PrintItmLabels),
        number(QT_TRANSLATE_NOOP("Kvel", "Maximum Discount:"), MaxDiscount, 0, decimals(2), "%"),
        number(QT_TRANSLATE_NOOP("Kvel", "Item Point Rate:"), ItmPointRate, 0, decimals(2), "%"),
        text(QT_TRANSLATE_NOOP("Kvel", "Cost Label:"), QString::fromLatin1(CostLabel)),
        number(QT_TRANSLATE_NOOP("Kvel", "Maximum Level:"), MaximumQty, 0, decimals(0)),
        number(QT_TRANSLATE_NOOP("Kvel", "Minimum Level:"), MinimumQty, 0, decimals(0)),
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Retail Price:"), .field = QString::fromLatin1(RetailPrice),
             .kind = Kind::Choice,
             .choices = {QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Regular Price")),
                         QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "MSR Price")),
                         QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Wholesale Price"))}}}};
    // Caption and field number agree here, "1." being Description(1), unlike the payment types,
    // where they differ by one.
    list << Box {.tab = 4, .column = 1, .title = QT_TRANSLATE_NOOP("Kvel", "Additional Item description:"),
                 .rows = numbered({"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9.", "10.", "11.", "12."},
                                  Description, 1, Kind::Text)};
    // The position of an item is the value stored: "Allow" is 0 and "Do not allow" is 3. A choice
    // inserted between them would change the meaning of settings already saved.
    list << Box {.tab = 4, .column = 1, .title = "", .rows = {
        Row {.caption = QT_TRANSLATE_NOOP("Kvel", "Quantity Verification for Oversold Items:"),
             .field = QString::fromLatin1(QtyVerification), .kind = Kind::Choice,
             .choices = {QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Allow")),
                         QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Allow with message")),
                         QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Allow certain users")),
                         QStringLiteral(QT_TRANSLATE_NOOP("Kvel", "Do not allow"))}},
        check(QT_TRANSLATE_NOOP("Kvel", "Strict Discount"), StrictDiscount)}};
    list << Box {.tab = 4, .column = 1, .title = QT_TRANSLATE_NOOP("Kvel", "Price Descriptions:"), .rows = {
        text(QT_TRANSLATE_NOOP("Kvel", "Price #1"), QString::fromLatin1(DescPrice1)),
        text(QT_TRANSLATE_NOOP("Kvel", "Price #2"), QString::fromLatin1(DescPrice2)),
        text(QT_TRANSLATE_NOOP("Kvel", "Price #3"), QString::fromLatin1(DescPrice3))}};
    list << Box {.tab = 5, .title = QT_TRANSLATE_NOOP("Kvel", "Control Numbers:"), .rows = {
        number(QT_TRANSLATE_NOOP("Kvel", "Last Layaway No."), LastLayawayNo, 10),
        number(QT_TRANSLATE_NOOP("Kvel", "Last Credit No."), LastCreditNo, 10),
        number(QT_TRANSLATE_NOOP("Kvel", "Last Repair No."), LastRepairNo, 10),
        number(QT_TRANSLATE_NOOP("Kvel", "Last Transfer Out No."), LastTransferOutNo, 10),
        number(QT_TRANSLATE_NOOP("Kvel", "Last Transfer In No."), LastTransferInNo, 10),
        number(QT_TRANSLATE_NOOP("Kvel", "Last Purchase Order No:"), NextPOrderNo, 10),
        number(QT_TRANSLATE_NOOP("Kvel", "Last Barcode No:"), LastBarcodeNo, 10)}};
    Q_UNUSED(def);
    return list;
}

// Marks a widget for retranslate. A null or empty caption sets no property, which is how a widget
// without text of its own is passed over.
void remember(QWidget* widget, const char* caption)
{
    if (caption && *caption)
        widget->setProperty(CaptionProperty, QString::fromUtf8(caption));
}

// A line editor for a field: texts as long as the field, numbers right-aligned.
TMaskEdit* lineEditor(QWidget* parent, const TableDictionary& dictionary, const Row& row, const QString& field)
{
    auto* edit = new TMaskEdit(parent);
    int length = row.maxLength;
    // A length given in the row wins over the dictionary. A text row without one takes the size of
    // its field, so a size of 30 allows 30; a field that the dictionary does not know gets no
    // limit.
    if (length == 0 && row.kind != Kind::Number)
        if (const FieldDef* def = dictionary.field(field))
            length = def->size;
    if (length > 0)
        edit->setMaxValueLength(length);
    if (row.kind == Kind::Password)
        edit->setEchoMode(QLineEdit::Password);
    if (row.kind == Kind::Number)
        edit->setAlignment(Qt::AlignRight);
    return edit;
}

}  // namespace

// Builds in a fixed order: pages, payment list, boxes, then the stretches and buttons. The payment
// list comes before the boxes because showRanks needs its widgets. Texts, ranks and colours are
// filled in at the end, when the widgets they act on exist.
TSysSetupForm::TSysSetupForm(TData& data, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::make_unique<SystemSettings>(data))
{
    setObjectName(QStringLiteral("TSysSetupForm"));
    m_settings->setRefreshNotifier(BroadcastRefresh);
    // The binder edits the record held by m_settings, which the initializer list has already made.
    m_binder = new RecordBinder(m_settings->defaults(), this);
    const TableDictionary dictionary = KvelDef::dictionary();

    // Each tab scrolls when the document area is smaller than its boxes, so the buttons stay in sight.
    m_tabs = new QTabWidget(this);
    // Keeps the inner page of each tab by tab number, because m_tabs itself holds the scroll areas
    // around the pages.
    QList<QWidget*> pages;
    for (const char* title : TabTitles) {
        auto* scroll = new QScrollArea(m_tabs);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* page = new QWidget(scroll);
        auto* columns = new QHBoxLayout(page);
        // Both columns have stretch 1 and so share the width equally. They are made empty here,
        // and the boxes find them later by position.
        columns->addLayout(new QVBoxLayout, 1);
        columns->addLayout(new QVBoxLayout, 1);
        scroll->setWidget(page);
        m_tabs->addTab(scroll, Kvel::tr(title));
        pages << page;
    }
    // The casts hold because the loop above puts two vertical layouts, and nothing else, into the
    // layout of each page. Another item added there would break them.
    const auto column = [&pages](int tab, int c) {
        return static_cast<QVBoxLayout*>(pages.at(tab)->layout()->itemAt(c)->layout());
    };
    buildPaymentList(pages.at(PaymentTab));

    // The list from boxes() lives as long as this loop. What is needed afterwards, such as
    // captions and choices, is copied into the widgets as properties.
    for (const Box& b : boxes()) {
        QWidget* tab = pages.at(b.tab);
        auto* box = new QGroupBox(Kvel::tr(b.title), tab);
        remember(box, b.title);
        auto* form = new QFormLayout(box);
        if (b.note) {
            auto* note = new QLabel(Kvel::tr(b.note), box);
            note->setWordWrap(true);
            remember(note, b.note);
            form->addRow(note);
        }
        for (const Row& row : b.rows) {
            QWidget* editor = nullptr;
            QWidget* shown = nullptr;  // what the form lays out: the editor, or the editor with its neighbours
            // A check box carries its own caption, so it takes the full line without a label and
            // skips the layout steps below.
            if (row.kind == Kind::Check) {
                auto* boxCheck = new QCheckBox(Kvel::tr(row.caption), box);
                remember(boxCheck, row.caption);
                m_binder->bind(boxCheck, row.field);
                form->addRow(boxCheck);
                // Field names are put into m_editors in lower case, here and at the other inserts,
                // so a lookup must lower its name as well.
                m_editors.insert(row.field.toLower(), boxCheck);
                continue;
            }
            if (row.kind == Kind::Choice) {
                auto* list = new QComboBox(box);
                // Property and items are filled from the same list in the same order, which lets
                // retranslate pair entry i with item i.
                list->setProperty(ChoicesProperty, row.choices);
                for (const QString& choice : row.choices)
                    list->addItem(Kvel::tr(choice.toUtf8().constData()));
                // Bound after the items are in place, since a combo box cannot select an item
                // number that it does not have yet.
                m_binder->bind(list, row.field);
                editor = shown = list;
            } else {
                TMaskEdit* edit = lineEditor(box, dictionary, row, row.field);
                m_binder->bind(edit, row.field, row.display);
                editor = shown = edit;
                // A form line takes one widget beside its label, so an editor with a suffix or a
                // second editor is moved into a container. shown then points to the container,
                // while editor stays the input itself, for the label's buddy and for m_editors.
                if (row.suffix || !row.besideField.isEmpty()) {
                    shown = new QWidget(box);
                    auto* line = new QHBoxLayout(shown);
                    line->setContentsMargins(0, 0, 0, 0);
                    edit->setParent(shown);
                    // Against the 1 of a second editor, the stretch of 3 gives this one about
                    // three quarters of the line. A suffix label has no stretch and keeps its own
                    // width.
                    line->addWidget(edit, 3);
                    if (row.suffix)
                        line->addWidget(new QLabel(QString::fromUtf8(row.suffix), shown));
                    if (!row.besideField.isEmpty()) {
                        // The default row stands for plain text without a set length, so this
                        // editor takes its limit from besideField and not from the main field of
                        // the line.
                        TMaskEdit* beside = lineEditor(shown, dictionary, Row {}, row.besideField);
                        m_binder->bind(beside, row.besideField);
                        line->addWidget(beside, 1);
                        m_editors.insert(row.besideField.toLower(), beside);
                    }
                }
            }
            if (*row.caption) {
                auto* label = new QLabel(Kvel::tr(row.caption), box);
                remember(label, row.caption);
                label->setBuddy(editor);
                form->addRow(label, shown);
            } else {
                form->addRow(shown);
            }
            m_editors.insert(row.field.toLower(), editor);
        }
        column(b.tab, b.column)->addWidget(box);
    }
    // Added after all the boxes so that the spare height gathers below them; added earlier, it
    // would open a gap between them.
    for (int t = 0; t < m_tabs->count(); ++t)
        for (int c = 0; c < 2; ++c)
            column(t, c)->addStretch(1);

    // clicked fires when the user operates the box, not when code sets its state. Loading the
    // record into the form therefore does not overwrite the three payment names.
    if (auto* english = qobject_cast<QCheckBox*>(editorFor(QString::fromLatin1(KvelDef::PrintEngReceipt))))
        connect(english, &QCheckBox::clicked, this,
                [this](bool on) { Guarded([this, on] { m_settings->PrintEnglishReceiptChanged(on); }); });
    // SystemSettings loaded its ranks in its own constructor, before this connection existed, so
    // the first display needs the direct showRanks call at the end.
    connect(m_settings.get(), &SystemSettings::ranksChanged, this, &TSysSetupForm::showRanks);

    auto* buttons = new QHBoxLayout;
    // Adds a button with its remembered caption. The buttons stand in the order of the calls, and
    // the stretch between them separates the two data buttons from the rest.
    const auto addButton = [&](const char* caption, void (TSysSetupForm::*handler)()) {
        auto* button = new QPushButton(Kvel::tr(caption), this);
        remember(button, caption);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    addButton(QT_TRANSLATE_NOOP("Kvel", "Export System Data"), &TSysSetupForm::BtnExportClick);
    addButton(QT_TRANSLATE_NOOP("Kvel", "Import System Data"), &TSysSetupForm::BtnImportClick);
    buttons->addStretch(1);
    addButton(QT_TRANSLATE_NOOP("Kvel", "&OK"), &TSysSetupForm::BtnOkClick)->setDefault(false);
    addButton(QT_TRANSLATE_NOOP("Kvel", "&Apply"), &TSysSetupForm::BtnApplyClick);
    addButton(QT_TRANSLATE_NOOP("Kvel", "&Cancel"), &TSysSetupForm::BtnCancelClick);
    // Made by hand because addButton takes a member function of the form, and help runs a lambda
    // instead.
    auto* help = new QPushButton(Kvel::tr("&Help"), this);
    remember(help, QT_TRANSLATE_NOOP("Kvel", "&Help"));
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(HelpContext); });
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    m_tabs->setCurrentIndex(0);
    InstallEnterAsTab(this, {m_payments});
    // buildPaymentList leaves its group box and its two buttons without text. This call fills them
    // from their remembered captions and sets the window title and the table headers.
    retranslate();
    showRanks();
    applyColours();
    resize(int(ScaleToScreen(780)), int(ScaleToScreen(520)));
}

TSysSetupForm::~TSysSetupForm() = default;

// Fills the first column of the given page and sets m_payments, m_moveUp and m_moveDown. showRanks
// and retranslate use these without a check, so this has to run before either of them.
void TSysSetupForm::buildPaymentList(QWidget* tab)
{
    auto* column = static_cast<QVBoxLayout*>(tab->layout()->itemAt(0)->layout());
    auto* box = new QGroupBox(tab);
    remember(box, QT_TRANSLATE_NOOP("Kvel", "Payment Types"));
    auto* grid = new QGridLayout(box);
    // The table has its fourteen rows from the start, and showRanks replaces the cells without
    // adding or removing rows.
    m_payments = new QTableWidget(PaymentRanks::Count, 2, box);
    m_payments->setObjectName(QStringLiteral("PayGrid"));
    m_payments->verticalHeader()->hide();
    // One whole row is selected at a time and cells cannot be typed in, so the order changes
    // through the two move buttons.
    m_payments->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_payments->setSelectionMode(QAbstractItemView::SingleSelection);
    m_payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_payments->horizontalHeader()->setStretchLastSection(true);
    m_payments->setColumnWidth(0, int(ScaleToScreen(45)));
    // The lambda takes the first of the signal's four numbers, the new row. It is -1 when no cell
    // is current; passed on, that would be clamped to 0 and silently make the first payment type
    // current.
    connect(m_payments, &QTableWidget::currentCellChanged, this,
            [this](int row) { if (row >= 0) m_settings->SetCurrentRank(row); });
    m_moveUp = new QPushButton(box);
    m_moveDown = new QPushButton(box);
    remember(m_moveUp, QT_TRANSLATE_NOOP("Kvel", "Move Up"));
    remember(m_moveDown, QT_TRANSLATE_NOOP("Kvel", "Move Dn"));
    connect(m_moveUp, &QPushButton::clicked, this, &TSysSetupForm::BtnMoveUpClick);
    connect(m_moveDown, &QPushButton::clicked, this, &TSysSetupForm::BtnMoveDnClick);
    // The table spans three grid rows and the buttons stand in the first two. The third row has
    // the stretch, which keeps the buttons together at the top.
    grid->addWidget(m_payments, 0, 0, 3, 1);
    grid->addWidget(m_moveUp, 0, 1);
    grid->addWidget(m_moveDown, 1, 1);
    grid->setRowStretch(2, 1);
    // The stretch lets the list grow with the window, sharing the spare height with the stretch
    // that the constructor later adds below it.
    column->addWidget(box, 1);
}

// Draws the whole list again from the ranks in m_settings, after a load, a move or a change of the
// current row. The table keeps no order of its own.
void TSysSetupForm::showRanks()
{
    const PaymentRanks& ranks = m_settings->ranks();
    // Setting the current cell below would send currentCellChanged and be taken for a choice by
    // the user. The blocker ends with the function.
    const QSignalBlocker quiet(m_payments);
    for (int row = 0; row < ranks.rows().size(); ++row) {
        auto* rank = new QTableWidgetItem(QString::number(row + 1));
        rank->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns the items and deletes the one that it replaces, so repeated drawing does
        // not pile them up.
        m_payments->setItem(row, 0, rank);
        m_payments->setItem(row, 1, new QTableWidgetItem(ranks.rows().at(row).description));
    }
    m_payments->setCurrentCell(ranks.current(), 1);
    // At row index 0 "Move Up" is greyed, at row index 13 "Move Dn".
    m_moveUp->setEnabled(ranks.canMoveUp());
    m_moveDown->setEnabled(ranks.canMoveDown());
}

// Changes the texts of the existing widgets in place, so the bindings to the record stay as they
// are and a change of language needs no new form.
void TSysSetupForm::retranslate()
{
    setWindowTitle(Kvel::tr("System Settings"));
    // One tab was added for each title in the same order, so t serves as the index of both.
    for (int t = 0; t < m_tabs->count(); ++t)
        m_tabs->setTabText(t, Kvel::tr(TabTitles[t]));
    m_payments->setHorizontalHeaderLabels({Kvel::tr("Rank"), Kvel::tr("Description")});
    for (QWidget* w : findChildren<QWidget*>()) {
        // The search also finds widgets that Qt creates inside its own controls. They lack the
        // property, give an empty caption and are left as they are.
        const QByteArray caption = w->property(CaptionProperty).toString().toUtf8();
        if (!caption.isEmpty()) {
            // The three classes set their text through different methods. QAbstractButton covers
            // the push buttons and the check boxes alike.
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(Kvel::tr(caption.constData()));
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                box->setTitle(Kvel::tr(caption.constData()));
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setText(Kvel::tr(caption.constData()));
        }
        // Item texts are replaced one by one, because clearing the list and filling it again would
        // lose the current item.
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            const QStringList choices = list->property(ChoicesProperty).toStringList();
            for (int i = 0; i < choices.size() && i < list->count(); ++i)
                list->setItemText(i, Kvel::tr(choices.at(i).toUtf8().constData()));
        }
    }
}

// The form colours are set just when the program does not use the Windows colours; the page tabs
// are set up in both cases, after the form.
void TSysSetupForm::applyColours()
{
    const ProgramSettings& s = Settings();
    if (!s.windowsColours)
        SetupScreenColors(this, s.formBackground, s.formText);
    SetupPageTabs(m_tabs);
}

// Hands what is still pending in the editors to the record before saving it. Save alone would work
// on the record without that last entry.
bool TSysSetupForm::save()
{
    BounceFocus(this);
    // A refused commit ends here, so nothing is saved and BtnOkClick leaves the window open.
    if (!m_binder->commitPending())
        return false;
    return m_settings->Save();
}

// In the main window's document area the frame around the window closes (and closes the window).
void TSysSetupForm::closeWindow()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TSysSetupForm::BtnOkClick()
{
    // Closing runs Cancel through closeEvent. That is harmless after a successful save, but after
    // a refused one it would drop the changes, so the window closes on true alone.
    if (save())
        closeWindow();
}

void TSysSetupForm::BtnApplyClick()
{
    // The result is not needed, as the window stays open either way.
    save();
}

void TSysSetupForm::BtnCancelClick()
{
    // Nothing is undone here, because closeEvent calls Cancel. Closing the window by its frame
    // therefore drops the changes in the same way.
    closeWindow();
}

void TSysSetupForm::BtnMoveUpClick()
{
    // No redraw is needed here: the move emits ranksChanged, which is connected to showRanks.
    m_settings->MoveUp();
}

void TSysSetupForm::BtnMoveDnClick()
{
    m_settings->MoveDown();
}

// Commits the editors as save does but leaves the saving to ExportSystemData, which saves when
// something was modified. Without the commit, a pending entry would be missing from that test and
// from the exported data.
void TSysSetupForm::BtnExportClick()
{
    BounceFocus(this);
    if (m_binder->commitPending())
        m_settings->ExportSystemData(Settings().exportDir);
}

// Runs the same steps as the export. The payment list needs no call here, since a successful
// import loads the ranks again and ranksChanged redraws them.
void TSysSetupForm::BtnImportClick()
{
    BounceFocus(this);
    if (m_binder->commitPending())
        m_settings->ImportSystemData(Settings().exportDir);
}

// Answers three messages of the program and returns true to mark them as handled; other events go
// on to QWidget, without which the window would not paint or react to input.
bool TSysSetupForm::event(QEvent* e)
{
    if (e->type() == WM_REFRESHDATA) {
        Guarded([this] { m_settings->RefreshData(); });
        return true;
    }
    if (e->type() == WM_RECOLOUR) {
        // The colours are read from the settings at this moment, so the settings must already hold
        // the new ones when the message arrives.
        applyColours();
        return true;
    }
    if (e->type() == WM_RETRANSLATE) {
        retranslate();
        return true;
    }
    return QWidget::event(e);
}

// Runs at each showing of the window, but m_placed lets the stored form state be restored at the
// first one alone. Restoring it again would undo what the user has since moved or resized.
void TSysSetupForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_placed)
        return;
    m_placed = true;
    // Without a DataStyle the window keeps the size set in the constructor.
    if (DataStyle())
        RestoreFormState(DataStyle()->FormStore, this, true, true);
}

void TSysSetupForm::closeEvent(QCloseEvent* e)
{
    // Closing drops what was not saved.
    m_settings->Cancel();
    // An Exception from storing the form state is shown and goes no further, so that it cannot
    // leave an event handler, which Qt does not support.
    try {
        if (DataStyle())
            SaveFormState(DataStyle()->FormStore, this, true, true);
    } catch (const Exception& ex) {
        ShowDialog(Kvel::tr("Error"), QStringLiteral("H"), ex.message(), Kvel::tr("&Ok"));
    }
    // Also reached after that error, so a form state that could not be stored does not keep the
    // window open.
    e->accept();
}

// Registers a maker, not a window: a form is built each time the factory is called. Data() is read
// at that call, so it must point to the data by then, though not yet when this function runs.
void RegisterSysSetupForm()
{
    RegisterFormFactory(FormKind::SysSetupForm, [](QWidget*) -> QWidget* { return new TSysSetupForm(*Data()); });
}
