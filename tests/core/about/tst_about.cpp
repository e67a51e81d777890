// The about box: company, version, build and the edition of each variant (none outside 0 to 6), in
// English and in French; and the edition list the log-in window shares.
#include "ProgramEditions.h"
#include "ProgramSettings.h"
#include "TAboutForm.h"
#include "TCopyrightForm.h"
#include "Translation.h"

#include <QLabel>
#include <QTest>
#include "TestTools.h"

// Opens the about box once for each data row and compares its labels with the texts of that row,
// then checks that the log-in form names the editions identically. Language, variant and company
// name are program-wide state, so each row sets them before building the box.
class TstAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void aboutBox_data();
    void aboutBox();
    void logInWindowSharesTheList();
};

// QtTest runs this after each data row, even a failed one, so a French or variant 7 row cannot
// leak into the next test.
void TstAbout::cleanup()
{
    SetupTranslation(QStringLiteral("en"), TestTools::binaryPath("/bin/locale"));
    ProgramVariant = 4;
}

void TstAbout::aboutBox_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("edition");
    QTest::newRow("labelling") << "en" << 4 << "About KVEL"
                               << "Labeling Edition";
    QTest::newRow("point of sale") << "en" << 1 << "About KVEL"
                                   << "Point of Sale Edition";
    QTest::newRow("variant 6") << "en" << 6 << "About KVEL"
                               << "Retail Edition";
    // Variant 7 is the first number past the last edition: the label must be empty, not keep a
    // default caption.
    QTest::newRow("head office: none") << "en" << 7 << "About KVEL"
                                       << "";
    QTest::newRow("French") << "fr" << 4 << "À propos de KVEL"
                            << "Édition Étiquetage";
}

void TstAbout::aboutBox()
{
    QFETCH(QString, language);
    QFETCH(int, variant);
    QFETCH(QString, caption);
    QFETCH(QString, edition);
    QVERIFY(SetupTranslation(language, TestTools::binaryPath("/bin/locale")));
    ProgramVariant = variant;
    CompanyDisplayName = QStringLiteral("Dalvenor Hardware");

    TAboutForm about;
    about.show();
    QCOMPARE(about.windowTitle(), caption);
    QCOMPARE(about.CompLabel->text(), QStringLiteral("Dalvenor Hardware"));
    // Version and build are literals here, so raising either in the program means changing these
    // two lines.
    QCOMPARE(about.VersionLabel->text(), QStringLiteral("Version 4.15"));
    QCOMPARE(about.lbBuild->text(), QStringLiteral(".02"));
    QCOMPARE(about.ProgramType->text(), edition);

    // Shown again after the company changed: the box reads it each time it is activated.
    CompanyDisplayName = QStringLiteral("Dalvenor Outlet");
    // Called directly, so the check does not depend on the window system activating the box.
    about.FormActivate();
    QCOMPARE(about.CompLabel->text(), QStringLiteral("Dalvenor Outlet"));
}

void TstAbout::logInWindowSharesTheList()
{
    for (int variant = 0; variant <= 7; ++variant)
        QCOMPARE(TCopyrightForm::EditionName(variant), ProgramEditionName(variant));
    // 12 lies beyond the loop and must give the text variant 6 has, unlike 7.
    QCOMPARE(TCopyrightForm::EditionName(12), QStringLiteral("Retail Edition"));
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
