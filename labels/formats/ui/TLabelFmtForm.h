// The label format editor: a child window listing the label formats of one kind (items, clients,
// suppliers or repairs) with an edit panel for the current format: its page and label grid, the source
// fields of its eight text lines, where and in which font each line prints, and its barcode and picture.
// "Prepare Predefined Labels" makes a new format from a stock of the built-in catalogue.
//
// Window rules:
//  (1) one of the four Setup...LabelFormats routines is called right after creation; it names the
//      window, opens the kind's format table and fills the field choices;
//  (2) every control is bound to a field of the current format; a change by the user begins its edit
//      (a new format when the table is empty) and the navigator saves or cancels it; leaving the format
//      or closing the window with an edit pending settles it first (LabelFormatEditor, rule 2), and a
//      refused or failed save keeps the window on it;
//  (3) after a save the status bar counts the formats again and every child window is told to refresh;
//      after a delete the status bar counts again;
//  (4) the search box takes the "Search Key Delay" setting each time the window is activated, and the
//      colours unless "Windows Colours" is on;
//  (5) closing the window stores its grid layout and placement and frees it.
#pragma once

#include "LabelFormatEditor.h"
#include "TLabelSetForm.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class Database;
class FormStore;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class RecordBinder;
class TableCursorSource;
class TDBFindDlg;
class TDBNavigator;
class TdSearchEdit;
class TdcxGrid;
struct ProgramSettings;

// What the editor needs of the program.
struct LabelFmtFormContext {
    Database* db = nullptr;
    const ProgramSettings* settings = nullptr;  // read when needed (activation, colours, language)
    QString formStoreFile = {};                 // "KvelStore.ini"
    QString gridSettingsFile = {};              // "KvelGrid.ini"
    // Installs the catalogue of the "Language" setting; nothing in the tests.
    std::function<void(int language)> selectLanguage = {};
};

class TLabelFmtForm : public QWidget {
    Q_OBJECT
public:
    // Help context of the window.
    static constexpr int HelpContext = 7300;

    explicit TLabelFmtForm(const LabelFmtFormContext& context, QWidget* parent = nullptr);
    ~TLabelFmtForm() override;

    void SetupItemLabelFormats();
    void SetupClientLabelFormats();
    void SetupSupplierLabelFormats();
    void SetupRepairLabelFormats();
    void SetupLabelFormats(LabelFormatKind kind);
    void ShowFormatCounts();

    // The tool buttons' handlers.
    void BtnFindClick();
    void BtnPrepareClick();
    void BtnCloseClick();
    void BtnHelpClick();
    void BtnImageFileClick();

    // Asks for a picture file, starting on the current one; nothing when the user cancels. By default
    // the picture-open dialog.
    using PictureFileAsker = std::function<std::optional<QString>(const QString& current)>;
    void setPictureFileAsker(PictureFileAsker asker) { m_askPictureFile = std::move(asker); }
    // Runs the set-up window; by default TLabelSetForm.
    using LabelSetRunner = std::function<int(LabelRowsChoice&, LabelIncludeChoice&, LabelStock&)>;
    void setLabelSetRunner(LabelSetRunner runner) { m_runLabelSet = std::move(runner); }

    LabelFormatEditor& editor() { return m_editor; }
    Table* formats() const { return m_editor.formats(); }
    LabelFormatFile& file() const { return m_editor.file(); }

    // Controls, for the tests.
    TDBNavigator* navigator() const { return m_navigator; }
    TdcxGrid* grid() const { return m_grid; }
    TdSearchEdit* searchEdit() const { return m_search; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QTabWidget* pages() const { return m_pages; }
    QLabel* statusPanel(int panel) const { return panel == 1 ? m_sortPanel : m_countPanel; }
    QComboBox* lineFieldBox(int line) const { return m_lineField[line - 1]; }
    QComboBox* barcodeFieldBox() const { return m_barcodeField; }
    QComboBox* imageFieldBox() const { return m_imageField; }
    QLabel* imageFieldLabel() const { return m_imageFieldLabel; }
    QComboBox* symbologyBox() const { return m_symbology; }
    QLineEdit* imageFileEdit() const { return m_imageFile; }
    QWidget* bound(const QString& field) const;
    QToolBar* toolBar() const { return m_toolBar; }
    QWidget* searchPanel() const { return m_searchPanel; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildToolBar();
    void buildEditPanel();
    QWidget* buildDimensionPage();
    QWidget* buildDetailsPage();
    QWidget* buildFieldPage();
    QWidget* buildBarcodePage();
    void retranslate();
    void applyColours();
    void activated();
    void placeSearchPanel();
    void fillFieldChoices();

    void loadControls();
    void showError(const QString& message);

    LabelFmtFormContext m_ctx;
    LabelFormatEditor m_editor;
    TableCursorSource* m_source = nullptr;
    QPointer<TDBFindDlg> m_findDialog;
    PictureFileAsker m_askPictureFile;
    LabelSetRunner m_runLabelSet;
    RecordBinder* m_binder = nullptr; // every control bound to a field of the current format
    bool m_writing = false;
    bool m_placementRestored = false;

    QToolBar* m_toolBar = nullptr;
    TDBNavigator* m_navigator = nullptr;
    QWidget* m_searchPanel = nullptr;
    TdSearchEdit* m_search = nullptr;
    QToolButton* m_find = nullptr;
    QToolButton* m_prepare = nullptr;
    QToolButton* m_close = nullptr;
    QToolButton* m_help = nullptr;
    TdcxGrid* m_grid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_lineField[8] = {};
    QComboBox* m_barcodeField = nullptr;
    QComboBox* m_imageField = nullptr;
    QLabel* m_imageFieldLabel = nullptr;
    QComboBox* m_symbology = nullptr;
    QLineEdit* m_imageFile = nullptr;
    QToolButton* m_imageBrowse = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_sortPanel = nullptr;
    QLabel* m_countPanel = nullptr;
    // Captions retranslated on WM_RETRANSLATE: the widget and its English text.
    QList<QPair<QPointer<QObject>, const char*>> m_captions;
};
