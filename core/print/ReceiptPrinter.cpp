// The receipt routines, byte for byte as the receipt printer receives them.
#include "ReceiptPrinter.h"

#include "TextLayout.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QByteArray AnsiToOemText(const QString& s)
{
    return StrToOem(s);
}

QString ReceiptText(bool printEngReceipt, const QString& english, const QString& french)
{
    return printEngReceipt ? english : french;
}

void SplitAtFirstBlank(const QString& s, QString& first, QString& rest)
{
    // Only the first blank splits: "Maison du Pain" gives "Maison" and "du Pain". That blank is
    // dropped, and a leading one leaves first empty.
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    // For a long company name without a blank, BeginReceipt therefore prints an empty double-width
    // line and then the whole name.
    if (blank < 0) {
        first.clear();
        rest = s;
        return;
    }
    first = s.left(blank);
    rest = s.mid(blank + 1);
}

QByteArray CodeBlockBytes(const PrinterCodeBlock& codes)
{
    QByteArray bytes;
    bytes.reserve(int(codes.size()));
    for (int code : codes)
        bytes.append(char(code & 0xFF));
    return bytes;
}

bool StartOutsideProgram(const QString& program)
{
    QString path;
    // applicationDirPath() needs a running application object; without one, only the search path
    // is tried.
    if (QCoreApplication::instance()) {
        const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()), program);
        if (beside.isFile() && beside.isExecutable())
            path = beside.absoluteFilePath();
    }
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, {});
}

ReceiptPrinter::ReceiptPrinter(TRAWPrinter& prn, const RawPrintSettings& settings)
    : m_prn(prn)
    , m_settings(settings)
    , m_starter(StartOutsideProgram)
{
}

void ReceiptPrinter::BeginReceipt(const QString& title, const QString& companyDisplayName, const QString& location)
{
    m_prn.setDocumentTitle(title);
    // The name must be set before BeginDoc, which picks the carrier by it. Setting it for each
    // receipt also brings back the empty name that BeginDoc replaces with the default printer's.
    m_prn.setPrinterName(m_settings.receiptPrinter);
    m_prn.BeginDoc(); // a printer that is not there leaves the job closed, and every write sends nothing
    m_prn.WriteString(CodeBlockBytes(m_settings.initChars));
    // The length is counted in characters of the name: at a width of 40, a name of 21 or more is
    // split.
    if (companyDisplayName.size() > m_settings.printerWidth / 2) {
        QString first, rest;
        SplitAtFirstBlank(companyDisplayName, first, rest);
        PrintDoubleLine(first);
        PrintDoubleLine(rest);
    } else {
        PrintDoubleLine(companyDisplayName);
    }
    PrintCenteredLine(location);
}

void ReceiptPrinter::PrintDoubleLine(const QString& s)
{
    // H double-width characters fill the paper; the extra blank for an odd remainder puts the middle of
    // the text at column W / 2.
    const int width = m_settings.printerWidth;
    // A double-width character takes two columns. At width 40, half is 19; a 10-character text
    // leaves 9, so it gets two regular blanks and 4 double ones, and covers columns 10 to 29
    // counted from 0, with its middle at 20.
    const int half = (width - 2) / 2;
    const QByteArray regular = CodeBlockBytes(m_settings.regularChars);
    m_prn.WriteString(regular + QByteArrayLiteral(" "));
    // Compared with 0 rather than 1 because the remainder of a negative odd number is -1, as
    // happens when the text is longer than half.
    if ((half - s.size()) % 2 != 0)
        m_prn.WriteString(QByteArrayLiteral(" "));
    // The regular codes close the line so that the line end and whatever follows are not sent in
    // double width.
    m_prn.WriteLine(CodeBlockBytes(m_settings.doubleChars)
        + TextLayout::trimRightBlanks(TextLayout::center(AnsiToOemText(s), half)) + regular);
}

void ReceiptPrinter::PrintCenteredLine(const QString& s)
{
    if (s.isEmpty())
        return;
    // One column is kept free on each side. At width 40, a 10-character text gets 14 blanks here
    // and one more below, so it starts after 15 columns.
    const QByteArray centred = TextLayout::center(AnsiToOemText(s), m_settings.printerWidth - 2);
    m_prn.WriteLine(QByteArrayLiteral(" ") + TextLayout::trimRightBlanks(centred));
}

void ReceiptPrinter::PrintReceiptLine(const QString& s)
{
    m_prn.WriteLine(AnsiToOemText(s));
}

void ReceiptPrinter::EndReceipt(bool openDrawer)
{
    for (int i = 0; i < 6; ++i)
        m_prn.WriteLine({});
    if (openDrawer) {
        // The program is started while the job is still open, and it runs even when the printer
        // could not be opened. No drawer codes are sent in this case.
        if (m_settings.usbDrawer) {
            // A caller may have set an empty starter, and calling an empty std::function throws.
            if (m_starter)
                m_starter(QString::fromLatin1(CashOpenProgram)); // a missing program is not reported
        } else {
            m_prn.WriteString(CodeBlockBytes(m_settings.drawerChars));
        }
    }
    m_prn.WriteString(CodeBlockBytes(m_settings.cutPaperChars));
    // The byte is sent even when the setting is 0, so each receipt ends with exactly one byte
    // after the cut codes.
    m_prn.WriteString(QByteArray(1, char(m_settings.formFeed & 0xFF)));
    m_prn.EndDoc();
}
