// The export window on a SQLite database: the table list, the file name that a table and a type make,
// the run with its question, progress and stop, and the messages for empty tables, worksheets that
// are too small and files that cannot be made.
#include "DbTestFixture.h"
#include "ExportFixture.h"
#include "ScriptedDialogAnswerer.h"
#include "TExportForm.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A file that cannot be opened reads as an empty array, so a missing export shows up as a failed
// comparison with the expected bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The two column names here must match those in fillTable's INSERT, which spells them out.
TableDictionary numbered(const QString& name)
{
    TableDictionary d;
    d.tableName = name;
    d.fields = {{.name = "Code", .type = FieldType::ShortString, .size = 10},
                {.name = "Number", .type = FieldType::Int32, .size = 10}};
    return d;
}

}  // namespace

// The three tables made in init have sizes the tests depend on: 3 records can be compared byte for
// byte, 0 gives the empty case, and 5000 make 10 percent fall on record 500. The worksheet test
// needs more records and adds its own table before it makes the form.
class TstExportForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fileNameFollowsTableAndType_data();
    void fileNameFollowsTableAndType();
    void exportsAndAsksBeforeOverwriting();
    void emptyTableIsReported();
    void stopButtonStopsTheExport();
    void rowsLeftOutOfTheWorksheetAreReported();
    void failureIsShownAndControlsRestored();

private:
    // A table of count records, written with one statement.
    void fillTable(const QString& name, int count);
    void selectTable(TExportForm& form, const QString& name);
    std::unique_ptr<TExportForm> makeForm();

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    QString m_exportDir;
};

void TstExportForm::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_exportDir = m_fixture.scratch(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(m_exportDir));
    fillTable(QStringLiteral("KvelSup"), 3);
    fillTable(QStringLiteral("KvelCat"), 0);
    fillTable(QStringLiteral("KvelItm"), 5000);
}

void TstExportForm::cleanup()
{
    m_db.reset();
}

void TstExportForm::fillTable(const QString& name, int count)
{
    m_db->createTable(numbered(name));
    // The recursive query starts from SELECT 1 and would store one record even for a count of 0,
    // so an empty table gets no INSERT.
    if (count > 0) {
        // With a count of 3, rows 1 and 2 pass i < 3 and add 2 and 3, so the table holds C1 to C3.
        // The table name has to be quoted and put into the text, because SQL can bind values but
        // not names.
        QVERIFY(DbTest::run(*m_db,
                            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                           "INSERT INTO %1 (\"Code\", \"Number\") SELECT 'C' || i, i FROM n")
                                .arg(SqlDialect::quote(name)),
                            {count}));
    }
}

std::unique_ptr<TExportForm> TstExportForm::makeForm()
{
    return std::make_unique<TExportForm>(*m_db, ExportFormSettings{.exportDir = m_exportDir});
}

void TstExportForm::selectTable(TExportForm& form, const QString& name)
{
    const QList<QListWidgetItem*> items = form.fileList()->findItems(name, Qt::MatchExactly);
    QVERIFY(items.size() == 1);
    form.fileList()->setCurrentItem(items[0]);
}

// Fixed and tab-separated text share the .txt ending, so the name cannot tell these two apart and
// the test compares exportType as well.
void TstExportForm::fileNameFollowsTableAndType_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("csv") << ExportFormat::Csv << "KvelSup.csv";
    QTest::newRow("fixed") << ExportFormat::FixedText << "KvelSup.txt";
    QTest::newRow("tab") << ExportFormat::TabText << "KvelSup.txt";
    QTest::newRow("dbase") << ExportFormat::Dbase << "KvelSup.dbf";
    QTest::newRow("excel") << ExportFormat::Excel << "KvelSup.xls";
}

void TstExportForm::fileNameFollowsTableAndType()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, fileName);
    auto form = makeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Export Data Files"));
    QStringList listed;
    for (int i = 0; i < form->fileList()->count(); ++i)
        listed << form->fileList()->item(i)->text();
    // init makes the tables in the order KvelSup, KvelCat, KvelItm, so this also checks that the
    // list is sorted by name.
    QCOMPARE(listed, (QStringList{"KvelCat", "KvelItm", "KvelSup"}));
    QVERIFY(form->typeButton(ExportFormat::Csv)->isChecked());

    // A type chosen before any table changes nothing.
    form->typeButton(format)->click();
    QVERIFY(form->fileNameEdit()->text().isEmpty());
    QVERIFY(!form->startButton()->isEnabled());

    selectTable(*form, QStringLiteral("KvelSup"));
    QCOMPARE(form->fileNameEdit()->text(), m_exportDir + QLatin1Char('/') + fileName);
    QCOMPARE(form->exportType(), format);
    QVERIFY(form->startButton()->isEnabled());
    QVERIFY(form->fileNameEdit()->isReadOnly());
    // The form is not shown in this test, so isVisible would be false whatever the bar's state;
    // isHidden tells whether the bar itself was switched off.
    QVERIFY(form->progressBar()->isHidden());
}

