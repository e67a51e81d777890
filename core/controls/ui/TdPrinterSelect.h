// The printer chooser of the preferences window: a list of the installed printers showing the current
// one; with no printer installed nothing is chosen.
#pragma once

#include <QComboBox>

class TdPrinterSelect : public QComboBox {
    Q_OBJECT
public:
    explicit TdPrinterSelect(QWidget* parent = nullptr);

    // Fills the list with names and chooses current (nothing when it is not among them).
    void fill(const QStringList& names, const QString& current);
    // Fills the list from the printers installed, choosing the default one.
    void fillInstalled();
};
