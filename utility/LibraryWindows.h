// The library's windows beyond the chief header: the seam through which every modal window runs, the
// colour conversion of the settings, printing a window on a given printer, and the memo dialog class.
// Only window code includes this header (it pulls in QtWidgets).
#pragma once

#include "dUtils06.h"

#include <QColor>
#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPrinter;
class QPushButton;

// Called with every modal window of the library once it is shown and its event loop runs; the hook may
// inspect the window and answer it (type, click, done()). Tests use it to run the windows headless; the
// program leaves it empty. An empty hook removes it.
using ModalWindowHook = std::function<void(QDialog*)>;
DUTILS06_EXPORT void SetModalWindowHook(ModalWindowHook hook);

// 0x00BBGGRR to a colour; a negative value names a system colour, taken from the application palette.
DUTILS06_EXPORT QColor ColorFromTColor(TColor color);

// Where the image of a window of formSize goes on a page of pageSize (printer pixels): page-wide on a
// portrait page, page-high otherwise, from the top left corner.
DUTILS06_EXPORT QRect WindowPrintArea(QSize formSize, QSize pageSize);
// PrintActiveWindow on the given printer (a PDF file, for instance). Raises Exception when the printer
// cannot be started.
DUTILS06_EXPORT void PrintActiveWindow(QWidget* form, QPrinter& printer);

// The memo viewer and editor that DisplayMemoForm runs: a memo with Save, Print and Exit.
class DUTILS06_EXPORT TMemoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMemoDialog(QWidget* parent = nullptr);
    ~TMemoDialog() override;

    QPlainTextEdit* Memo = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnExit = nullptr;

    void setLines(const QStringList& lines);
    QStringList lines() const;

private Q_SLOTS:
    void BtnSaveClick();
    void BtnPrintClick();
};
