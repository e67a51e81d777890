// The small controls on screen (offscreen): the search box's delay and nearest-key display, the index
// chooser, the find dialog continuing after a match and stopping when closed, the caption label's fit,
// the printer chooser and the folder picker.
#include "BrowseForFolder.h"
#include "MemoryCursorSource.h"
#include "ScriptedDialogAnswerer.h"
#include "TDBFindDlg.h"
#include "TEZLabel.h"
#include "TdIndexSelect.h"
#include "TdPrinterSelect.h"
#include "TdSearchEdit.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Builds a new table for the calling test, which owns it, while the controls are only handed a raw
// pointer. The four rows are already in Code order. "banana" occurs in row 1 and also in the
// Description of row 3, which gives the find test two records to match.
std::unique_ptr<MemoryCursorSource> fruitSource()
{
    auto source
        = std::make_unique<MemoryCursorSource>(QList<MemoryCursorSource::Column> { { "Code", FieldType::ShortString },
                                                   { "Description", FieldType::ShortString } },
            QList<QVariantList> { { "APPLE", "Red apple" }, { "BANANA", "Yellow banana" }, { "CHERRY", "Dark cherry" },
                { "DATE", "Dried banana" } });
    source->addIndex(QStringLiteral("By Code"), { QStringLiteral("Code") });
    source->addIndex(QStringLiteral("By Description"), { QStringLiteral("Description") });
    return source;
}

// Counts the refresh messages a window receives.
class RefreshCounter : public QWidget {
public:
    int refreshes = 0;

protected:
    bool event(QEvent* e) override
    {
        // Counts here and then still passes the event on, so the widget's normal handling is
        // unchanged.
        if (e->type() == WM_REFRESHDATA)
            ++refreshes;
        return QWidget::event(e);
    }
};

} // namespace

// Qt Test runs the private slots as test functions, and printerSelect_data supplies the rows for
// printerSelect through its name. The class has no fields, so no state passes from one test to the
// next.
class TstSearchControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchEditWaitsForTheDelay();
    void searchEditShowsNearestKey();
    void searchEditFollowsTableState();
    void indexSelect();
    void findContinuesAfterMatch();
    void findStopsWhenClosed();
    void labelBestFitShrinks();
    void labelLeftTopShadeLock();
    void printerSelect_data();
    void printerSelect();
    void browseForFolder();
};

void TstSearchControls::searchEditWaitsForTheDelay()
{
    auto source = fruitSource();
    TdSearchEdit edit;
    edit.setDataSource(source.get());
    edit.setKeyDelay(150);
    edit.setKeyDelay(-1); // ignored
    QCOMPARE(edit.KeyDelay(), 150);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, QStringLiteral("ch"));
    // Checked straight after typing, while the 150 delay is still running, so the table must still
    // be on its first row.
    QCOMPARE(source->value("Code").toString(), QStringLiteral("APPLE")); // not yet
    QTRY_COMPARE_WITH_TIMEOUT(source->value("Code").toString(), QStringLiteral("CHERRY"), 2000);
    QCOMPARE(edit.text(), QStringLiteral("CHERRY"));
    // The typed "ch" matched CHERRY despite its case. The box completes the key and selects the
    // part that was not typed, so the next keystroke would replace "ERRY".
    QCOMPARE(edit.selectedText(), QStringLiteral("ERRY"));
    // Two keystrokes lead to one move of the table, not one for each letter.
    QCOMPARE(source->afterScrollCalls, 1);
}

void TstSearchControls::searchEditShowsNearestKey()
{
    auto source = fruitSource();
    // Starts on DATE, the last row, so that a wrong move to the first row or to the nearest key
    // would show.
    source->moveToRow(3);
    TdSearchEdit edit;
    edit.setDataSource(source.get());
    edit.setText(QStringLiteral("BX"));
    edit.Search();
    // Nothing begins with "BX": the table stays, the box shows the nearest key past the common part.
    QCOMPARE(source->value("Code").toString(), QStringLiteral("DATE"));
    // "BX" sorts after BANANA and before CHERRY, so CHERRY is the nearest key. The two share no
    // leading letters, so the whole text is selected.
    QCOMPARE(edit.text(), QStringLiteral("CHERRY"));
    QCOMPARE(edit.selectedText(), QStringLiteral("CHERRY"));

    // With results off, a search still moves the table but leaves the typed text alone: "ban"
    // finds BANANA and stays "ban".
    edit.setShowResults(false);
    edit.setText(QStringLiteral("ban"));
    edit.Search();
    QCOMPARE(source->value("Code").toString(), QStringLiteral("BANANA"));
    QCOMPARE(edit.text(), QStringLiteral("ban"));

    // Leaving the box searches at once when its text changed.
    QWidget window;
    auto* box = new TdSearchEdit(&window);
    auto* other = new QLineEdit(&window);
    box->setDataSource(source.get());
    // A delay far longer than the test, so only the loss of focus can have caused the move to
    // DATE.
    box->setKeyDelay(100000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("d"));
    other->setFocus();
    QCOMPARE(source->value("Code").toString(), QStringLiteral("DATE"));
}

