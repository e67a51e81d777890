// The four standard message boxes: the head on the first line, the message under it.
#include "LibraryText.h"
#include "LibraryWindows.h"
#include "WindowSeam.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Builds and runs one modal box for the four message functions, which differ in icon, caption and
// buttons. The head is cut to 255 characters and joined to the message as plain text, so markup in
// either is shown literally. Where there is a No button, Escape and closing the window count as
// No. The result is 6 for Yes and 7 for anything else, Ok included, which is why the two functions
// with just an Ok button drop it.
int showBox(QMessageBox::Icon icon, const char* caption, const QString& msg, const QString& head,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, LibraryText::tr(caption), head.left(255) + QLatin1Char('\n') + msg, buttons,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (buttons & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    const int answer = WindowSeam::runModal(box);
    return answer == QMessageBox::Yes ? 6 : 7;
}

}  // namespace

void InfoMessage(const QString& msg, const QString& head)
{
    // A null head takes the default text; an empty one is kept and leaves the first line blank.
    showBox(QMessageBox::Information, "Information", msg, head.isNull() ? LibraryText::tr("Information") : head,
            QMessageBox::Ok);
}

void ErrorMessage(const QString& msg, const QString& head)
{
    showBox(QMessageBox::Critical, "Error", msg, head.isNull() ? LibraryText::tr("Error.") : head, QMessageBox::Ok);
}

int dWarningMessage(const QString& msg, const QString& head)
{
    // The head is passed on as given: a null one leaves the first line blank.
    return showBox(QMessageBox::Warning, "Warning", msg, head, QMessageBox::Yes | QMessageBox::No);
}

int dConfirmMessage(const QString& msg, const QString& head)
{
    return showBox(QMessageBox::Question, "Confirm", msg, head, QMessageBox::Yes | QMessageBox::No);
}
