// The two utility windows on the offscreen platform, questions answered by a script: OK's enabling as the
// codes are typed, a rename confirmed, declined and refused; the revision window's editors shown with their
// boxes, what its controls ask for, a run, and Cancel in the middle of a run. Both windows stopped by a
// click on their button while they work: painted meanwhile, nothing written, and another window's timed
// save made during the run kept.
#include "DbTestFixture.h"
#include "PostedInput.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TMaskEdit.h"
#include "TModifyItmCodeForm.h"
#include "TReviseItmFileForm.h"
#include "Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Each item is in store 0 at 10.37, a price reviseRun relies on for its expected result. A layaway
// quantity other than zero makes the rename refuse the item.
QVariantMap item(const QString& code, const char* category, double layaway = 0)
{
    return {{KvelItm::Code, code}, {KvelItm::StoreNo, 0}, {KvelItm::Category1, QString::fromLatin1(category)},
            {KvelItm::Description1, QString(code + QStringLiteral(" description"))}, {KvelItm::QtyLayAway, layaway},
            {KvelItm::RegularPrice, QVariant::fromValue(Currency::fromCents(1037))}};
}



// Another window's save on a timer: a category record written through the same connection.
class TimedSave {
public:
    // Opens the category table straight away, so that when the timer fires only the append and
    // post are left to do. The timeout handler captures this object, but it cannot outlive it: the
    // timer is a member, declared after the table, so it is destroyed first and its connection
    // goes with it.
    explicit TimedSave(Database& db)
        : m_categories(&db)
    {
        m_categories.setTableName(QString::fromLatin1(KvelCat::TableName));
        m_categories.setIndexName(QString::fromLatin1(SequentialAccessIndex));
        m_categories.open();
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_categories.append();
            m_categories.setValue(QString::fromLatin1(KvelCat::Code), QStringLiteral("SAVED"));
            m_categories.post();
        });
    }
    // A delay of zero does not save at once. The timer fires when events are next processed, so a
    // save started from a progress signal happens during the run only if the working window lets
    // events through.
    void start() { m_timer.start(0); }

private:
    Table m_categories;
    QTimer m_timer;
};

} // namespace

// The windows are driven through their real controls, and the results are read back with the
// client, so a test sees what was committed and not what a window holds. Answers to questions are
// queued on m_user before the click that raises them, because click() returns only when the whole
// run is over.
class TstItemUtilityForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void okFollowsTheCodes();
    void renameConfirmed();
    void renameDeclinedOrRefused_data();
    void renameDeclinedOrRefused();
    void reviseEditorsFollowTheirBoxes();
    void reviseOptionsFromTheControls();
    void reviseRun();
    void reviseCancelledInTheMiddle();
    void reviseStoppedByAClick();
    void renameStoppedByAClick();

private:
    // Hands the form a plain pointer to the connection. The tests keep their forms as local
    // variables, so each form is gone before cleanup closes the database.
    ItemUtilityContext context() { return {.db = m_db.get(), .programVariant = 0}; }
    QStringList codes() const
    {
        return m_fixture.client(QStringLiteral("SELECT \"Code\" FROM ") + DbTest::from(QStringLiteral("KvelItm"))
                                + QStringLiteral(" ORDER BY \"Code\""));
    }

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

// Three items, two categories and one subcategory are the base for the counts in the tests: three
// entries in the category list and two in the subcategory list, each including the empty one, and
// three more items in a run than the test itself adds. HELD has a layaway quantity of 1, so a
// rename of it is refused.
void TstItemUtilityForms::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    for (const char* table : {KvelItm::TableName, KvelItr::TableName, KvelCat::TableName, KvelDes::TableName,
                              KvelPod::TableName, KvelLyd::TableName, KvelSld::TableName})
        m_db->createTable(*GetTableDictionary(QString::fromLatin1(table)));
    QVERIFY(DbTest::insertRow(*m_db, KvelItm::dictionary(), QStringLiteral("KvelItm"), item(QStringLiteral("OLD"), "HW")));
    QVERIFY(DbTest::insertRow(*m_db, KvelItm::dictionary(), QStringLiteral("KvelItm"), item(QStringLiteral("TAKEN"), "HW")));
    QVERIFY(DbTest::insertRow(*m_db, KvelItm::dictionary(), QStringLiteral("KvelItm"),
                              item(QStringLiteral("HELD"), "PAINT", 1)));
    QVERIFY(DbTest::insertRow(*m_db, KvelCat::dictionary(), QStringLiteral("KvelCat"), {{KvelCat::Code, QStringLiteral("HW")}}));
    QVERIFY(DbTest::insertRow(*m_db, KvelCat::dictionary(), QStringLiteral("KvelCat"), {{KvelCat::Code, QStringLiteral("PAINT")}}));
    QVERIFY(DbTest::insertRow(*m_db, KvelDes::dictionary(), QStringLiteral("KvelDes"),
                              {{KvelDes::Category, QStringLiteral("HW")}, {KvelDes::SubCategory, QStringLiteral("NAILS")}}));
    m_user = std::make_unique<ScriptedDialogAnswerer>();
}