void TstSearchControls::searchEditFollowsTableState()
{
    auto source = fruitSource();
    TdSearchEdit edit;
    edit.setDataSource(source.get());
    QVERIFY(edit.isEnabled());
    source->editing = true;
    // The editing flag is a plain field that notifies nobody, so the test emits the signal itself
    // to make the box look at the state again.
    Q_EMIT source->stateChanged();
    QVERIFY(!edit.isEnabled());
    source->editing = false;
    Q_EMIT source->stateChanged();
    QVERIFY(edit.isEnabled());

    // On the sequential index (no key fields) a search does nothing.
    source->addIndex(QString::fromLatin1(SequentialAccessIndex), {});
    source->setIndexName(QString::fromLatin1(SequentialAccessIndex));
    edit.setText(QStringLiteral("CH"));
    edit.Search();
    QCOMPARE(source->value("Code").toString(), QStringLiteral("APPLE"));
    QCOMPARE(edit.text(), QStringLiteral("CH"));
    // The first row is also the starting row, so the count is needed to prove that the table was
    // never moved.
    QCOMPARE(source->afterScrollCalls, 0);
}

void TstSearchControls::indexSelect()
{
    auto source = fruitSource();
    // Set before the chooser is attached, to show that it picks up the index already in use.
    source->setIndexName(QStringLiteral("By Description"));
    TdIndexSelect select;
    select.setDataSource(source.get());
    QCOMPARE(select.count(), 2);
    QCOMPARE(select.currentText(), QStringLiteral("By Description"));
    select.setCurrentIndex(select.findText(QStringLiteral("By Code")));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand.
    Q_EMIT select.activated(select.currentIndex());
    QCOMPARE(source->indexName(), QStringLiteral("By Code"));

    // A closed table leaves the list as it is; opening it fills the list.
    source->open = false;
    // Emptied first, so that a refill which wrongly read the closed table would show up as a count
    // above zero.
    select.clear();
    select.refill();
    QCOMPARE(select.count(), 0);
    source->open = true;
    Q_EMIT source->stateChanged();
    QCOMPARE(select.count(), 2);
    QCOMPARE(select.currentText(), QStringLiteral("By Code"));
}

void TstSearchControls::findContinuesAfterMatch()
{
    auto source = fruitSource();
    RefreshCounter owner;
    // The owner is the dialog's parent and deletes it. The source is declared earlier and so
    // outlives both.
    auto* dialog = new TDBFindDlg(&owner);
    dialog->setTableName(source.get());
    QSignalSpy found(dialog, &TDBFindDlg::AfterFind);
    ScriptedDialogAnswerer user;
    dialog->setFindText(QStringLiteral("BANANA"));
    dialog->Find();
    QCOMPARE(source->value("Code").toString(), QStringLiteral("BANANA"));
    dialog->Find();
    QCOMPARE(source->value("Code").toString(), QStringLiteral("DATE")); // "Dried banana"
    QCOMPARE(found.count(), 2);
    // Delivers any refresh messages still queued for the owner before they are counted; one is
    // expected for each match.
    QCoreApplication::sendPostedEvents(&owner, WM_REFRESHDATA);
    QCOMPARE(owner.refreshes, 2);

    // Past the last match: the question, and Yes goes on from the first record.
    user.press('Y');
    dialog->Find();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text,
        QStringLiteral("Text \"BANANA\" Not Found, ;would you like to continue from first record"));
    QCOMPARE(user.requests().at(0).buttons, (QStringList { "&Yes", "&No" }));
    // This one call to Find raises the count by two, from 2 to 4.
    QCOMPARE(found.count(), 4);
    QCOMPARE(source->value("Code").toString(), QStringLiteral("BANANA"));

    // No leaves the table on its first record.
    dialog->Find();
    user.press('N');
    dialog->Find();
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(source->currentRow(), 0);
    // Every queued key was used, so no question was skipped.
    QCOMPARE(user.pending(), 0);
}

