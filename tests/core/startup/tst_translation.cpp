// The catalogues: every text marked for translation in the sources has its French (msgcmp against a
// freshly extracted template, msgfmt --check and --statistics as the independent readers), and the
// language switches at run time with a LanguageChange to the application, Qt's own catalogue beside
// the program's. Captions of stored names, and the clock's month names and time in French.
#include "DateText.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include "TestTools.h"

namespace {

// Checks the catalogues in two ways. Some tests run bash, msgcmp and msgfmt as processes of their
// own through run() and judge by exit code and output. The others load the built catalogues with
// SetupTranslation() and compare the texts, captions and dates they then get. The language is
// state of the whole application, so each of these tests first sets the one it needs.
struct Run {
    // Stays -1 when the program does not start, runs out of time or crashes, so a test for 0 fails
    // in these cases too.
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    // The gettext tools write their findings to the error channel; merged, they end up in output
    // and can be searched and shown.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // Also false when the program could not be started. The result is then a Run with its
    // defaults, and QProcess kills a program still running when p goes.
    if (!p.waitForFinished(120000))
        return {};
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()) };
}

const QString SourceDir = TestTools::sourcePath();
// The built catalogues that SetupTranslation loads, while the gettext tools read the .po files
// under SourceDir.
const QString CatalogueDir = TestTools::binaryPath("/bin/locale");

class LanguageChangeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of other objects too, so only those
        // addressed to the application itself are counted.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++count;
        // False lets the event go on to its receiver; the filter only counts.
        return false;
    }
};

} // namespace

class TstTranslation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyMarkedTextHasFrench();
    void cataloguesAreWellFormed_data();
    void cataloguesAreWellFormed();
    void languageSwitchesAtRunTime();
    void missingCatalogueLeavesEnglish();
    void fieldCaptions_data();
    void fieldCaptions();
    void screenDatesFollowTheLanguage_data();
    void screenDatesFollowTheLanguage();
};

void TstTranslation::everyMarkedTextHasFrench()
{
    QTemporaryDir dir;
    const QString pot = dir.filePath(QStringLiteral("Kvel.pot"));
    // The template is extracted anew on each run, so a text just added to the sources is found
    // missing even if nobody has updated the catalogues.
    const Run extract = run(QStringLiteral("bash"), { SourceDir + QStringLiteral("/tools/extract-texts.sh"), pot });
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    // msgcmp fails for every text of the template that the catalogue lacks.
    const Run compare = run(QStringLiteral("msgcmp"), { SourceDir + QStringLiteral("/locale/fr.po"), pot });
    // These lines only make the failure readable. The exit code decides, so msgcmp failing for
    // another reason is still caught, with an empty list.
    QString missing;
    for (const QString& line : compare.output.split(u'\n'))
        if (line.contains(QStringLiteral("used but not defined")))
            missing += line + u'\n';
    QVERIFY2(compare.exitCode == 0, qPrintable(QStringLiteral("texts without French:\n") + missing));
}

void TstTranslation::cataloguesAreWellFormed_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fr") << "fr";
}