void TstItemUtilityForms::cleanup()
{
    m_user.reset();
    m_db.reset();
}

// The checks follow single keystrokes. "old" is turned into capitals by the edit and finds the
// item. "TAKEN" is an existing code, so OK stays disabled, and one Backspace makes it "TAKE",
// which is free. Another Backspace in the item code leaves "OL", which does not exist, and OK is
// disabled again.
void TstItemUtilityForms::okFollowsTheCodes()
{
    TModifyItmCodeForm form(context());
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Modify Item Code"));
    QVERIFY(!form.okButton()->isEnabled());
    QTest::keyClicks(form.itemCodeEdit(), QStringLiteral("old"));
    QCOMPARE(form.itemCodeEdit()->value(), QStringLiteral("OLD"));
    QCOMPARE(form.descriptionEdit()->text(), QStringLiteral("OLD description"));
    QVERIFY(!form.okButton()->isEnabled()); // no new code yet
    QTest::keyClicks(form.newCodeEdit(), QStringLiteral("taken"));
    QVERIFY(!form.okButton()->isEnabled());
    QTest::keyClick(form.newCodeEdit(), Qt::Key_Backspace);
    QVERIFY(form.okButton()->isEnabled());
    QTest::keyClick(form.itemCodeEdit(), Qt::Key_Backspace);
    QCOMPARE(form.descriptionEdit()->text(), QStringLiteral("Item does NOT Exist."));
    QVERIFY(!form.okButton()->isEnabled());
    // The progress group stays hidden while codes are typed; renameConfirmed checks that it
    // appears during the run.
    QVERIFY(!form.progressGroup()->isVisible());
}

// OLD has no detail rows here, yet the bars must all end at 100. A successful rename raises one
// question and no closing message, which the count of requests confirms.
void TstItemUtilityForms::renameConfirmed()
{
    TModifyItmCodeForm form(context());
    form.show();
    form.itemCodeEdit()->setValue(QStringLiteral("OLD"));
    form.newCodeEdit()->setValue(QStringLiteral("NEW"));
    // The codes were set by the program and not typed, so the check is called directly and OK is
    // up to date before it is clicked.
    form.VerifyItemCodes();
    QVERIFY(form.okButton()->isEnabled());
    m_user->press(QLatin1Char('Y'));
    bool groupShown = false;
    // Visibility is recorded while the rename reports progress, because the window has closed by
    // the time click() returns.
    connect(&form, &TModifyItmCodeForm::barMoved, this, [&] { groupShown = form.progressGroup()->isVisible(); });
    form.okButton()->click();
    QVERIFY(groupShown);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    for (int d = 0; d < RenameDetailCount; ++d)
        QCOMPARE(form.bar(RenameDetail(d))->value(), 100);
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().first().text, QStringLiteral("Above information is correct?"));
    QCOMPARE(codes(), (QStringList {"HELD", "NEW", "TAKEN"}));
}

// The message column also tells the test how many windows to expect: empty means the confirmation
// alone, and a text means an error window after it that needs its own answer.
void TstItemUtilityForms::renameDeclinedOrRefused_data()
{
    QTest::addColumn<QString>("itemCode");
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("declined") << "OLD" << QChar('N') << QString();
    QTest::newRow("item on layaway") << "HELD" << QChar('Y')
                                     << "HELD - Item has layaways. Revision not possible;Item Code not changed.";
}

