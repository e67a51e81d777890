// The description window "Description File": for each category and sub-category, two description lines
// and twelve additional descriptions, which the item windows copy into items.
#pragma once

#include "CategoryFiles.h"
#include "MasterFileWindow.h"
#include "TableCursorSource.h"

#include <array>

// Declares a master file window that edits the current description record above a grid of the
// records. The window owns its DescriptionFile, while the controls are plain pointers, null until
// the constructor creates them with Qt parents, which delete them. User actions come in through
// the public handlers, and the protected overrides renew the texts, the status panels and the
// data.
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TMaskEdit;

class TDesForm : public MasterFileWindow {
    Q_OBJECT
public:
    explicit TDesForm(std::unique_ptr<DescriptionFile> file, QWidget* parent = nullptr);
    ~TDesForm() override;

    DescriptionFile& descriptions() const { return *m_descriptions; }

    // Handlers, as the controls call them.
    void BtnSearchClick();
    void BtnReportClick();
    void CategoryChange();
    void SubCategoryExit();
    void GridHeaderClick(int column);

    // Controls, for the tests.
    QComboBox* categoryBox() const { return m_category; }
    TMaskEdit* subCategoryEdit() const { return m_subCategory; }
    QLineEdit* descriptionEdit(int line) const { return line == 1 ? m_description1 : m_description2; }
    // n runs from 1 to 12; at() throws std::out_of_range for other values, 0 included.
    QLineEdit* additionalEdit(int n) const { return m_additional.at(n - 1); }
    QLabel* additionalCaption(int n) const { return m_additionalCaptions.at(n - 1); }
    QGroupBox* categoriesGroup() const { return m_categories; }
    QWidget* mainPanel() const { return m_panel; }

protected:
    void retranslateUi() override;
    void updateStatus() override;
    void refreshData() override;

private:
    void fillCategoryList();

    std::unique_ptr<DescriptionFile> m_descriptions;
    TableCursorSource* m_source = nullptr;
    QWidget* m_panel = nullptr;
    QGroupBox* m_categories = nullptr;
    QLabel* m_categoryLabel = nullptr;
    QLabel* m_subCategoryLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QLabel* m_modifiedLabel = nullptr;
    QLabel* m_modifiedBy = nullptr;
    QGroupBox* m_additionalGroup = nullptr;
    QComboBox* m_category = nullptr;
    TMaskEdit* m_subCategory = nullptr;
    QLineEdit* m_description1 = nullptr;
    QLineEdit* m_description2 = nullptr;
    // Entry n - 1 holds additional description n. The size has to match AddDescriptionCount, the
    // bound of the loops that fill both arrays.
    std::array<QLineEdit*, 12> m_additional {};
    std::array<QLabel*, 12> m_additionalCaptions {};
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_reportButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_helpButton = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_reportAction = nullptr;
    // Caption of the column last chosen for sorting, empty until a header click sets it.
    QString m_sortedCaption;
};
