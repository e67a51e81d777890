// "Modify Item Code": the user types an item code of the main office and its new code; OK renames the
// item and, outside the labelling variant, carries the new code into its transactions, purchase-order
// lines and open layaway lines, with a bar per table. A modal dialog of the utilities menu.
#pragma once

#include "ItemCodeRenamer.h"

#include <QDialog>
#include <array>
#include <functional>

class Database;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TMaskEdit;
struct ProgramSettings;

// What the two utility windows need of the program.
struct ItemUtilityContext {
    Database* db = nullptr;
    const ProgramSettings* settings = nullptr;   // colours and language; none in the tests
    int programVariant = 4;
    std::function<void(int language)> selectLanguage = {};
};

class TModifyItmCodeForm : public QDialog {
    Q_OBJECT
public:
    explicit TModifyItmCodeForm(const ItemUtilityContext& context, QWidget* parent = nullptr);
    ~TModifyItmCodeForm() override;

    void VerifyItemCodes();
    void BtnOkClick();

    // Controls, for the tests.
    TMaskEdit* itemCodeEdit() const { return m_itemCode; }
    TMaskEdit* newCodeEdit() const { return m_newCode; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* stopButton() const { return m_stop; }
    QGroupBox* progressGroup() const { return m_progressGroup; }
    QProgressBar* bar(RenameDetail detail) const { return m_bars[size_t(detail)]; }
    bool running() const { return m_running; }

Q_SIGNALS:
    // A detail's bar moved (tests watch the run from here).
    void barMoved(RenameDetail detail, int percent);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ItemUtilityContext m_ctx;
    ItemCodeRenamer m_renamer;
    bool m_running = false;
    bool m_stopRequested = false;
    QGroupBox* m_itemGroup = nullptr;
    TMaskEdit* m_itemCode = nullptr;
    TMaskEdit* m_newCode = nullptr;
    QLineEdit* m_description = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_stop = nullptr;
    QGroupBox* m_progressGroup = nullptr;
    std::array<QProgressBar*, RenameDetailCount> m_bars {};
};