// The form closes in both cases, and the item codes must be the same as before. Declining ends
// quietly after one question, while the refusal adds an error window carrying the reason and the
// statement that nothing was changed.
void TstItemUtilityForms::renameDeclinedOrRefused()
{
    QFETCH(QString, itemCode);
    QFETCH(QChar, answer);
    QFETCH(QString, message);
    const QStringList before = codes();
    TModifyItmCodeForm form(context());
    form.show();
    form.itemCodeEdit()->setValue(itemCode);
    form.newCodeEdit()->setValue(QStringLiteral("NEW"));
    form.VerifyItemCodes();
    m_user->press(answer);
    // The second answer is queued only when an error window is expected, so the script holds
    // exactly as many answers as there are windows.
    if (!message.isEmpty())
        m_user->press(QLatin1Char('O'));
    form.okButton()->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(m_user->requests().size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty()) {
        QCOMPARE(m_user->requests().last().caption, QStringLiteral("Error"));
        QCOMPARE(m_user->requests().last().text, message);
    }
    QCOMPARE(codes(), before);
}

// Clicks each box on and off again and watches its editor appear and disappear. The caption is
// passed as the failure text, so a failing round of the loop names the box concerned.
void TstItemUtilityForms::reviseEditorsFollowTheirBoxes()
{
    TReviseItmFileForm form(context());
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Revise Item File"));
    for (const char* caption : {"Revise GST Taxable", "Revise Point Rate", "Revise Maximum Level", "Revise Category",
                                "Revise Regular", "Revise Wholesale"}) {
        QWidget* editor = form.valueEditor(QString::fromLatin1(caption));
        // The pointer is tested first, so an unknown caption fails the check instead of being
        // dereferenced.
        QVERIFY2(editor && !editor->isVisible(), caption);
        form.reviseBox(QString::fromLatin1(caption))->click();
        QVERIFY2(editor->isVisible(), caption);
        form.reviseBox(QString::fromLatin1(caption))->click();
        QVERIFY2(!editor->isVisible(), caption);
    }
    // A factor of 1.0 changes nothing by itself, but the base starts with no selection, so the
    // user has to choose one. The rounding unit cannot go below 0.01, which keeps zero out of the
    // rounding.
    QCOMPARE(form.factorBox(0)->value(), 1.0);
    QCOMPARE(form.baseBox(0)->currentIndex(), -1);
    QCOMPARE(form.roundToBox()->value(), 0.01);
    QCOMPARE(form.roundToBox()->minimum(), 0.01);
    QCOMPARE(form.limitCategoryBox()->count(), 3); // none, HW, PAINT
    // The subcategory list depends on the category chosen. HW has one description record, for
    // NAILS, which follows the empty entry at index 0.
    form.limitCategoryBox()->setCurrentText(QStringLiteral("HW"));
    QCOMPARE(form.limitSubCategoryBox()->count(), 2); // none, NAILS
    QCOMPARE(form.limitSubCategoryBox()->itemText(1), QStringLiteral("NAILS"));
}

// Reads the options without showing or running the form. Fields whose boxes were not ticked must
// come out as unset, which is different from being set to false or zero.
void TstItemUtilityForms::reviseOptionsFromTheControls()
{
    TReviseItmFileForm form(context());
    QTest::keyClicks(form.startEdit(), QStringLiteral("a1"));
    form.reviseBox(QStringLiteral("Revise Commission"))->click();
    // valueEditor returns a plain widget, and the cast depends on which caption is asked for: a
    // check box for the flags, a spin box for the numbers. A caption given another kind of editor
    // needs its cast changed here.
    static_cast<QCheckBox*>(form.valueEditor(QStringLiteral("Revise Commission")))->setChecked(true);
    form.reviseBox(QStringLiteral("Revise Point Rate"))->click();
    static_cast<QDoubleSpinBox*>(form.valueEditor(QStringLiteral("Revise Point Rate")))->setValue(2.5);
    form.reviseBox(QStringLiteral("Revise MSR Price"))->click();
    // Factor and base boxes are addressed by position: 0 is Regular and 1 is MSR. In the base
    // list, index 0 means the Regular price, and -1 would mean that nothing is chosen.
    form.factorBox(1)->setValue(1.25);
    form.baseBox(1)->setCurrentIndex(0);
    form.removeBox()->setValue(0.01);
    form.descriptionsBox()->setChecked(true);
    const ReviseItemOptions o = form.options();
    QCOMPARE(o.startCode, QStringLiteral("A1"));
    QCOMPARE(o.endCode, QString());
    QCOMPARE(o.commission, std::optional<bool>(true));
    QCOMPARE(o.pointRate, std::optional<double>(2.5));
    // These are optional values, so the negation asks whether the field is absent. A GST flag set
    // to false would count as present and fail this line.
    QVERIFY(!o.gstTaxable && !o.maximumQty && !o.reviseCategory);
    QVERIFY(!o.regular.revise && o.msr.revise && !o.wholesale.revise);
    QCOMPARE(o.msr.factor, 1.25);
    QCOMPARE(o.msr.base, RevisePriceBase::Regular);
    QCOMPARE(o.remove, Currency::fromCents(1));
    QCOMPARE(o.roundTo, Currency::fromCents(1));
    QVERIFY(o.updateDescriptions && !o.updateAdditionalDescriptions);
}