void TstExportForm::exportsAndAsksBeforeOverwriting()
{
    ScriptedDialogAnswerer user;
    auto form = makeForm();
    selectTable(*form, QStringLiteral("KvelSup"));
    const QString file = form->exportFile();
    QFile older(file);
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
    older.close();

    // The answer has to be scripted first, since the question is asked and answered inside the
    // mouse click.
    user.press('N');
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests()[0].text, QStringLiteral("File %1 already exists.;;Do you really want to overwrite this file?")
                                          .arg(file));
    QCOMPARE(readFile(file), QByteArray("older"));

    user.press('Y');
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    QCOMPARE(user.requests().size(), 2);
    // The header names are bare while the values are quoted, numbers included, and lines end in CR
    // LF, the last one too.
    QCOMPARE(readFile(file), QByteArray("Code,Number\r\n\"C1\",\"1\"\r\n\"C2\",\"2\"\r\n\"C3\",\"3\"\r\n"));
    QVERIFY(!form->startButton()->isHidden());
    QVERIFY(!form->exporting());
}

void TstExportForm::emptyTableIsReported()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto form = makeForm();
    selectTable(*form, QStringLiteral("KvelCat"));
    form->BtnStartClick();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].text, QStringLiteral("There are no records to export."));
    QVERIFY(!QFile::exists(form->exportFile()));
}

void TstExportForm::stopButtonStopsTheExport()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto form = makeForm();
    // isVisible is true just for widgets in a shown window, and the checks during the run rely on
    // it.
    form->show();
    selectTable(*form, QStringLiteral("KvelItm"));
    form->typeButton(ExportFormat::Dbase)->click();
    bool sawRunning = false;
    connect(form.get(), &TExportForm::exportProgress, form.get(), [&](int percent, qint64) {
        // Record 500 of 5000 is 10 percent. The slot runs inside the export, so the stop takes
        // effect before another record is counted and the message can name exactly 500.
        if (percent == 10) {
            // The state is kept in a flag and checked after the run: a failed check macro in here
            // would leave the lambda alone, and the flag also proves that 10 percent was reported.
            sawRunning = form->stopButton()->isVisible() && !form->startButton()->isVisible()
                && form->progressBar()->isVisible() && form->progressBar()->value() == 10;
            QTest::mouseClick(form->stopButton(), Qt::LeftButton);
        }
    });
    form->BtnStartClick();
    QVERIFY(sawRunning);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].text, QStringLiteral("The export was stopped after 500 records."));
    QVERIFY(form->startButton()->isVisible());
    QVERIFY(form->stopButton()->isHidden());
    QVERIFY(form->progressBar()->isHidden());
    // value(1) gives an empty string when the list is too short, so an unreadable file fails the
    // comparison instead of stopping the program.
    QCOMPARE(ExportFixture::readBack(QStringLiteral("dbf"), form->exportFile()).value(1), QStringLiteral("count: 500"));
}

void TstExportForm::rowsLeftOutOfTheWorksheetAreReported()
{
    // Of 65540 records 6 are left out, so 65534 are written, which stays under the 65536 rows of
    // an .xls worksheet.
    fillTable(QStringLiteral("KvelLbl"), 65540);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto form = makeForm();
    selectTable(*form, QStringLiteral("KvelLbl"));
    form->typeButton(ExportFormat::Excel)->click();
    form->BtnStartClick();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Warning"));
    QCOMPARE(user.requests()[0].text, QStringLiteral("6 records did not fit in the worksheet and were left out."));
}

void TstExportForm::failureIsShownAndControlsRestored()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto form = std::make_unique<TExportForm>(*m_db, ExportFormSettings{.exportDir = m_exportDir + "/gone"});
    form->show();
    selectTable(*form, QStringLiteral("KvelSup"));
    form->BtnStartClick();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Error"));
    // Just the start of the text is compared; what follows the semicolon is left open, and the
    // whole text is printed when the match fails.
    QVERIFY2(user.requests()[0].text.startsWith(
                 QStringLiteral("Cannot create file \"%1/gone/KvelSup.csv\".;").arg(m_exportDir)),
             qPrintable(user.requests()[0].text));
    QVERIFY(form->startButton()->isVisible());
    QVERIFY(form->progressBar()->isHidden());
    QVERIFY(form->fileList()->isEnabled());
}

QTEST_MAIN(TstExportForm)
#include "tst_exportform.moc"
