// Printing the image of a window: one page, the picture page-wide on a portrait page and page-high on a
// landscape one, from the top left corner, in 256 colours.
#include "LibraryText.h"
#include "LibraryWindows.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <cmath>

// One side fills the page and the other follows in proportion: a form of 800 x 600 on a page of
// 2000 x 3000 gives 2000 x 1500, and on a page of 3000 x 2000 it gives 2667 x 2000. A square page
// is treated as landscape.
QRect WindowPrintArea(QSize formSize, QSize pageSize)
{
    // An empty size has a side of zero or less, so this also keeps the divisions below from
    // dividing by zero.
    if (formSize.isEmpty() || pageSize.isEmpty())
        return QRect();
    if (pageSize.width() < pageSize.height()) {
        const double height = double(pageSize.width()) / formSize.width() * formSize.height();
        return QRect(0, 0, pageSize.width(), int(std::nearbyint(height)));
    }
    const double width = double(pageSize.height()) / formSize.height() * formSize.width();
    return QRect(0, 0, int(std::nearbyint(width)), pageSize.height());
}

void PrintActiveWindow(QWidget* form, QPrinter& printer)
{
    if (!form)
        return;
    // A child widget stands for its whole top-level window.
    QWidget* window = form->window();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_Indexed8);
    printer.setDocName(window->windowTitle());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(LibraryText::tr("The printer could not be started."));
    // The painter stretches the image into the rectangle, which is measured in the printer's own
    // pixels.
    painter.drawImage(WindowPrintArea(image.size(), QSize(printer.width(), printer.height())), image);
    painter.end();
}

void PrintActiveWindow(QWidget* form)
{
    if (!form)
        return;
    // Checked before the printer object is made, so that a system without a default printer gets
    // this message. A null form has already returned quietly.
    if (QPrinterInfo::defaultPrinter().isNull())
        throw Exception(LibraryText::tr("There is no printer to print on."));
    QPrinter printer(QPrinter::HighResolution);
    PrintActiveWindow(form, printer);
}