// Revises the prices of the three items from init through the window: 10.37 x 1.1 = 11.407,
// rounded to 11, less 0.01 gives 10.99, stored as 109900. DISTINCT leaves one row only if all
// three got that price, so HELD is revised too: a layaway stops a rename but not a revision.
void TstItemUtilityForms::reviseRun()
{
    TReviseItmFileForm form(context());
    form.show();
    form.reviseBox(QStringLiteral("Revise Regular"))->click();
    form.factorBox(0)->setValue(1.1);
    form.baseBox(0)->setCurrentIndex(0);
    form.roundToBox()->setValue(1.0);
    form.removeBox()->setValue(0.01);
    m_user->press(QLatin1Char('Y'));
    form.okButton()->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT DISTINCT \"RegularPrice\" FROM ") + DbTest::from(QStringLiteral("KvelItm"))),
             QStringList {QStringLiteral("109900")});
}

// Cancel is clicked from inside the progress signal, so the request is already made when the
// handler returns. There are 43 items, 40 added here and three from init, so stopping at 20 leaves
// work on both sides of the stop.
void TstItemUtilityForms::reviseCancelledInTheMiddle()
{
    for (int i = 0; i < 40; ++i)
        QVERIFY(DbTest::insertRow(*m_db, KvelItm::dictionary(), QStringLiteral("KvelItm"),
                                  item(QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0')), "HW")));
    TReviseItmFileForm form(context());
    form.show();
    form.reviseBox(QStringLiteral("Revise Allow Oversell"))->click();
    static_cast<QCheckBox*>(form.valueEditor(QStringLiteral("Revise Allow Oversell")))->setChecked(true);
    connect(&form, &TReviseItmFileForm::progressMoved, this, [&](qint64 done, qint64) {
        if (done == 20) {
            QVERIFY(form.cancelButton()->isVisible());
            form.cancelButton()->click();
        }
    });
    // The first answer confirms the run and the second closes the message that the request was not
    // processed.
    m_user->press(QLatin1Char('Y')).press(QLatin1Char('O'));
    form.okButton()->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(m_user->requests().size(), 2);
    QCOMPARE(m_user->requests().last().text, QStringLiteral("Request is not processed."));
    const QString t = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("1") : QStringLiteral("true");
    // Twenty items had been passed when the run was stopped, so a count of zero shows that nothing
    // done for them was committed.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM ") + DbTest::from(QStringLiteral("KvelItm"))
                              + QStringLiteral(" WHERE \"Oversell\" = ") + t),
             QStringList {QStringLiteral("0")});
}

// Unlike the test above, the click is posted to the event queue and not called directly, so it
// reaches the button only if the run processes events while it works. The 203 items leave enough
// of the run for the click to arrive before the end.
void TstItemUtilityForms::reviseStoppedByAClick()
{
    for (int i = 0; i < 200; ++i)
        QVERIFY(DbTest::insertRow(*m_db, KvelItm::dictionary(), QStringLiteral("KvelItm"),
                                  item(QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0')), "HW")));
    TReviseItmFileForm form(context());
    form.show();
    // Paint events come only once the window is exposed, so counting them before that would prove
    // nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.reviseBox(QStringLiteral("Revise Allow Oversell"))->click();
    static_cast<QCheckBox*>(form.valueEditor(QStringLiteral("Revise Allow Oversell")))->setChecked(true);
    TimedSave otherWindow(*m_db);
    PaintCounter paints(form.progressBar());
    int paintsAtStop = 0;
    qint64 last = 0;
    connect(&form, &TReviseItmFileForm::progressMoved, this, [&](qint64 done, qint64) {
        last = done;
        // Starts the other window's save after the first item, so that most of the run is still
        // ahead when its timer comes due.
        if (done == 1)
            otherWindow.start();
        if (done == 120) {
            // The count is taken at the moment of the stop, so repaints caused later by the
            // closing message are not included.
            paintsAtStop = paints.count;
            postClick(form.cancelButton());
        }
    });
    m_user->press(QLatin1Char('Y')).press(QLatin1Char('O'));
    form.okButton()->click();
    // The click arrived with the next run of the window messages, when the bar moved on.
    QVERIFY2(last >= 120 && last <= 125, qPrintable(QString::number(last)));
    QVERIFY2(paintsAtStop >= 10, qPrintable(QString::number(paintsAtStop)));
    QCOMPARE(m_user->requests().last().text, QStringLiteral("Request is not processed."));
    QVERIFY(!m_db->inTransaction());
    const QString t = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("1") : QStringLiteral("true");
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM ") + DbTest::from(QStringLiteral("KvelItm"))
                              + QStringLiteral(" WHERE \"Oversell\" = ") + t),
             QStringList {QStringLiteral("0")});
    // The other window's record must survive the cancelled run although both use one connection.
    // QTRY_COMPARE keeps processing events while it retries, so a save that happens only after the
    // run has ended is still found.
    QTRY_COMPARE(m_fixture.client(QStringLiteral("SELECT \"Code\" FROM ") + DbTest::from(QStringLiteral("KvelCat"))
                                  + QStringLiteral(" ORDER BY \"Code\"")),
                 (QStringList {"HW", "PAINT", "SAVED"}));
}

// Thirty transactions go in chunks of ten, so the first report is 33 percent and a second one
// would be 67. The click is posted at the first report and has to take effect before the next
// chunk, which is why the list of reports must be exactly one value long.
void TstItemUtilityForms::renameStoppedByAClick()
{
    for (int i = 0; i < 30; ++i)
        QVERIFY(DbTest::insertRow(*m_db, KvelItr::dictionary(), QStringLiteral("KvelItr"),
                                  {{KvelItr::Code, QStringLiteral("OLD")}, {KvelItr::StoreNo, 0}}));
    TModifyItmCodeForm form(context());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.itemCodeEdit()->setValue(QStringLiteral("OLD"));
    form.newCodeEdit()->setValue(QStringLiteral("NEW"));
    form.VerifyItemCodes();
    TimedSave otherWindow(*m_db);
    PaintCounter paints(form.bar(RenameDetail::Transactions));
    QList<int> bars;
    connect(&form, &TModifyItmCodeForm::barMoved, this, [&](RenameDetail, int percent) {
        bars << percent;
        // Acts on the first report only. The stop button is checked here because it has to be
        // visible while the work is going on.
        if (bars.size() == 1) {
            QVERIFY(form.stopButton()->isVisible());
            otherWindow.start();
            postClick(form.stopButton());
        }
    });
    m_user->press(QLatin1Char('Y')).press(QLatin1Char('O'));
    form.okButton()->click();
    QCOMPARE(bars, QList<int> {33});
    // Even with a single report the bar must have been painted, which shows that the window was
    // redrawn during the rename and not just at its end.
    QVERIFY(paints.count > 0);
    QCOMPARE(m_user->requests().last().text, QStringLiteral("Item Code not changed."));
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(codes(), (QStringList {"HELD", "OLD", "TAKEN"}));
    // The chunk already reported is undone along with the rest, so all thirty transactions are
    // counted under the old code.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT \"Code\", COUNT(*) FROM ") + DbTest::from(QStringLiteral("KvelItr"))
                              + QStringLiteral(" GROUP BY \"Code\"")),
             QStringList {QStringLiteral("OLD|30")});
    // The category saved during the rename has to remain even though the rename itself was
    // abandoned; the retry allows for a save that comes after it.
    QTRY_COMPARE(m_fixture.client(QStringLiteral("SELECT \"Code\" FROM ") + DbTest::from(QStringLiteral("KvelCat"))
                                  + QStringLiteral(" ORDER BY \"Code\"")),
                 (QStringList {"HW", "PAINT", "SAVED"}));
}

// Widgets need a QApplication, which this main creates, unlike the one without a GUI used by the
// tests of the utilities themselves.
QTEST_MAIN(TstItemUtilityForms)
#include "tst_itemutilityforms.moc"
