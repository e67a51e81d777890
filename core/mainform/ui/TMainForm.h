// The program's main window: a multiple-document frame whose tool-bar menus open the other windows and
// run the reports, with the Window menu, the status bar (lock keys, clock, company name) and the handling
// of the program's window messages. Closing it ends the program.
#pragma once

#include "FormStore.h"
#include "MainFormSettings.h"
#include "MainFormTexts.h"
#include "MainMenus.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class TClock;

// What the main window needs from the start-up. The program passes its own settings and values:
//
//     new TMainForm({ .settings = SettingsOf(&Settings()), .companyDisplayName = &CompanyDisplayName,
//                     .saveSettings = SaveSettings, .formStore = FormStore(ProgramFolder + "KvelStore.ini"),
//                     .helpFolder = QCoreApplication::applicationDirPath() + "/help",
//                     .selectLanguage = ... });
struct MainFormContext {
    std::function<MainFormSettings()> settings = {}; // read on creation and on the window messages
    const QString* companyDisplayName = nullptr;
    std::function<void()> saveSettings = {}; // writes "Kvel.ini"
    FormStore formStore = FormStore(); // "KvelStore.ini"
    QString helpFolder = {}; // the folder of the help page "Kvel.html"
    std::function<void(int language)> selectLanguage = {}; // loads the catalogue of the "Language" setting
    std::function<bool(const QUrl&)> openUrl = {}; // the desktop's "open"; QDesktopServices when not set
    std::function<LockKeyStates()> lockKeys = {}; // the platform's lock keys; the X11 keyboard when not set
};

class TMainForm : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit TMainForm(MainFormContext context, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The report code a child window stores before it posts WM_REPORTREQUEST.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Menu handlers: each reads the Tag of its sender (a menu item, or this window).
    void FileMenuProcess(QObject* sender);
    void TransMenuProcess(QObject* sender);
    void ReportMenuProcess(QObject* sender);
    void SetupMenuProcess(QObject* sender);
    void UtyMenuProcess(QObject* sender);
    void HelpMenuProcesss(QObject* sender);
    void WindowFileMenu(QObject* sender);

    // Opens the help page at a help context; F1 opens it at the active child window's "HelpContext"
    // property, or at the main window's. Without a browser the user is told where the help file is.
    void ShowHelp(int context);

    // Settings, placement, then every child window from the last to the first. False when a child window
    // refused to close: the shutdown stops there and this window stays open.
    bool FormClose();

    QMdiArea* mdiArea() const { return m_area; }
    // The menu item of a tag (tool-bar menus and the Window menu), or nullptr.
    QAction* menuItem(int tag) const { return m_items.value(tag); }
    QToolBar* toolBar() const { return m_toolBar; }
    TClock* clock() const { return m_clock; }
    QLabel* lockKeysPanel() const { return m_lockPanel; }
    QLabel* companyPanel() const { return m_companyPanel; }
    // Typing inserts (INS) or overwrites (OVR); the Insert key switches it.
    bool insertMode() const { return m_insert; }

    // Opens a window of the kind: a single-instance window that is open comes to the front; otherwise its
    // maker creates it. Nullptr when the kind has no maker or the maker abandoned the opening.
    QWidget* openForm(FormKind kind);
    // Puts a window into the document area and shows it.
    QMdiSubWindow* addChildForm(QWidget* form);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    MainFormSettings currentSettings() const;
    void buildMenus();
    void buildStatusBar();
    void retranslate();
    void placeFirst();
    void applyColours();
    void refreshLockKeys();
    void fillWindowList();
    void dispatch(MenuHandler handler, QObject* sender);
    void perform(MenuHandler handler, const MenuAction& action);
    void runModal(FormKind kind, MenuHandler handler);
    void runReport(int code);
    void openLabelFormats();
    void openUrl(const QUrl& url);
    bool closeChildren(bool minimiseOnly);
    void tile(bool horizontally);
    // A menu entry whose window (or report, or routine) is not part of this build.
    void answerNotBuilt(MenuHandler handler);

    MainFormContext m_ctx;
    int m_tag = 0;
    bool m_insert = true;
    QMdiArea* m_area = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_windowMenu = nullptr;
    QAction* m_windowListSeparator = nullptr;
    QList<QAction*> m_windowListItems;
    QHash<int, QAction*> m_items;
    QList<QToolButton*> m_menuButtons; // one per tool-bar menu, in MainMenus() order
    QList<QMenu*> m_submenus; // with their English captions as object names
    TClock* m_clock = nullptr;
    QLabel* m_lockPanel = nullptr;
    QLabel* m_companyPanel = nullptr;
};
