// The library's interface: every routine is a dynamic symbol of libdUtils06 under its own name, and the
// program can take the address of each one.
#include "LibraryWindows.h"
#include "dUtils06.h"

#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QtTest>
#include "TestTools.h"

namespace {

// The 62 routines by their names, misspellings of the interface included.
const QStringList Routines = {
    QStringLiteral("DoubleValue"), QStringLiteral("DollarValue"), QStringLiteral("IsValidInteger"),
    QStringLiteral("Power"), QStringLiteral("QuantityMask"), QStringLiteral("OutOfBoundsErrrorText"),
    QStringLiteral("PadLeft"), QStringLiteral("PadRight"), QStringLiteral("CenterCh"), QStringLiteral("Center"),
    QStringLiteral("CapitalizeWords"), QStringLiteral("ExtractString"), QStringLiteral("ReadTabString"),
    QStringLiteral("ReadTabInt"), QStringLiteral("ReadTabValue"), QStringLiteral("ReadTabDate"),
    QStringLiteral("NumberOfSubString"), QStringLiteral("MemoToStr"), QStringLiteral("StrToMemo"),
    QStringLiteral("StrToOem"), QStringLiteral("OemToStr"), QStringLiteral("StrLenToFit"),
    QStringLiteral("CheckComboValues"), QStringLiteral("TelephoneMask"), QStringLiteral("IsValidFileName"),
    QStringLiteral("DirStr"), QStringLiteral("IsValidDate"), QStringLiteral("SQLDate"), QStringLiteral("DateStr"),
    QStringLiteral("DateStringToDateTime"), QStringLiteral("StDateToDateTime"), QStringLiteral("DMYtoStDate"),
    QStringLiteral("DateToStDate"), QStringLiteral("EnglishWrittenAmount"), QStringLiteral("FrenchWrittenAmount"),
    QStringLiteral("DisplayInputValueForm"), QStringLiteral("DisplayInputTextForm"),
    QStringLiteral("DisplayProgreassForm"), QStringLiteral("DisplayMessageForm"), QStringLiteral("DisplayMemoForm"),
    QStringLiteral("DisplayFullPicture"), QStringLiteral("PrintActiveWindow"), QStringLiteral("InfoMessage"),
    QStringLiteral("ErrorMessage"), QStringLiteral("dWarningMessage"), QStringLiteral("dConfirmMessage"),
    QStringLiteral("SetupScreenColors"), QStringLiteral("ApplicationIsRunning"),
    QStringLiteral("GetSpecialFolderPath"), QStringLiteral("GetTempDirectory"), QStringLiteral("TmpFileName"),
    QStringLiteral("ComputerName"), QStringLiteral("SysUserName"), QStringLiteral("GetLocalIP"),
    QStringLiteral("GetVersionInfo"), QStringLiteral("ReadReg"), QStringLiteral("FindVolumeSerial"),
    QStringLiteral("CurrentSelectedText"), QStringLiteral("ReplaceSelectedText"), QStringLiteral("Encrypt"),
    QStringLiteral("Puzzle"), QStringLiteral("nxPuzzle"),
};

}  // namespace

// Looks at the interface from both sides. The first test reads the symbol table of the built
// library file and needs the nm tool; the second is compiled against the header and linked, so a
// routine that is declared but not exported already stops the build. Both lean on Routines, and
// the second also on its order.
class TstExports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRoutineIsADynamicSymbol();
    void theProgramReachesEveryRoutine();
};

void TstExports::everyRoutineIsADynamicSymbol()
{
    // A routine added to the interface needs a new name in Routines, a new address in the list
    // below, and a new count here.
    QCOMPARE(Routines.size(), 62);
    // A set drops repeats, so a name entered twice in place of another is caught although the list
    // still has the right length.
    QCOMPARE(QSet<QString>(Routines.begin(), Routines.end()).size(), 62);
    QProcess nm;
    // -D lists the dynamic symbols, -C turns mangled C++ names back into readable ones with their
    // parameter lists, and --defined-only leaves out what the library merely imports from others.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-DC"), QStringLiteral("--defined-only"),
                                    TestTools::binaryPath("/bin/libdUtils06.so.6")});
    // The wait also fails when nm cannot be started, for instance where it is not installed. The
    // limit is 30 seconds.
    QVERIFY2(nm.waitForFinished(30000), "nm did not run");
    // nm ends with another code when it cannot read the library, and the symbol list would then be
    // empty.
    QCOMPARE(nm.exitCode(), 0);
    const QString symbols = QString::fromUtf8(nm.readAllStandardOutput());
    // The letter T marks a global function in the code section. The blank before it and the
    // opening bracket after the name make the match exact: "Center" does not match the entry of
    // CenterCh, and a function inside a namespace does not match because its qualifier stands
    // between T and the name.
    for (const QString& name : Routines) {
        // A function of that name at global scope: "T Name(".
        const QRegularExpression symbol(QStringLiteral("\\sT %1\\(").arg(QRegularExpression::escape(name)));
        QVERIFY2(symbols.contains(symbol), qPrintable(name + QStringLiteral(" is not exported")));
    }
    // The library's internals stay hidden.
    QVERIFY(!symbols.contains(QStringLiteral("NumberText::")));
    // A plain text search is stricter here than the pattern above: the qualifier is found in a
    // function's own name, in a variable's, or in a parameter type.
    QVERIFY(!symbols.contains(QStringLiteral("WindowSeam::")));
}

