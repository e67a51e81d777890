// The "Revise Item File" window.
#include "TReviseItmFileForm.h"

#include "Dialogs.h"
#include "EnterAsTab.h"
#include "Exceptions.h"
#include "FormUtils.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TMaskEdit.h"
#include "Table.h"
#include "WorkEvents.h"
#include "dUtils06.h"
#include "KvelText.h"
#include "SubCategoryList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The window gathers item limits and requested changes in its controls, turns them into a
// ReviseItemOptions and runs ItemFileReviser on it. Each revisable row is a check box tied by
// addRevised() to editors that show only while it is ticked, and options() finds the rows again by
// their untranslated captions. OkBtnClick() asks for confirmation, locks the inputs and starts the
// run, which calls progress() as it goes. progress() moves the bar, lets events through and
// returns false once a stop was asked for. While m_running is set, Cancel, Escape and closing the
// window only record that request; otherwise they close the window.
constexpr int ItemCodeLength = 15;

// The index is the price number used throughout: m_factor, m_base and the prices array in
// options() follow this same order. The texts are also the keys by which options() finds the check
// boxes.
constexpr const char* PriceCaptions[] = {
    QT_TRANSLATE_NOOP("Kvel", "Revise Regular"),
    QT_TRANSLATE_NOOP("Kvel", "Revise MSR Price"),
    QT_TRANSLATE_NOOP("Kvel", "Revise Wholesale"),
};
// options() casts the chosen position in this list to RevisePriceBase, so the order here has to
// stay that of the enum.
constexpr const char* BaseCaptions[] = {
    QT_TRANSLATE_NOOP("Kvel", "Regular Price"),
    QT_TRANSLATE_NOOP("Kvel", "MSR Price"),
    QT_TRANSLATE_NOOP("Kvel", "Wholesale Price"),
};

QDoubleSpinBox* numberBox(QWidget* parent, int decimals, double minimum, double maximum, const QString& suffix = {})
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(decimals);
    // Typed and programmatic values are both held to this range and to the decimals above, so
    // options() takes them without checking again.
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
    box->setGroupSeparatorShown(true);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QComboBox* listBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setMinimumContentsLength(10);
    return box;
}

} // namespace

// One "Revise ..." row. m_revised owns the record, while the widgets it points to belong to their
// Qt parents.
struct TReviseItmFileForm::Revised {
    // The untranslated text, compared by reviseBox() and valueEditor(), so a lookup works in
    // whatever language the box shows. Only the pointer is kept, so it must be a string literal or
    // other static text.
    const char* caption;
    QCheckBox* box;
    // Shown only while the box is ticked. The first one is what valueEditor() returns, so the list
    // must not be empty.
    QList<QWidget*> editors;
};

