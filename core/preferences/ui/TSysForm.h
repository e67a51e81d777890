// The user preferences window "User Preferences": the workstation's settings of "Kvel.ini" in seven
// tabs. OK checks every box, then stores them into the settings in force (the file is written when the
// main window closes) and tells the open windows to translate or recolour themselves; Cancel stores
// nothing. An MDI child, at most one.
#pragma once

#include "Preferences.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TRAWPrinter;
class TdPrinterSelect;

// A colour box: a swatch showing the colour plainly (a system colour as the system paints it) that
// opens the colour dialog.
class TColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);
    TColor color() const { return m_color; }
    void setColor(TColor color);
    // The colour "the system's own" (-1) stands for in this box.
    void setSystemRole(QPalette::ColorRole role) { m_systemRole = role; }
    // The colour as it is painted.
    QColor plainColor() const;
Q_SIGNALS:
    void colorChanged(TColor color);

private:
    void choose();
    TColor m_color = 0;
    QPalette::ColorRole m_systemRole = QPalette::Window;
};

class TSysForm : public QWidget {
    Q_OBJECT
public:
    // pole: the customer pole display's printer, shown its idle messages when the window closes
    // (nullptr: the data module's).
    explicit TSysForm(QWidget* parent = nullptr, TRAWPrinter* pole = nullptr);
    ~TSysForm() override;

    // The handlers, as the buttons call them.
    void BtnOkClick();
    void BtnCancelClick();
    void RestoreClick();
    void ColourPresetClick(ColourPreset preset);
    void PrinterPresetClick(PrinterPreset preset);

    // The boxes as they stand, and put into the controls.
    PreferenceBoxes boxes() const;
    void setBoxes(const PreferenceBoxes& boxes);

    // The sheet the sample grid shows.
    int sampleGridSheet() const { return m_sampleSheet; }

    QTabWidget* pages() const { return m_pages; }

    // Controls by the names the settings know them by (findChild with these names works as well).
    QComboBox* cboCaptureDevice = nullptr;
    QComboBox* Language = nullptr;
    QComboBox* GridStyleComboBox = nullptr;
    TdPrinterSelect* ReportPrn = nullptr;
    TdPrinterSelect* LabelPrn = nullptr;
    TdPrinterSelect* ReceiptPrn = nullptr;
    TdPrinterSelect* PoleDisplayPrn = nullptr;
    QCheckBox* ClientDispCheck = nullptr;
    QWidget* OptionsBox = nullptr;
    QWidget* CommandsBox = nullptr;
    QLineEdit* SampleEdit = nullptr;
    QFrame* SamplePanel = nullptr;
    QLabel* SampleCaption = nullptr;
    QTableWidget* SampleGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void addPage(QWidget* page);
    void closeWindow();
    void retranslate();
    void applyColours();
    void repaintSamples();
    void showSampleGrid(int sheet);
    QLineEdit* line(const char* name);
    TColorBox* colour(const char* name) const;

    TRAWPrinter* m_pole = nullptr;
    QTabWidget* m_pages = nullptr;
    int m_sampleSheet = 0;
    bool m_placed = false;
};

// The capture devices the "Capture Device Driver:" box lists; tests give their own. An empty source
// puts the system's back.
void SetCaptureDriverSource(std::function<QStringList()> source);
// Puts the preferences window behind the Setup menu.
void RegisterSysForm();