void TstSearchControls::findStopsWhenClosed()
{
    auto source = fruitSource();
    TDBFindDlg dialog;
    dialog.setTableName(source.get());
    dialog.show();
    QSignalSpy found(&dialog, &TDBFindDlg::AfterFind);
    ScriptedDialogAnswerer user;
    dialog.setFindText(QStringLiteral("no such text"));
    // Queued before Find so that it fires while the search is handling events. The closed dialog
    // must then report no result and ask no question.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.Find();
    QCOMPARE(found.count(), 0);
    QCOMPARE(user.requests().size(), 0);
    // The search must leave no override cursor behind, whether it is stopped here or fails as
    // below.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // A table that cannot be read: the message, and the dialog usable again.
    source->failRead = true;
    user.setAcknowledgeMessages(true);
    dialog.Find();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Table Items cannot be read"));
    QCOMPARE(found.count(), 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TstSearchControls::labelBestFitShrinks()
{
    TEZLabel label;
    label.setText(QStringLiteral("Kvel Hardware Ltd"));
    label.setAFitType(TFitType::BestFitBoth);
    label.resize(600, 120);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // The size fitted to the large label is the baseline for both later comparisons.
    const int large = label.font().pointSize();
    label.resize(150, 40);
    const int small = label.font().pointSize();
    QVERIFY2(small < large, qPrintable(QStringLiteral("%1 then %2").arg(large).arg(small)));
    QVERIFY(QFontMetrics(label.font()).horizontalAdvance(label.text()) < 150);
    label.resize(600, 120);
    // Back at the first size the font must be exactly the first one, so the fit depends on the
    // label's size and not on the font left by the previous fit.
    QCOMPARE(label.font().pointSize(), large);
}

void TstSearchControls::labelLeftTopShadeLock()
{
    TEZLabel label;
    QCOMPARE(label.AShadeRightBottom(), QColor(128, 128, 128));
    QCOMPARE(label.AHShadeOffSet(), 5);
    QCOMPARE(label.AVShadeOffSet(), -5);
    label.setAShadeLeftTop(Qt::yellow);
    // While this is set the colour reads as white and new values are dropped. Red is therefore
    // never stored, and yellow comes back once it is cleared.
    label.setAShadeLTSet(true);
    QCOMPARE(label.AShadeLeftTop(), QColor(Qt::white));
    label.setAShadeLeftTop(Qt::red);
    QCOMPARE(label.AShadeLeftTop(), QColor(Qt::white));
    label.setAShadeLTSet(false);
    QCOMPARE(label.AShadeLeftTop(), QColor(Qt::yellow));
}

void TstSearchControls::printerSelect_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("chosen");
    // The last column is the expected zero-based position, so "Office" is 1; -1 is a combo box
    // with nothing selected.
    QTest::newRow("current printer shown") << QStringList { "Labels", "Office", "Receipts" } << "Office" << 1;
    QTest::newRow("no default printer") << QStringList { "Labels", "Office" } << "" << -1;
    QTest::newRow("no printer installed") << QStringList {} << "Office" << -1;
}

void TstSearchControls::printerSelect()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(int, chosen);
    TdPrinterSelect select;
    // Names and current printer are passed in, so the result does not depend on the printers of
    // the machine running the test.
    select.fill(names, current);
    QCOMPARE(select.count(), names.size());
    QCOMPARE(select.currentIndex(), chosen);
}

void TstSearchControls::browseForFolder()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Imports"));
    const QString wanted = QDir(dir.path()).absoluteFilePath(QStringLiteral("Imports"));
    QString path = dir.path();
    QString startedIn;
    // BrowseForFolder blocks in a modal dialog, so the steps that drive it are queued first and
    // run from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        startedIn = dialog->directory().absolutePath();
        dialog->selectFile(wanted);
        // Invoked by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QVERIFY(BrowseForFolder(nullptr, path));
    QCOMPARE(path, wanted);
    // The dialog opens in the folder that contains the given path, not in the path itself: for
    // /tmp/abc that is /tmp.
    QCOMPARE(startedIn, QFileInfo(dir.path()).absolutePath());

    // Closing the dialog counts as cancelling: the result is false and the path keeps the earlier
    // choice.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!BrowseForFolder(nullptr, path));
    QCOMPARE(path, wanted);
}

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TstSearchControls)
#include "tst_searchcontrols.moc"