TReviseItmFileForm::TReviseItmFileForm(const ItemUtilityContext& context, QWidget* parent)
    : QDialog(parent)
    , m_ctx(context)
{
    setObjectName(QStringLiteral("ReviseItmFileForm"));
    // The language has to be chosen before the first caption is made, because each tr() below
    // translates once, at construction.
    if (m_ctx.selectLanguage && m_ctx.settings)
        m_ctx.selectLanguage(m_ctx.settings->language);
    setWindowTitle(tr("Revise Item File"));

    // Limits.
    auto* limits = new QGroupBox(tr("Item Limits:"), this);
    auto* limitForm = new QFormLayout(limits);
    m_start = new TMaskEdit(limits);
    m_end = new TMaskEdit(limits);
    for (TMaskEdit* e : {m_start, m_end}) {
        e->setUpperCase(true);
        e->setMaxValueLength(ItemCodeLength);
    }
    limitForm->addRow(tr("Start:"), m_start);
    limitForm->addRow(tr("End:"), m_end);
    auto* categories = new QGroupBox(tr("Limit to categories"), this);
    auto* categoryForm = new QFormLayout(categories);
    m_limitCategory = listBox(categories);
    m_limitSubCategory = listBox(categories);
    categoryForm->addRow(tr("Category"), m_limitCategory);
    categoryForm->addRow(tr("Sub-Category"), m_limitSubCategory);

    // Fields.
    auto* fields = new QGroupBox(tr("Revise following fields:"), this);
    auto* fieldGrid = new QGridLayout(fields);
    fieldGrid->setColumnStretch(1, 1);
    // These boxes hold the new value of a flag. Whether the flag is revised at all is the separate
    // box that addRevised() makes for the row.
    const auto valueBox = [fields](const char* caption) {
        auto* box = new QCheckBox(Kvel::tr(caption), fields);
        return box;
    };
    m_gst = valueBox(QT_TRANSLATE_NOOP("Kvel", "GST/HST Taxable"));
    m_pst = valueBox(QT_TRANSLATE_NOOP("Kvel", "PST Taxable"));
    m_commission = valueBox(QT_TRANSLATE_NOOP("Kvel", "Commission"));
    m_oversell = valueBox(QT_TRANSLATE_NOOP("Kvel", "Oversell"));
    m_printLabels = valueBox(QT_TRANSLATE_NOOP("Kvel", "Print labels"));
    m_pointRate = numberBox(fields, 2, -999.99, 999.99, QStringLiteral("%"));
    m_minDiscount = numberBox(fields, 2, -999.99, 999.99, QStringLiteral("%"));
    m_maxDiscount = numberBox(fields, 2, -999.99, 999.99, QStringLiteral("%"));
    m_minLevel = numberBox(fields, 0, -99999999, 99999999);
    m_maxLevel = numberBox(fields, 0, -99999999, 99999999);
    m_category = listBox(fields);
    m_subCategory = listBox(fields);
    // The order of these calls is the order of the rows on screen. options() repeats the captions
    // literally, so a changed caption must be changed there too.
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise GST Taxable"), {m_gst});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise PST Taxable"), {m_pst});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Commission"), {m_commission});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Allow Oversell"), {m_oversell});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Print Label"), {m_printLabels});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Point Rate"), {m_pointRate});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Minimum Discount"), {m_minDiscount});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Maximum Discount"), {m_maxDiscount});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Minimum Level"), {m_minLevel});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Maximum Level"), {m_maxLevel});
    addRevised(fields, QT_TRANSLATE_NOOP("Kvel", "Revise Category"), {m_category, m_subCategory});
    // This has to run before the price rows are added: they go into the same m_revised list, and
    // would otherwise be placed in this grid as well.
    for (int i = 0; i < m_revised.size(); ++i) {
        Revised* r = m_revised[i];
        fieldGrid->addWidget(r->box, i, 0);
        auto* editors = new QHBoxLayout;
        for (QWidget* w : r->editors)
            editors->addWidget(w);
        editors->addStretch();
        fieldGrid->addLayout(editors, i, 1);
    }

    // Prices.
    auto* prices = new QGroupBox(tr("Revise Item Prices"), this);
    auto* priceGrid = new QGridLayout(prices);
    for (int p = 0; p < 3; ++p) {
        m_factor[p] = numberBox(prices, 4, 0, 9999.9999);
        m_factor[p]->setValue(1.0);
        m_base[p] = listBox(prices);
        for (const char* base : BaseCaptions)
            m_base[p]->addItem(Kvel::tr(base));
        // A combo box selects its first entry as soon as it gets one, so the selection is cleared
        // to make the user choose a base price. Left unchosen, the index stays -1.
        m_base[p]->setCurrentIndex(-1);
        QCheckBox* box = addRevised(prices, PriceCaptions[p], {m_factor[p], m_base[p]});
        priceGrid->addWidget(box, p, 0);
        priceGrid->addWidget(m_factor[p], p, 1);
        priceGrid->addWidget(m_base[p], p, 2);
    }
    // The minimum is one cent, so the rounding unit passed on is never zero.
    m_roundTo = numberBox(prices, 2, 0.01, 99999.99, {});
    m_roundTo->setPrefix(QStringLiteral("$"));
    m_roundTo->setValue(0.01);
    m_remove = numberBox(prices, 2, 0, 99999.99, {});
    m_remove->setPrefix(QStringLiteral("$"));
    // At its minimum, 0, the box shows this blank in place of "$0.00".
    m_remove->setSpecialValueText(QStringLiteral(" "));
    priceGrid->addWidget(new QLabel(tr("To be rounded"), prices), 3, 0);
    priceGrid->addWidget(m_roundTo, 3, 1);
    priceGrid->addWidget(new QLabel(tr("and remove"), prices), 4, 0);
    priceGrid->addWidget(m_remove, 4, 1);

    auto* descriptions = new QGroupBox(tr("Revise descriptions"), this);
    auto* descriptionBoxes = new QVBoxLayout(descriptions);
    m_descriptions = new QCheckBox(tr("Update Item descriptions"), descriptions);
    m_additional = new QCheckBox(tr("Update Item Additional descriptions"), descriptions);
    descriptionBoxes->addWidget(m_descriptions);
    descriptionBoxes->addWidget(m_additional);

    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* left = new QVBoxLayout;
    left->addWidget(limits);
    left->addWidget(categories);
    left->addWidget(descriptions);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(fields);
    right->addWidget(prices);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // The scaled size is only a lower bound: longer translated captions widen the window through
    // its size hint.
    resize(std::max(int(ScaleToScreen(557)), sizeHint().width()), std::max(int(ScaleToScreen(349)), sizeHint().height()));
    if (m_ctx.settings && !m_ctx.settings->windowsColours)
        SetupScreenColors(this, m_ctx.settings->formBackground, m_ctx.settings->formText);
    InstallEnterAsTab(this);

    // A failed read is reported here and the window still opens, with whatever entries the lists
    // had received by then.
    try {
        fillCategories(m_limitCategory);
        fillCategories(m_category);
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
    // Connected only after the lists are filled, so filling them does not trigger a sub-category
    // lookup. Until a category is picked, the sub-category lists are empty and their current text
    // is empty too.
    connect(m_limitCategory, &QComboBox::currentTextChanged, this,
            [this](const QString& category) { fillSubCategories(m_limitSubCategory, category); });
    connect(m_category, &QComboBox::currentTextChanged, this,
            [this](const QString& category) { fillSubCategories(m_subCategory, category); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

TReviseItmFileForm::~TReviseItmFileForm()
{
    // Only the records are deleted here; the widgets go with their parents. The toggled handlers
    // hold their own copy of the editor list, not the record.
    qDeleteAll(m_revised);
}

// Makes the check box of a row, hides its editors to match the unticked start, and registers the
// row for lookup. Placing the widgets in a layout is left to the caller.
QCheckBox* TReviseItmFileForm::addRevised(QGroupBox* group, const char* caption, QList<QWidget*> editors)
{
    auto* box = new QCheckBox(Kvel::tr(caption), group);
    for (QWidget* w : editors)
        w->setVisible(false);
    connect(box, &QCheckBox::toggled, this, [editors](bool on) {
        for (QWidget* w : editors)
            w->setVisible(on);
    });
    m_revised.append(new Revised {.caption = caption, .box = box, .editors = editors});
    return box;
}

// Takes the untranslated caption and searches field and price rows alike; an unknown caption gives
// null.
QCheckBox* TReviseItmFileForm::reviseBox(const QString& caption) const
{
    for (const Revised* r : m_revised) {
        if (caption == QLatin1String(r->caption))
            return r->box;
    }
    return nullptr;
}

// Gives the first editor of the row: the category list, not the sub-category, for "Revise
// Category", and the factor for "Revise Regular".
QWidget* TReviseItmFileForm::valueEditor(const QString& caption) const
{
    for (const Revised* r : m_revised) {
        if (caption == QLatin1String(r->caption))
            return r->editors.first();
    }
    return nullptr;
}

// An empty first entry (no limit), then the category codes in order.
void TReviseItmFileForm::fillCategories(QComboBox* box)
{
    box->clear();
    box->addItem(QString());
    const std::unique_ptr<Table> categories
        = OpenTable(*m_ctx.db, QString::fromLatin1(KvelCat::TableName), QString::fromLatin1(KvelCat::ByCategoryCode), true);
    for (categories->first(); !categories->eof(); categories->next())
        box->addItem(categories->value(QString::fromLatin1(KvelCat::Code)).toString());
}

void TReviseItmFileForm::fillSubCategories(QComboBox* box, const QString& category)
{
    // Clearing first drops the previous choice, so a sub-category of another category cannot stay
    // selected.
    box->clear();
    box->addItem(QString());
    if (category.isEmpty())
        return;
    // This runs from a signal handler, and an exception must not travel out through Qt's event
    // loop, so it is reported here.
    try {
        box->addItems(SubCategoryCodes(*m_ctx.db, category));
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
}

// A field whose row is not ticked keeps its initial value in ReviseItemOptions. With "Revise
// Commission" ticked and "Commission" not, commission is set to false; with the row unticked it is
// not touched.
ReviseItemOptions TReviseItmFileForm::options() const
{
    const auto ticked = [this](const char* caption) { return reviseBox(QString::fromLatin1(caption))->isChecked(); };
    ReviseItemOptions o;
    o.startCode = m_start->value();
    o.endCode = m_end->value();
    o.limitCategory = m_limitCategory->currentText();
    o.limitSubCategory = m_limitSubCategory->currentText();
    if (ticked("Revise GST Taxable"))
        o.gstTaxable = m_gst->isChecked();
    if (ticked("Revise PST Taxable"))
        o.pstTaxable = m_pst->isChecked();
    if (ticked("Revise Commission"))
        o.commission = m_commission->isChecked();
    if (ticked("Revise Allow Oversell"))
        o.oversell = m_oversell->isChecked();
    if (ticked("Revise Print Label"))
        o.printLabels = m_printLabels->isChecked();
    if (ticked("Revise Point Rate"))
        o.pointRate = m_pointRate->value();
    if (ticked("Revise Minimum Discount"))
        o.minDiscount = m_minDiscount->value();
    if (ticked("Revise Maximum Discount"))
        o.maxDiscount = m_maxDiscount->value();
    if (ticked("Revise Minimum Level"))
        o.minimumQty = m_minLevel->value();
    if (ticked("Revise Maximum Level"))
        o.maximumQty = m_maxLevel->value();
    if (ticked("Revise Category")) {
        o.reviseCategory = true;
        o.category = m_category->currentText();
        o.subCategory = m_subCategory->currentText();
    }
    // Same order as PriceCaptions, m_factor and m_base. Factor and base are copied even for an
    // unticked row; the revise flag tells whether they were asked for.
    PriceRevision* prices[] = {&o.regular, &o.msr, &o.wholesale};
    for (int p = 0; p < 3; ++p) {
        *prices[p] = {.revise = ticked(PriceCaptions[p]),
                      .factor = m_factor[p]->value(),
                      .base = RevisePriceBase(m_base[p]->currentIndex())};
    }
    o.roundTo = Currency::fromDouble(m_roundTo->value());
    o.remove = Currency::fromDouble(m_remove->value());
    o.updateDescriptions = m_descriptions->isChecked();
    o.updateAdditionalDescriptions = m_additional->isChecked();
    return o;
}

void TReviseItmFileForm::OkBtnClick()
{
    // Events are handled during a run, so this method could be entered a second time.
    if (m_running)
        return;
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Above information is correct?"), tr("&Yes &No"))
        == QLatin1Char('N'))
        return;
    // The choices are read once, before the run, so nothing that happens to the controls later can
    // affect it.
    const ReviseItemOptions o = options();
    m_running = true;
    m_stopRequested = false;
    m_ok->hide();
    m_progress->setValue(0);
    m_progress->show();
    // Locks the inputs by their groups. Cancel and the progress bar are children of the window
    // itself and stay live.
    for (QGroupBox* group : findChildren<QGroupBox*>())
        group->setEnabled(false);

    QString failure;
    bool stopped = false;
    {
        // Declared before the revision's transaction, so that what waits runs after its end.
        WorkEvents events(this, WorkEvents::OtherWork::Waits);
        events.run();
        m_pacer.start();
        try {
            // The callback refers to locals of this block, which is sound because it is used only
            // while run() is executing.
            ItemFileReviser(*m_ctx.db).run(o, [&](qint64 done, qint64 total) { return progress(events, done, total); });
        } catch (const EAbort&) {
            // EAbort is taken as the user's stop and reported as information rather than as an
            // error.
            stopped = true;
        } catch (const Exception& e) {
            failure = e.message();
        }
    }
    if (stopped)
        ShowDialog(tr("Information"), QStringLiteral("I"), tr("Request is not processed."), tr("&Ok"));
    else if (!failure.isEmpty())
        ShowDialog(tr("Error"), QStringLiteral("H"), failure + QLatin1Char('\r') + tr("Request is not processed."),
                   tr("&Ok"));
    // Success, stop and failure all end here: the window closes in each case, and the user starts
    // again from the menu.
    m_running = false;
    BroadcastRefresh();
    accept();
}

bool TReviseItmFileForm::progress(WorkEvents& events, qint64 done, qint64 total)
{
    const int percent = WorkPacer::percentOf(done, total);
    // Many calls in a row give the same percentage, so the bar is touched only when the number
    // changes. The signal below is sent on every call.
    if (m_progress->value() != percent)
        m_progress->setValue(percent);
    Q_EMIT progressMoved(done, total);
    // Only this window takes the user's input meanwhile (its Cancel button).
    m_pacer.pace(events, percent);
    // Read last, so a stop requested by a progressMoved slot or by a Cancel click handled in
    // pace() takes effect in this same call.
    return !m_stopRequested;
}

// Names QDialog::reject() explicitly: the override below calls back into this method, and a plain
// reject() would recurse without end.
void TReviseItmFileForm::CancelBtnClick()
{
    if (m_running)
        m_stopRequested = true;
    else
        QDialog::reject();
}

// Escape reaches a dialog through reject(), so it is sent the same way as the Cancel button.
void TReviseItmFileForm::reject()
{
    CancelBtnClick();
}

void TReviseItmFileForm::closeEvent(QCloseEvent* event)
{
    // The window has to survive until the run returns, because OkBtnClick() is still on the stack
    // and uses its members. The close is refused and becomes a stop request.
    if (m_running) {
        m_stopRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
