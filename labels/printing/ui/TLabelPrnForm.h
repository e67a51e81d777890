// "Label Print": the one window every label goes through. A caller queues one row per label in TData's
// LblTmp (Code, and Storno for item labels) and calls PrintQueuedLabels with the label kind (1 items,
// 2 clients, 3 suppliers, 4 repairs, 5 repairs with the barcode only). The window resolves the queue by
// the chosen format, previews the sheets and prints them on the "Label Printer".
//
// Window rules:
//  (1) the format box lists the kind's formats by name, showing their descriptions; the one named by
//      "Label Type" is chosen first;
//  (2) choosing a format resolves the queue and lays the sheets out; a start position or a number of
//      copies lays them out again; choosing a queued row shows the page holding it;
//  (3) what cannot be printed (a barcode, a code not on file, a line format) is told once per layout;
//  (4) a job above LargeLabelJob labels is asked about before it is laid out ("Print 250,000 labels?");
//      No puts the copies back as they were;
//  (5) the preview paints the page it shows and no other; it opens at the "Initial Label Fit" zoom
//      worked out for the window's size;
//  (6) a print run that fails (the printer, the print server, a file) is told with its reason and ends;
//  (7) closing writes the chosen format's description into "Label Type" and empties LblTmp, so that a
//      queue never outlives one print run.
#pragma once

#include "LabelPageRenderer.h"
#include "LabelQueue.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <memory>

class LabelPreviewView;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;
class QToolButton;
class TData;
class Table;
class TableCursorSource;
struct ItemLimits;
class TdcxGrid;

class TLabelPrnForm : public QDialog {
    Q_OBJECT
public:
    explicit TLabelPrnForm(TData& data, QWidget* owner = nullptr);
    ~TLabelPrnForm() override;

    // Prints the labels queued in LblTmp for a label kind: creates the window owned by owner, shows it
    // modally and frees it. Any other kind shows "Label Type not defined" and no window.
    static void PrintQueuedLabels(int labelKind, QWidget* owner);
    // The purchase windows' item labels: the first format by name chosen.
    static void PrintQueuedItemLabels(QWidget* owner);
    // The main menu's "Print Item Labels" (report 5090): the item limits (kept for the program's run),
    // then one label per unit on hand of every item they select that is marked to print labels.
    static void PrintItemLabels(QWidget* owner);
    // Queues the item labels of limits in LblTmp with a progress window and Stop. True when labels were
    // queued; false when the user stopped (the queue is emptied: nothing of the run is printed) or
    // nothing was queued (said, with why).
    static bool QueueItemLabelsWithProgress(Table& items, const ItemLimits& limits, Table& queue, QWidget* owner);

    // Sets the window up for a kind: its format and source tables, the formats listed and one chosen
    // (the "Label Type" setting's, or the first by name), the queue resolved and laid out. False, after
    // "Label Type not defined", for a kind that is not defined.
    bool SetupKind(int kind, bool firstFormatByName = false);

    // The handlers, as the controls call them.
    void FormatChange();
    void LayoutChange();
    void QueueRowChange();
    void BtnPrintClick();
    void BtnSetupClick();
    void ZoomClick(int mode);  // 0 actual size, 1 fit width, 2 fit height, 3 whole page

    // The print dialog, behind a seam tests answer: true to print on the printer as the dialog left it.
    using PrintDialogRunner = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
    static void SetPrintDialogRunner(PrintDialogRunner runner);

    // Controls and state, for the tests.
    QComboBox* formatBox() const { return m_formatBox; }
    QSpinBox* rowBox() const { return m_row; }
    QSpinBox* columnBox() const { return m_column; }
    QSpinBox* copiesBox() const { return m_copies; }
    TdcxGrid* queueGrid() const { return m_grid; }
    LabelPreviewView* preview() const { return m_preview; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* setupButton() const { return m_setup; }
    QToolButton* zoomButton(int mode) const { return m_zoomButtons[mode]; }
    QLabel* pageText() const { return m_pageText; }
    int kind() const { return m_kind; }
    LabelPageRenderer* renderer() const { return m_renderer.get(); }

public Q_SLOTS:
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void listFormats(bool firstFormatByName);
    void layoutSheets();
    void applyZoom();
    bool confirmJobSize(const LabelSheet& sheet);
    void reportPaintProblems();
    void showPageNumber();
    void reportOnce(const QString& caption, const QString& dlgType, const QStringList& items, const QString& closing);

    TData& m_data;
    int m_kind = 0;
    std::unique_ptr<Table> m_formats;
    std::unique_ptr<Table> m_source;
    LabelFormatData m_format;
    QList<QueuedLabel> m_labels;
    std::unique_ptr<LabelPageRenderer> m_renderer;
    QSet<QString> m_told;  // what was told in this layout
    bool m_settingUp = false;
    int m_copiesAccepted = 1;     // the copies of the last layout
    qint64 m_labelsAccepted = 0;  // the labels of the last job asked about and accepted

    QComboBox* m_formatBox = nullptr;
    QSpinBox* m_row = nullptr;
    QSpinBox* m_column = nullptr;
    QSpinBox* m_copies = nullptr;
    TableCursorSource* m_queueSource = nullptr;
    TdcxGrid* m_grid = nullptr;
    LabelPreviewView* m_preview = nullptr;
    QToolButton* m_zoomButtons[4] = {};
    QLabel* m_pageText = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_setup = nullptr;
};
