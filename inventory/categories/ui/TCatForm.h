// The category window "Category File": the item categories, each a code and two description lines.
#pragma once

#include "CategoryFiles.h"
#include "MasterFileWindow.h"
#include "TableCursorSource.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TMaskEdit;

class TCatForm : public MasterFileWindow {
    Q_OBJECT
public:
    explicit TCatForm(std::unique_ptr<CategoryFile> file, QWidget* parent = nullptr);
    ~TCatForm() override;

    CategoryFile& categories() const { return *m_categories; }

    // Handlers, as the controls call them.
    void BtnSearchClick();
    void BtnReportClick();
    void CatCodeExit();
    // A click on the header of a list column chooses its index.
    void GridHeaderClick(int column);

    // Controls, for the tests.
    TMaskEdit* codeEdit() const { return m_code; }
    QLineEdit* descriptionEdit(int line) const { return line == 1 ? m_description1 : m_description2; }
    QGroupBox* mainPanel() const { return m_panel; }
    QToolButton* reportButton() const { return m_reportButton; }
    QAction* reportAction() const { return m_reportAction; }

protected:
    void retranslateUi() override;
    void updateStatus() override;

private:
    std::unique_ptr<CategoryFile> m_categories;
    TableCursorSource* m_source = nullptr;
    QGroupBox* m_panel = nullptr;
    QLabel* m_codeLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QLabel* m_modifiedLabel = nullptr;
    QLabel* m_modifiedBy = nullptr;
    TMaskEdit* m_code = nullptr;
    QLineEdit* m_description1 = nullptr;
    QLineEdit* m_description2 = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_reportButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_helpButton = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_reportAction = nullptr;
    QString m_sortedCaption;
};