void TstTranslation::cataloguesAreWellFormed()
{
    QFETCH(QString, language);
    const QString po = SourceDir + QStringLiteral("/locale/") + language + QStringLiteral(".po");
    // The compiled result goes to /dev/null, as only the checks and the statistics are wanted.
    const Run check = run(QStringLiteral("msgfmt"),
        { QStringLiteral("--check"), QStringLiteral("--statistics"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
            po });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    // Every entry of the French catalogue is translated and none is fuzzy.
    QVERIFY2(!check.output.contains(QStringLiteral("untranslated")), qPrintable(check.output));
    // The statistics name fuzzy and untranslated entries only when there are some, so the bare
    // word is enough to fail.
    QVERIFY2(!check.output.contains(QStringLiteral("fuzzy")), qPrintable(check.output));
}

void TstTranslation::languageSwitchesAtRunTime()
{
    LanguageChangeCounter counter;
    qApp->installEventFilter(&counter);
    QVERIFY(SetupTranslation(QStringLiteral("fr"), CatalogueDir));
    QCOMPARE(CurrentLanguage(), QStringLiteral("fr"));
    QCOMPARE(QCoreApplication::translate("Kvel", "Brick"), QStringLiteral("Brique"));
    QCOMPARE(QCoreApplication::translate("Kvel", "Invalid server port: %1"),
        QStringLiteral("Port de serveur non valide : %1"));
    // Qt's dialogs and standard buttons, from Qt's own French catalogue.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimer"));
    // Delivers a LanguageChange still waiting in the queue before the count is read; the same is
    // done after the switch to English.
    QCoreApplication::processEvents();
    const int afterFrench = counter.count;
    // One switch may bring more than one event, as the program's and Qt's catalogues both change.
    // So the test asks for at least one here and for a higher count later, not for exact numbers.
    QVERIFY(afterFrench >= 1);

    QVERIFY(SetupTranslation(QStringLiteral("en"), CatalogueDir));
    QCOMPARE(QCoreApplication::translate("Kvel", "Brick"), QStringLiteral("Brick"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QCoreApplication::processEvents();
    QVERIFY(counter.count > afterFrench);

    // Goes through the number kept as "Language" in the settings: 2 must lead to French.
    QVERIFY(SetupTranslation(LanguageForSetting(2), CatalogueDir));
    QCOMPARE(QCoreApplication::translate("Kvel", "Wheat"), QStringLiteral("Blé"));
    qApp->removeEventFilter(&counter);
}

// French is loaded first, so that English afterwards proves that the failed call took the old
// catalogue away, not merely that none was loaded.
void TstTranslation::missingCatalogueLeavesEnglish()
{
    QVERIFY(SetupTranslation(QStringLiteral("fr"), CatalogueDir));
    QTemporaryDir empty;
    QVERIFY(!SetupTranslation(QStringLiteral("fr"), empty.path()));
    QCOMPARE(QCoreApplication::translate("Kvel", "Brick"), QStringLiteral("Brick"));
}

// A number at the end is split from the stem and set after the translated stem with a blank:
// LastCost3 becomes "Dernier coût 3". In MQtySold112 only the 12 is the month, so the digits may
// not be taken as 112. Description1 gets its blank although the French stem is spelled alike,
// while Shelf7, which has no translation, stays exactly as stored.
void TstTranslation::fieldCaptions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en field") << "en" << "RegularPrice" << "RegularPrice";
    QTest::newRow("fr field") << "fr" << "RegularPrice" << "Prix régulier";
    QTest::newRow("fr numbered run") << "fr" << "LastCost3" << "Dernier coût 3";
    QTest::newRow("fr two-digit run") << "fr" << "MQtySold112" << "Quantité vendue cette année, mois 12";
    QTest::newRow("fr stem spelled alike") << "fr" << "Description1" << "Description 1";
    QTest::newRow("fr name of the user's own") << "fr" << "Shelf7" << "Shelf7";
    QTest::newRow("fr index name") << "fr" << "By Item Code" << "Par code d'article";
}

void TstTranslation::fieldCaptions()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QVERIFY(SetupTranslation(language, CatalogueDir));
    QCOMPARE(FieldCaption(stored), expected);
    QCOMPARE(TranslatedCaption(QStringLiteral("Wholesale Price")),
        language == QStringLiteral("fr") ? QStringLiteral("Prix de gros") : QStringLiteral("Wholesale Price"));
    // The language outlives the row, so English is put back for the tests that follow.
    SetupTranslation(QStringLiteral("en"), CatalogueDir);
}

// The ampm in the format depends on the language: English shows 23:29 as 11:29 PM, while French
// drops the mark and counts to 24. The morning row shows that the hour gets no leading zero but
// the minutes do.
void TstTranslation::screenDatesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("morning");
    QTest::addColumn<QString>("afternoon");
    // The status bar's clock format.
    QTest::newRow("en") << "en" << "13/Dec/2026 9:05 AM" << "13/Dec/2026 11:29 PM";
    QTest::newRow("fr") << "fr" << "13/déc./2026 9:05" << "13/déc./2026 23:29";
}

void TstTranslation::screenDatesFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, morning);
    QFETCH(QString, afternoon);
    QVERIFY(SetupTranslation(language, CatalogueDir));
    const QString format = QStringLiteral("dd/mmm/yyyy h:nn ampm");
    const TDateTime day = DateTimeConv::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
    const TDateTime evening = DateTimeConv::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(23, 29)));
    // The language enters through the last two arguments, the settings and the month names; the
    // format string is the same for both rows.
    QCOMPARE(DateText::format(format, day, FormatSettings(), ScreenDateNames()), morning);
    QCOMPARE(DateText::format(format, evening, FormatSettings(), ScreenDateNames()), afternoon);
    // Stored and printed forms keep the program's own settings.
    QCOMPARE(DateText::format(format, evening), QStringLiteral("13/Dec/2026 11:29 PM"));
    SetupTranslation(QStringLiteral("en"), CatalogueDir);
}

// No window is made here, so a QCoreApplication is enough and the tests need no display.
QTEST_GUILESS_MAIN(TstTranslation)
#include "tst_translation.moc"
