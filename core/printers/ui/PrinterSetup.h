// Choosing the printer of label sheets and list reports: the application's printer object, set up by
// printer name with a paper and an orientation.
#pragma once

#include <QPageLayout>
#include <QString>

class QPrinter;

// The application's printer object, shared by every report and label print run.
QPrinter& Printer();

// What SetupPrinter does with the paper numbers.
struct PaperChoice {
    enum class Kind { Unchanged, Standard, Custom };
    Kind kind = Kind::Unchanged;
    int paperSize = 0; // Standard: a Windows paper code (1 letter, 9 A4, ...)
    int widthTenthsMm = 0; // Custom
    int lengthTenthsMm = 0; // Custom
};

// Nothing when all three numbers are negative; a standard paper when width and length are both negative;
// otherwise a custom paper of width x length tenths of a millimetre, whatever paperSize says.
PaperChoice ChoosePaper(int paperSize, int paperWidth, int paperLength);

// Does nothing for an empty name. Otherwise selects the printer of that name (the default printer when
// it is not installed) with its default settings, sets the paper ChoosePaper gives and the orientation.
// A paper the printer cannot take (an unknown paper code, a custom size that is not positive) leaves the
// printer's default paper.
void SetupPrinter(
    const QString& name, QPageLayout::Orientation orientation, int paperSize, int paperWidth, int paperLength);

// SetupPrinter(name, portrait, -1, -1, -1) and the index of the selected printer among the installed
// printers; -1 for an empty name, and then nothing is selected.
int SelectPrinter(const QString& name);
