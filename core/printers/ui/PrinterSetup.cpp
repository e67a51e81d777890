// Printer selection over Qt's printer classes.
#include "PrinterSetup.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

QPrinter& Printer()
{
    // Built on the first call and kept until the program ends, so settings made for one print run
    // are still there for the next.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

PaperChoice ChoosePaper(int paperSize, int paperWidth, int paperLength)
{
    if (paperSize < 0 && paperWidth < 0 && paperLength < 0)
        return {};
    // A single non-negative dimension is enough for Custom: (9, 1000, -1) gives 1000 by -1, which
    // SetupPrinter then skips, keeping the default paper.
    if (paperWidth < 0 && paperLength < 0)
        return { .kind = PaperChoice::Kind::Standard, .paperSize = paperSize };
    return { .kind = PaperChoice::Kind::Custom, .widthTenthsMm = paperWidth, .lengthTenthsMm = paperLength };
}

void SetupPrinter(
    const QString& name, QPageLayout::Orientation orientation, int paperSize, int paperWidth, int paperLength)
{
    if (name.isEmpty())
        return;
    QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    QPrinter& printer = Printer();
    printer.setPrinterName(info.printerName());
    // The printer's own defaults first.
    const QPageSize defaultSize = info.isNull() ? QPageSize(QPageSize::Letter) : info.defaultPageSize();
    // Because the printer object is shared, size, orientation and copy count are all reset here;
    // otherwise those of the previous run would carry over when the paper is Unchanged or cannot
    // be used.
    printer.setPageSize(defaultSize);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCopyCount(1);

    const PaperChoice paper = ChoosePaper(paperSize, paperWidth, paperLength);
    switch (paper.kind) {
    case PaperChoice::Kind::Unchanged:
        break;
    case PaperChoice::Kind::Standard: {
        const QPageSize size(QPageSize::id(paper.paperSize));
        // QPageSize::id() answers Custom for a Windows code it does not know, so that result must
        // not be taken as a paper.
        if (paper.paperSize > 0 && size.isValid() && size.id() != QPageSize::Custom)
            printer.setPageSize(size);
        break;
    }
    case PaperChoice::Kind::Custom:
        // Tenths become millimetres: 1016 by 508 gives 101.6 by 50.8 mm. ExactMatch keeps Qt from
        // replacing the size with a standard one that is merely close.
        if (paper.widthTenthsMm > 0 && paper.lengthTenthsMm > 0)
            printer.setPageSize(QPageSize(QSizeF(paper.widthTenthsMm / 10.0, paper.lengthTenthsMm / 10.0),
                QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        break;
    }
    printer.setPageOrientation(orientation);
}

int SelectPrinter(const QString& name)
{
    if (name.isEmpty())
        return -1;
    SetupPrinter(name, QPageLayout::Portrait, -1, -1, -1);
    // Looks up the name that was really selected, so when the requested printer is not installed
    // the index is that of the default printer, or -1 if it is not listed.
    return QPrinterInfo::availablePrinterNames().indexOf(Printer().printerName());
}
