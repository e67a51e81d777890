// The main window as the program makes it: on a fresh program folder it shows the company name, and
// closing it writes a complete "Kvel.ini" and its own placement in "KvelStore.ini".
#include "CreateMainForm.h"
#include "IniFile.h"
#include "ProgramSettings.h"
#include "TMainForm.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TstMainFormApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingWritesTheSettingsFiles();
};

void TstMainFormApp::closingWritesTheSettingsFiles()
{
    QTemporaryDir folder;
    ProgramFolder = folder.path() + u'/';
    CompanyDisplayName = QStringLiteral("Dalvenor Inc.");
    Settings() = ProgramSettings {};
    Settings().language = 2;

    std::unique_ptr<QWidget> window(CreateMainForm());
    auto* main = qobject_cast<TMainForm*>(window.get());
    QVERIFY(main);
    main->show();
    QVERIFY(main->companyPanel()->text().endsWith(QStringLiteral(" Dalvenor Inc.")));
    // On the small offscreen screen the window opened maximised; its placement is stored from a normal size.
    main->showNormal();
    main->resize(700, 520);
    QVERIFY(main->close());

    const IniFile kvel(folder.filePath(QStringLiteral("Kvel.ini")));
    QCOMPARE(kvel.readInteger(QStringLiteral("General"), QStringLiteral("Language"), 0), 2);
    QVERIFY(kvel.sectionExists(QStringLiteral("Printer")));
    const IniFile store(folder.filePath(QStringLiteral("KvelStore.ini")));
    QCOMPARE(store.readInteger(QStringLiteral("TMainForm"), QStringLiteral("Width"), 0), main->width());
}

QTEST_MAIN(TstMainFormApp)
#include "tst_mainformapp.moc"
