// The memo viewer and editor: a memo with Save (to a text file), Print (the window's image) and Exit.
#include "LibraryText.h"
#include "LibraryWindows.h"
#include "WindowSeam.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

// Shows text in a fixed-size memo window and hands back what the user left in it. DisplayMemoForm
// drives it: it fills the memo through setLines, runs the dialog modally and reads the text back
// through lines. The constructor makes the controls as children of the dialog and connects the
// buttons, so Save and Print act while the dialog stays open, and Exit closes it.
TMemoDialog::TMemoDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(QIcon());
    setFont(WindowSeam::libraryFont(10));
    setFixedSize(700, 500);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(5, 5, 682, 430);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    BtnSave = new QPushButton(LibraryText::tr("&Save"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setGeometry(5, 440, 75, 25);
    // Dialog buttons are auto-default unless told otherwise, and Enter could then press one of
    // them. It is switched off for all three.
    BtnSave->setAutoDefault(false);
    connect(BtnSave, &QPushButton::clicked, this, &TMemoDialog::BtnSaveClick);

    BtnPrint = new QPushButton(LibraryText::tr("&Print"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnPrint->setGeometry(90, 440, 75, 25);
    BtnPrint->setAutoDefault(false);
    connect(BtnPrint, &QPushButton::clicked, this, &TMemoDialog::BtnPrintClick);

    BtnExit = new QPushButton(LibraryText::tr("E&xit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setGeometry(610, 440, 75, 25);
    BtnExit->setAutoDefault(false);
    // Exit rejects the dialog, but this does not discard edits, because DisplayMemoForm ignores
    // the result code.
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TMemoDialog::~TMemoDialog() = default;

// An element that itself holds a line break comes back from lines() as two elements.
void TMemoDialog::setLines(const QStringList& lines)
{
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
}

// Splitting an empty text would give one empty string, so an empty memo is returned as an empty
// list. A list holding just one empty string therefore comes back empty.
QStringList TMemoDialog::lines() const
{
    const QString text = Memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TMemoDialog::BtnSaveClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "notes" is saved as "notes.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(LibraryText::tr("Text File(*.txt)"));
    if (WindowSeam::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    QByteArray text;
    for (const QString& line : lines())
        text += line.toUtf8() + '\n';
    // The tests run in this order and stop at the first failure, so commit is reached only after a
    // complete write. An empty memo writes zero bytes and still creates the file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        ErrorMessage(LibraryText::fill(LibraryText::tr("Cannot create file \"%s\"."), {fileName}), QString());
}

void TMemoDialog::BtnPrintClick()
{
    // Qt does not support exceptions passing through its event loop, so a printing error is caught
    // in the slot and shown as a message.
    try {
        PrintActiveWindow(window());
    } catch (const Exception& e) {
        ErrorMessage(e.message(), QString());
    }
}

// lines is both input and output: it is overwritten however the dialog is closed, and also when
// readOnly is set.
void DisplayMemoForm(const QRect& r, const QString& caption, QStringList& lines, bool readOnly)
{
    TMemoDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.Memo->setReadOnly(readOnly);
    dialog.setLines(lines);
    // The constructor has already fixed the size, which centring needs.
    dialog.move(WindowSeam::centredIn(r, dialog.size()));
    WindowSeam::runModal(dialog);
    lines = dialog.lines();
}
