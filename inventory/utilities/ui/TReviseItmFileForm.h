// "Revise Item File": the user chooses a range of item codes, category limits, and what to revise in
// every matching item (flags, limits, category, prices from a base price, descriptions); OK runs the
// revision in one transaction with a progress bar, and Cancel stops it, undoing everything. The window
// is painted and its Cancel answers during the run; timers and other windows' messages wait until the
// revision is committed or undone (WorkEvents, OtherWork::Waits). A modal dialog of the utilities menu.
#pragma once

#include "ItemFileReviser.h"
#include "TModifyItmCodeForm.h"
#include "WorkPacer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class TMaskEdit;
class WorkEvents;

class TReviseItmFileForm : public QDialog {
    Q_OBJECT
public:
    explicit TReviseItmFileForm(const ItemUtilityContext& context, QWidget* parent = nullptr);
    ~TReviseItmFileForm() override;

    void OkBtnClick();
    void CancelBtnClick();

    // What the controls ask for.
    ReviseItemOptions options() const;

    // Controls, for the tests. Revised fields by their check box's caption ("Revise Commission").
    TMaskEdit* startEdit() const { return m_start; }
    TMaskEdit* endEdit() const { return m_end; }
    QComboBox* limitCategoryBox() const { return m_limitCategory; }
    QComboBox* limitSubCategoryBox() const { return m_limitSubCategory; }
    QCheckBox* reviseBox(const QString& caption) const;
    QWidget* valueEditor(const QString& caption) const;
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* subCategoryBox() const { return m_subCategory; }
    QDoubleSpinBox* factorBox(int price) const { return m_factor[price]; }
    QComboBox* baseBox(int price) const { return m_base[price]; }
    QDoubleSpinBox* roundToBox() const { return m_roundTo; }
    QDoubleSpinBox* removeBox() const { return m_remove; }
    QCheckBox* descriptionsBox() const { return m_descriptions; }
    QCheckBox* additionalDescriptionsBox() const { return m_additional; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_progress; }
    bool running() const { return m_running; }

Q_SIGNALS:
    // The bar moved (tests stop a run from here).
    void progressMoved(qint64 done, qint64 total);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Revised;

    QCheckBox* addRevised(QGroupBox* group, const char* caption, QList<QWidget*> editors);
    void fillCategories(QComboBox* box);
    void fillSubCategories(QComboBox* box, const QString& category);
    bool progress(WorkEvents& events, qint64 done, qint64 total);

    ItemUtilityContext m_ctx;
    bool m_running = false;
    bool m_stopRequested = false;
    WorkPacer m_pacer;
    QList<Revised*> m_revised;
    TMaskEdit* m_start = nullptr;
    TMaskEdit* m_end = nullptr;
    QComboBox* m_limitCategory = nullptr;
    QComboBox* m_limitSubCategory = nullptr;
    QCheckBox* m_gst = nullptr;
    QCheckBox* m_pst = nullptr;
    QCheckBox* m_commission = nullptr;
    QCheckBox* m_oversell = nullptr;
    QCheckBox* m_printLabels = nullptr;
    QDoubleSpinBox* m_pointRate = nullptr;
    QDoubleSpinBox* m_minDiscount = nullptr;
    QDoubleSpinBox* m_maxDiscount = nullptr;
    QDoubleSpinBox* m_minLevel = nullptr;
    QDoubleSpinBox* m_maxLevel = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_subCategory = nullptr;
    QDoubleSpinBox* m_factor[3] = {};
    QComboBox* m_base[3] = {};
    QDoubleSpinBox* m_roundTo = nullptr;
    QDoubleSpinBox* m_remove = nullptr;
    QCheckBox* m_descriptions = nullptr;
    QCheckBox* m_additional = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
};