void TstExports::theProgramReachesEveryRoutine()
{
    // The addresses stand in the order of Routines, so that an index names the same routine in
    // both. Where a static_cast appears, it picks one overload by its exact signature;
    // PrintActiveWindow, for one, also has a form that takes a printer, and a bare address would
    // be ambiguous.
    const QList<const void*> addresses = {
        reinterpret_cast<const void*>(&DoubleValue),
        reinterpret_cast<const void*>(&DollarValue),
        reinterpret_cast<const void*>(&IsValidInteger),
        reinterpret_cast<const void*>(&Power),
        reinterpret_cast<const void*>(&QuantityMask),
        reinterpret_cast<const void*>(&OutOfBoundsErrrorText),
        reinterpret_cast<const void*>(&PadLeft),
        reinterpret_cast<const void*>(&PadRight),
        reinterpret_cast<const void*>(&CenterCh),
        reinterpret_cast<const void*>(&Center),
        reinterpret_cast<const void*>(&CapitalizeWords),
        reinterpret_cast<const void*>(&ExtractString),
        reinterpret_cast<const void*>(&ReadTabString),
        reinterpret_cast<const void*>(&ReadTabInt),
        reinterpret_cast<const void*>(&ReadTabValue),
        reinterpret_cast<const void*>(&ReadTabDate),
        reinterpret_cast<const void*>(&NumberOfSubString),
        reinterpret_cast<const void*>(&MemoToStr),
        reinterpret_cast<const void*>(&StrToMemo),
        reinterpret_cast<const void*>(&StrToOem),
        reinterpret_cast<const void*>(&OemToStr),
        reinterpret_cast<const void*>(&StrLenToFit),
        reinterpret_cast<const void*>(&CheckComboValues),
        reinterpret_cast<const void*>(&TelephoneMask),
        reinterpret_cast<const void*>(&IsValidFileName),
        reinterpret_cast<const void*>(&DirStr),
        reinterpret_cast<const void*>(&IsValidDate),
        reinterpret_cast<const void*>(&SQLDate),
        reinterpret_cast<const void*>(&DateStr),
        reinterpret_cast<const void*>(&DateStringToDateTime),
        reinterpret_cast<const void*>(&StDateToDateTime),
        reinterpret_cast<const void*>(&DMYtoStDate),
        reinterpret_cast<const void*>(&DateToStDate),
        reinterpret_cast<const void*>(&EnglishWrittenAmount),
        reinterpret_cast<const void*>(&FrenchWrittenAmount),
        reinterpret_cast<const void*>(&DisplayInputValueForm),
        reinterpret_cast<const void*>(&DisplayInputTextForm),
        reinterpret_cast<const void*>(&DisplayProgreassForm),
        reinterpret_cast<const void*>(&DisplayMessageForm),
        reinterpret_cast<const void*>(&DisplayMemoForm),
        reinterpret_cast<const void*>(&DisplayFullPicture),
        reinterpret_cast<const void*>(static_cast<void (*)(QWidget*)>(&PrintActiveWindow)),
        reinterpret_cast<const void*>(&InfoMessage),
        reinterpret_cast<const void*>(&ErrorMessage),
        reinterpret_cast<const void*>(&dWarningMessage),
        reinterpret_cast<const void*>(&dConfirmMessage),
        reinterpret_cast<const void*>(&SetupScreenColors),
        reinterpret_cast<const void*>(&ApplicationIsRunning),
        reinterpret_cast<const void*>(&GetSpecialFolderPath),
        reinterpret_cast<const void*>(&GetTempDirectory),
        reinterpret_cast<const void*>(&TmpFileName),
        reinterpret_cast<const void*>(&ComputerName),
        reinterpret_cast<const void*>(&SysUserName),
        reinterpret_cast<const void*>(&GetLocalIP),
        reinterpret_cast<const void*>(&GetVersionInfo),
        reinterpret_cast<const void*>(&ReadReg),
        reinterpret_cast<const void*>(&FindVolumeSerial),
        reinterpret_cast<const void*>(&CurrentSelectedText),
        reinterpret_cast<const void*>(&ReplaceSelectedText),
        reinterpret_cast<const void*>(static_cast<QString (*)(bool, const QString&)>(&Encrypt)),
        reinterpret_cast<const void*>(static_cast<QString (*)(bool, const QString&)>(&Puzzle)),
        reinterpret_cast<const void*>(&nxPuzzle),
    };
    // The loop below uses one index for both lists, so their lengths must agree before it runs.
    QCOMPARE(addresses.size(), Routines.size());
    for (qsizetype i = 0; i < addresses.size(); ++i)
        QVERIFY2(addresses[i] != nullptr, qPrintable(Routines[i]));
    // Two equal addresses would mean that a routine was entered twice, or that two names lead to
    // the same code.
    QCOMPARE(QSet<const void*>(addresses.begin(), addresses.end()).size(), addresses.size());
}

// The window routines only have their addresses taken and none is called, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(TstExports)
#include "tst_exports.moc"
