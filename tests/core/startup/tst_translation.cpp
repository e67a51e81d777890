// The catalogues: every text marked for translation in the sources has its French (msgcmp against a
// freshly extracted template, msgfmt --check and --statistics as the independent readers), and the
// language switches at run time with a LanguageChange to the application.
#include "Translation.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(120000))
        return {};
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()) };
}

const QString SourceDir = QStringLiteral(KVEL_SOURCE_DIR);
const QString CatalogueDir = QStringLiteral(KVEL_BINARY_DIR "/bin/locale");

class LanguageChangeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++count;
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
};

void TstTranslation::everyMarkedTextHasFrench()
{
    QTemporaryDir dir;
    const QString pot = dir.filePath(QStringLiteral("Kvel.pot"));
    const Run extract = run(QStringLiteral("bash"), { SourceDir + QStringLiteral("/tools/extract-texts.sh"), pot });
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    // msgcmp fails for every text of the template that the catalogue lacks.
    const Run compare = run(QStringLiteral("msgcmp"), { SourceDir + QStringLiteral("/locale/fr.po"), pot });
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
    const Run check = run(QStringLiteral("msgfmt"),
        { QStringLiteral("--check"), QStringLiteral("--statistics"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
            po });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    // Every entry of the French catalogue is translated and none is fuzzy.
    QVERIFY2(!check.output.contains(QStringLiteral("untranslated")), qPrintable(check.output));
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
    QCoreApplication::processEvents();
    const int afterFrench = counter.count;
    QVERIFY(afterFrench >= 1);

    QVERIFY(SetupTranslation(QStringLiteral("en"), CatalogueDir));
    QCOMPARE(QCoreApplication::translate("Kvel", "Brick"), QStringLiteral("Brick"));
    QCoreApplication::processEvents();
    QVERIFY(counter.count > afterFrench);

    QVERIFY(SetupTranslation(LanguageForSetting(2), CatalogueDir));
    QCOMPARE(QCoreApplication::translate("Kvel", "Wheat"), QStringLiteral("Blé"));
    qApp->removeEventFilter(&counter);
}

void TstTranslation::missingCatalogueLeavesEnglish()
{
    QVERIFY(SetupTranslation(QStringLiteral("fr"), CatalogueDir));
    QTemporaryDir empty;
    QVERIFY(!SetupTranslation(QStringLiteral("fr"), empty.path()));
    QCOMPARE(QCoreApplication::translate("Kvel", "Brick"), QStringLiteral("Brick"));
}

QTEST_GUILESS_MAIN(TstTranslation)
#include "tst_translation.moc"
