// The main window.
#include "TMainForm.h"

#include "DialogSeam.h"
#include "Dialogs.h"
#include "FormUtils.h"
#include "HelpBrowser.h"
#include "LibraryWindows.h"
#include "MainFormModules.h"
#include "MainFormSettings.h"
#include "MainWindowPlacement.h"
#include "MdiTiling.h"
#include "PlatformLockKeys.h"
#include "ReportCodes.h"
#include "TClock.h"
#include "dUtils06.h"
#include "KvelText.h"
#include "GuardedHandler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Runs the main window: menus built from the menu tables, child windows in an MDI area, and
// messages posted by other windows. A menu click, a call of a menu handler and a report request
// all end in dispatch, which reads the sender's Tag, gets an action from ActionForTag and has
// perform carry it out under guarded. Window makers and report runners come from the registry,
// while settings, placement store and language set-up come through m_ctx. Menus are built without
// texts, and retranslate fills them in. Closing saves first and then closes the children, one of
// which can still keep the window open.
int tagOf(const QObject* sender)
{
    return sender ? sender->property("Tag").toInt() : 0;
}

// An error that no window caught: the program's title, the error icon, the error's text.
void ShowApplicationError(const QString& text)
{
    DialogRequest request;
    request.caption = QGuiApplication::applicationDisplayName();
    request.dlgType = QStringLiteral("H");
    request.text = text;
    request.buttons = QStringList { QStringLiteral("OK") };
    request.sound = true;
    AskUser(request);
}

// Runs a handler's work; a silent abort ends it quietly, any other failure is shown. Nothing escapes into
// the event loop.
template <typename Work> void guarded(Work&& work)
{
    Guarded(work, ShowApplicationError);
}

// Drawing of the active child window stays locked while a handler opens a window.
class DrawingLock {
public:
    // The active window is noted once, so the destructor unlocks the same window even after the
    // opened form has become the active one.
    explicit DrawingLock(QMdiArea* area)
        : m_window(area ? area->activeSubWindow() : nullptr)
    {
        if (m_window)
            m_window->setUpdatesEnabled(false);
    }
    ~DrawingLock()
    {
        // The weak pointer is null when the window was destroyed during the lock.
        if (m_window)
            m_window->setUpdatesEnabled(true);
    }
    // A copy would switch drawing back on at its own end, while the first lock still holds.
    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;

private:
    QPointer<QMdiSubWindow> m_window;
};

QIcon menuIcon(const QStyle* style, int index)
{
    static constexpr std::array<QStyle::StandardPixmap, 6> Pictures
        = { QStyle::SP_DirOpenIcon, QStyle::SP_ArrowRight, QStyle::SP_FileDialogDetailedView, QStyle::SP_ComputerIcon,
              QStyle::SP_DriveHDIcon, QStyle::SP_MessageBoxQuestion };
    // The index wraps round, so a seventh menu would reuse the first picture instead of reading
    // past the array.
    return style->standardIcon(Pictures[size_t(index) % Pictures.size()]);
}

} // namespace

TMainForm::TMainForm(MainFormContext context, QWidget* parent)
    : QMainWindow(parent)
    , m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("TMainForm"));
    setProperty("HelpContext", MainFormHelpContext);
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_area);
    SetMainForm(this);

    // Both builders must run before retranslate and placeFirst, which use the buttons, panels and
    // bars created here.
    buildMenus();
    buildStatusBar();

    // FormCreate
    if (m_ctx.selectLanguage)
        m_ctx.selectLanguage(currentSettings().language);
    // The captions are set before placeFirst, because the bars' size hints, which it adds up, can
    // depend on their texts.
    retranslate();
    // This comes before the stored state is restored, since in the other order it would overwrite
    // the user's own placement.
    placeFirst();
    RestoreFormState(m_ctx.formStore, this, true, true);
    if (!currentSettings().windowsColours)
        applyColours();

    // Installed on the application, so key presses in separate top-level windows are seen too, not
    // just those in this one.
    qApp->installEventFilter(this);
    refreshLockKeys();

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        // F1 asks the active child for its HelpContext property. With no child, or a child without
        // that property, the variant is invalid and the main window's own page opens.
        QMdiSubWindow* active = m_area->activeSubWindow();
        const QVariant context = active && active->widget() ? active->widget()->property("HelpContext") : QVariant();
        ShowHelp(context.isValid() ? context.toInt() : MainFormHelpContext);
    });
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    // Another main window may have registered itself since; its entry must not be wiped.
    if (MainForm() == this)
        SetMainForm(nullptr);
}

MainFormSettings TMainForm::currentSettings() const
{
    // Fetched anew on each call, so edited settings count without a restart.
    return m_ctx.settings ? m_ctx.settings() : MainFormSettings {};
}

// Makes one tool button with a drop-down menu for each main menu, and the Window menu in the menu
// bar. Texts stay empty here: the object name holds the English caption from which retranslate
// makes the shown one.
void TMainForm::buildMenus()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setMinimumHeight(42);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    int index = 0;
    for (const MenuDef& def : MainMenus()) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(def.caption));
        menu->setProperty("GroupIndex", def.groupIndex);
        // Items naming the same submenu share it, and it stands where the first of them stands.
        // The map belongs to one menu, so equal names in two menus give two submenus.
        QHash<QString, QMenu*> submenus;
        for (const MenuItemDef& item : def.items) {
            QMenu* target = menu;
            if (item.submenu) {
                const QString name = QString::fromLatin1(item.submenu);
                target = submenus.value(name);
                if (!target) {
                    target = menu->addMenu(QString());
                    target->setObjectName(name);
                    submenus.insert(name, target);
                    m_submenus.append(target);
                }
            }
            if (item.separatorBefore)
                target->addSeparator();
            QAction* action = target->addAction(QString());
            action->setObjectName(QString::fromLatin1(item.caption));
            action->setProperty("Tag", item.tag);
            action->setVisible(!item.hidden);
            // retranslate walks m_items to set the captions, so an item left out of it would stay
            // blank.
            m_items.insert(item.tag, action);
            // A hidden item is still created and captioned, but triggering it runs nothing.
            if (def.handler != MenuHandler::None && !item.hidden) {
                // Copied by value into the slot, which runs long after the loop variable is gone.
                const MenuHandler handler = def.handler;
                connect(action, &QAction::triggered, this, [this, handler, action] { dispatch(handler, action); });
            }
        }
        auto* button = new QToolButton(m_toolBar);
        button->setObjectName(QString::fromLatin1(def.caption));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(menuIcon(style(), index++));
        button->setAutoRaise(true);
        m_toolBar->addWidget(button);
        // The buttons are kept in the order of MainMenus(), because retranslate pairs the two by
        // position.
        m_menuButtons.append(button);
    }

    const MenuDef& window = WindowMenu();
    m_windowMenu = menuBar()->addMenu(QString());
    m_windowMenu->setObjectName(QString::fromLatin1(window.caption));
    m_windowMenu->setProperty("GroupIndex", window.groupIndex);
    for (const MenuItemDef& item : window.items) {
        QAction* action = m_windowMenu->addAction(QString());
        action->setObjectName(QString::fromLatin1(item.caption));
        action->setProperty("Tag", item.tag);
        m_items.insert(item.tag, action);
        connect(action, &QAction::triggered, this, [this, action] { dispatch(MenuHandler::WindowFileMenu, action); });
    }
    m_windowListSeparator = m_windowMenu->addSeparator();
    // The window list is rebuilt whenever the menu opens, so opening, closing or renaming a child
    // needs no update here.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::fillWindowList);
}

void TMainForm::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(bar);

    m_lockPanel = new QLabel(bar);
    m_lockPanel->setObjectName(QStringLiteral("LockKeys"));
    m_lockPanel->setFixedWidth(int(ScaleToScreen(124)));
    bar->addWidget(m_lockPanel);

    m_clock = new TClock(bar);
    m_clock->setObjectName(QStringLiteral("Clock1"));
    m_clock->setInterval(MainClockIntervalMs);
    m_clock->setDisplayFormat(QString::fromLatin1(MainClockFormat));
    // Wide enough for the longest reading in the status bar's font.
    const int widest = m_clock->fontMetrics().horizontalAdvance(QStringLiteral("28/Sep/2026 12:59 PM")) + 12;
    // Takes the larger of the scaled width and the measured text, so a wide font does not cut the
    // time off.
    m_clock->setFixedWidth(std::max(int(ScaleToScreen(120)), widest));
    bar->addWidget(m_clock);
    // A lock key pressed while another program has the focus sends no event here, so the clock's
    // tick reads the keys again.
    connect(m_clock, &TClock::OnTimer, this, &TMainForm::refreshLockKeys);

    m_companyPanel = new QLabel(bar);
    m_companyPanel->setObjectName(QStringLiteral("CompanyName"));
    m_companyPanel->setAlignment(Qt::AlignCenter);
    m_companyPanel->setFixedWidth(int(ScaleToScreen(250)));
    bar->addWidget(m_companyPanel);
}

// The captions of the menus and the status bar in the language in force. The menu items keep their
// English captions as object names. The window's own caption is the program's title in every language,
// since a second start finds the running program by it.
void TMainForm::retranslate()
{
    setWindowTitle(QString::fromLatin1(MainFormCaption));
    int index = 0;
    for (const MenuDef& def : MainMenus()) {
        // The n-th button belongs to the n-th menu, so this loop must follow the same table as
        // buildMenus.
        QToolButton* button = m_menuButtons.at(index++);
        button->setText(Kvel::tr(def.caption));
        button->menu()->setTitle(Kvel::tr(def.caption));
    }
    // Translating from the English object name, not from the text now shown, lets the language
    // change any number of times.
    for (QMenu* submenu : m_submenus)
        submenu->setTitle(Kvel::tr(submenu->objectName().toLatin1().constData()));
    for (QAction* action : std::as_const(m_items))
        action->setText(Kvel::tr(action->objectName().toLatin1().constData()));
    m_windowMenu->setTitle(Kvel::tr(WindowMenu().caption));
    // The name is read through a pointer, so a changed company name appears at the next
    // retranslate.
    m_companyPanel->setText(CompanyPanelText(m_ctx.companyDisplayName ? *m_ctx.companyDisplayName : QString()));
    m_toolBar->adjustSize();
}

// Does not look at windowsColours itself; the callers test it first. The MDI area paints its own
// background brush and is therefore coloured separately.
void TMainForm::applyColours()
{
    const MainFormSettings settings = currentSettings();
    SetupScreenColors(this, settings.background, settings.text);
    m_area->setBackground(ColorFromTColor(settings.background));
}

void TMainForm::refreshLockKeys()
{
    // A lockKeys function in the context replaces the platform's reading. The insert state is
    // filled in afterwards in both cases, as it is counted by eventFilter and not read from the
    // keyboard.
    LockKeyStates keys = m_ctx.lockKeys ? m_ctx.lockKeys() : PlatformLockKeys();
    keys.insert = m_insert;
    m_lockPanel->setText(LockKeysText(keys));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    // A key from the keyboard reaches its top-level window once before it travels through the controls;
    // the lock keys are counted there.
    if (e->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Only a plain first press toggles: Shift+Insert and Ctrl+Insert are clipboard shortcuts,
        // and a held key would flip the state at every repeat.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat())
            m_insert = !m_insert;
        // The refresh is queued because the keyboard's indicator may not have changed yet while
        // the press is being delivered.
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock
            || key->key() == Qt::Key_ScrollLock)
            QMetaObject::invokeMethod(this, &TMainForm::refreshLockKeys, Qt::QueuedConnection);
    }
    // The filter only watches; the key still travels on to the control that has the focus.
    return QMainWindow::eventFilter(watched, e);
}

bool TMainForm::event(QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == WM_REPORTREQUEST) {
        // The window passes itself as sender, since RequestReport has left the report code in its
        // Tag, where tagOf looks.
        ReportMenuProcess(this);
    } else if (type == WM_RECOLOUR) {
        if (!currentSettings().windowsColours)
            applyColours();
    } else if (type == WM_RETRANSLATE) {
        // The new language must be in force before retranslate asks for texts, or the old ones
        // would come back.
        if (m_ctx.selectLanguage)
            m_ctx.selectLanguage(currentSettings().language);
        retranslate();
        m_toolBar->updateGeometry();
    }
    return QMainWindow::event(e);
}

// The menu handlers differ only in the MenuHandler value they pass on. The sender must carry a Tag
// property; a null sender or a missing Tag counts as tag 0.
void TMainForm::FileMenuProcess(QObject* sender)
{
    dispatch(MenuHandler::FileMenuProcess, sender);
}

void TMainForm::TransMenuProcess(QObject* sender)
{
    dispatch(MenuHandler::TransMenuProcess, sender);
}

// Serves posted report requests; a click on a report item goes straight to dispatch.
void TMainForm::ReportMenuProcess(QObject* sender)
{
    dispatch(MenuHandler::ReportMenuProcess, sender);
}

void TMainForm::SetupMenuProcess(QObject* sender)
{
    dispatch(MenuHandler::SetupMenuProcess, sender);
}

void TMainForm::UtyMenuProcess(QObject* sender)
{
    dispatch(MenuHandler::UtyMenuProcess, sender);
}

void TMainForm::HelpMenuProcesss(QObject* sender)
{
    dispatch(MenuHandler::HelpMenuProcesss, sender);
}

void TMainForm::WindowFileMenu(QObject* sender)
{
    dispatch(MenuHandler::WindowFileMenu, sender);
}

// Menu clicks and the named handlers meet here. The tag and the menu together choose the action,
// and the menu decides whether the active child's drawing is locked meanwhile: reports, help and
// the Window menu run without the lock.
void TMainForm::dispatch(MenuHandler handler, QObject* sender)
{
    const MenuAction action = ActionForTag(handler, tagOf(sender));
    // Filling the transfer is long work that paints its progress: only its opening is locked (perform).
    const bool opensWindow = (handler == MenuHandler::FileMenuProcess || handler == MenuHandler::TransMenuProcess
                              || handler == MenuHandler::SetupMenuProcess || handler == MenuHandler::UtyMenuProcess)
        && action.kind != MenuActionKind::FillTransferOut;
    guarded([&] {
        if (opensWindow) {
            // The lock ends with this block, also when perform throws. For a modal window it lasts
            // until that window closes.
            DrawingLock lock(m_area);
            perform(handler, action);
        } else {
            perform(handler, action);
        }
    });
}

void TMainForm::answerNotBuilt(MenuHandler handler)
{
    // The menu's own answer to a tag it does not know where it has one; the menus that answer nothing
    // still say that the window is missing, so no entry is silent.
    const MenuAction unknown = ActionForTag(handler, 0);
    ShowMessage(Kvel::tr(unknown.kind == MenuActionKind::NotAvailable ? unknown.message.toLatin1().constData()
                                                                      : ReportModuleNotAvailable));
}

// Catches nothing itself: makers, runners and hooks may throw, and the guard in dispatch deals
// with it.
void TMainForm::perform(MenuHandler handler, const MenuAction& action)
{
    switch (action.kind) {
    case MenuActionKind::Nothing:
        return;
    case MenuActionKind::NotAvailable:
        ShowMessage(Kvel::tr(action.message.toLatin1().constData()));
        return;
    case MenuActionKind::OpenForm:
        // Label formats take their own route because an editor open for other labels must not be
        // reused. For the other kinds a missing maker is reported here, as openForm would just
        // return null without a word.
        if (action.form == FormKind::LabelFmtForm)
            openLabelFormats();
        else if (!FormFactoryFor(action.form))
            answerNotBuilt(handler);
        else
            openForm(action.form);
        return;
    case MenuActionKind::RunModalForm:
        runModal(action.form, handler);
        return;
    case MenuActionKind::FillTransferOut: {
        const auto fill = TransferOutFill();
        // Both parts are tested before anything opens, so a missing fill routine does not leave an
        // unfilled transfer window behind.
        if (!FormFactoryFor(FormKind::InvTransaction) || !fill) {
            answerNotBuilt(handler);
            return;
        }
        QWidget* form = nullptr;
        {
            // The inner block drops the lock before fill starts; otherwise a transfer window that
            // was already active could not paint its progress.
            DrawingLock lock(m_area);
            form = openForm(FormKind::InvTransaction);
        }
        // The maker may have given up, and then there is no window to fill.
        if (form)
            fill(form);
        return;
    }
    case MenuActionKind::RunReport:
        runReport(action.reportCode);
        return;
    case MenuActionKind::CloseMainForm:
        // Goes through closeEvent, so a child that refuses to close also stops Exit.
        close();
        return;
    case MenuActionKind::Backup:
        if (const auto backup = BackupRoutine())
            backup();
        else
            answerNotBuilt(handler);
        return;
    case MenuActionKind::ShowHelp:
        ShowHelp(action.helpContext);
        return;
    case MenuActionKind::OpenWebSite:
        openUrl(MakerWebSiteUrl());
        return;
    case MenuActionKind::MailMaker:
        openUrl(MakerSupportMailUrl());
        return;
    case MenuActionKind::Cascade:
        m_area->cascadeSubWindows();
        return;
    case MenuActionKind::TileHorizontally:
        tile(true);
        return;
    case MenuActionKind::TileVertically:
        tile(false);
        return;
    case MenuActionKind::MinimizeAll:
        closeChildren(true);
        return;
    case MenuActionKind::CloseAll:
        // The result is not needed: a refusal ends the run, and the main window stays open either
        // way.
        closeChildren(false);
        return;
    }
}

// Brings the open window of a kind to the front, or makes, records and shows a new one. The result
// is null when there is no maker or the maker gives up, so callers must test it before use.
QWidget* TMainForm::openForm(FormKind kind)
{
    const bool single = IsSingleInstanceForm(kind) || kind == FormKind::LabelFmtForm;
    // A reference and not a copy, because the assignment further down has to change the
    // program-wide pointer itself.
    QPointer<QWidget>& reference = FormReference(kind);
    if (single && reference) {
        QWidget* form = reference;
        // A form inside the MDI area has its frame as parent, and the frame is what must be
        // restored and raised. Any other form is shown and activated as a window of its own.
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        if (sub) {
            if (sub->isMinimized())
                sub->showNormal();
            m_area->setActiveSubWindow(sub);
            sub->raise();
        } else {
            form->show();
            form->raise();
            form->activateWindow();
        }
        form->setFocus(Qt::ActiveWindowFocusReason);
        return form;
    }
    const FormFactory factory = FormFactoryFor(kind);
    if (!factory)
        return nullptr;
    QWidget* form = factory(this);
    if (!form)
        return nullptr;
    // Recorded before the window is shown, so code that runs while it appears can already find it.
    if (single)
        reference = form;
    // A maker that gave the form a parent has settled its place, so it is only shown; a form
    // without one goes into the MDI area.
    if (!form->parentWidget())
        addChildForm(form);
    else
        form->show();
    return form;
}

QMdiSubWindow* TMainForm::addChildForm(QWidget* form)
{
    QMdiSubWindow* sub = m_area->addSubWindow(form);
    // Closing has to destroy the frame and the form, not hide them: destruction is what empties
    // the form's reference, and openForm would otherwise find the old window again.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    form->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // The area placed the frame before the window took its first size on being shown: it is moved
    // back inside where it grew past the area's edges.
    if (!sub->isMaximized() && !sub->isMinimized())
        sub->move(MoveInside(sub->geometry(), m_area->viewport()->size()).topLeft());
    m_area->setActiveSubWindow(sub);
    return sub;
}

void TMainForm::openLabelFormats()
{
    // The caption identifies the item-format editor, since the shared reference may point to an
    // editor for other labels.
    if (ActivateFormByCaption(QCoreApplication::translate("Kvel", "Item Label Formats")))
        return;
    // Tested before the reference is cleared, so a missing maker leaves the reference to another
    // open editor intact.
    if (!FormFactoryFor(FormKind::LabelFmtForm)) {
        answerNotBuilt(MenuHandler::SetupMenuProcess);
        return;
    }
    // Another label-format editor (client or supplier labels) may be open; item formats get their own.
    FormReference(FormKind::LabelFmtForm).clear();
    // With the reference empty, openForm makes a new editor and records it. An editor opened
    // earlier stays on the screen but is no longer reachable through the reference.
    openForm(FormKind::LabelFmtForm);
}

void TMainForm::runModal(FormKind kind, MenuHandler handler)
{
    const FormFactory factory = FormFactoryFor(kind);
    if (!factory) {
        answerNotBuilt(handler);
        return;
    }
    std::unique_ptr<QWidget> form(factory(this));
    if (!form)
        return;
    // The unique_ptr frees the form, so closing must not delete it as well, or it would be freed
    // twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto* dialog = qobject_cast<QDialog*>(form.get())) {
        dialog->exec();
    } else {
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        // A window that is not a QDialog has no exec(), so events are run here until it is no
        // longer visible. WaitForMoreEvents sleeps between events instead of spinning.
        QEventLoop loop;
        while (form->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TMainForm::runReport(int code)
{
    const ReportDef* def = FindReport(code);
    // An unknown code and a known report without a runner both leave this empty and get the same
    // answer, so def cannot be null after the test below.
    const ReportRunner runner = def ? ReportRunnerFor(def->report) : ReportRunner {};
    if (!runner) {
        answerNotBuilt(MenuHandler::ReportMenuProcess);
        return;
    }
    QMdiSubWindow* active = m_area->activeSubWindow();
    // Code 4021, for example, passes TSupplierDetailReport with oneSupplier true. activeChild is
    // null when no child window is active, so a runner must be ready for that.
    runner({ .code = code,
        .report = def->report,
        .oneSupplier = def->oneSupplier,
        .activeChild = active ? active->widget() : nullptr,
        .mainForm = this });
}

// The size the window opens at when the placement store has none: the document area holds the child
// windows' first sizes, or the window is maximised on a screen too small for that.
void TMainForm::placeFirst()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize area(int(ScaleToScreen(ChildAreaWidth96)), int(ScaleToScreen(ChildAreaHeight96)));
    // Around the document area: the tool bar, the Window menu's bar and the status bar.
    const int around = m_toolBar->sizeHint().height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    // Only the height grows, as the bars lie above and below the area: with 90 pixels of bars, an
    // area of 1000 by 690 needs 1000 by 780.
    const QSize wanted = area + QSize(0, around);
    if (!screen) {
        resize(wanted);
        return;
    }
    const MainWindowPlacement first
        = FirstMainWindowPlacement(screen->availableGeometry(), wanted, int(ScaleToScreen(TitleBarHeight96)));
    // The normal geometry is set before the maximised state, so the window has a size to return to
    // when the user restores it.
    setGeometry(first.geometry);
    if (first.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::ShowHelp(int context)
{
    const QUrl page = HelpPageUrl(m_ctx.helpFolder, context);
    // An openUrl function in the context takes over the help pages as well. Without one, a browser
    // is looked up from the environment and started directly, not through QDesktopServices.
    if (m_ctx.openUrl) {
        openUrl(page);
        return;
    }
    const auto browser = FindBrowser(page, QProcessEnvironment::systemEnvironment());
    if (!browser) {
        ShowInfo(NoBrowserText(page.toLocalFile()));
        return;
    }
    if (!StartBrowser(*browser))
        ShowMessage(QStringLiteral("EX_Error"));
}

void TMainForm::openUrl(const QUrl& url)
{
    const bool opened = m_ctx.openUrl ? m_ctx.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        ShowMessage(QStringLiteral("EX_Error"));
}

void TMainForm::tile(bool horizontally)
{
    QList<QMdiSubWindow*> windows;
    // Hidden and minimised children get no share of the area. Creation order gives a window the
    // same place at each tiling, whereas stacking order would shift with every activation.
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    const QList<QRect> rects = TileRects(m_area->viewport()->size(), int(windows.size()), horizontally);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // A maximised child has to leave that state before it can take its tile's geometry.
        windows[i]->showNormal();
        windows[i]->setGeometry(rects[i]);
    }
}

// Minimises or closes every child window from the last to the first. A child that refuses to close ends
// the run there; the answer is false then.
bool TMainForm::closeChildren(bool minimiseOnly)
{
    // Weak pointers, because closing one child may destroy others that are still in this list.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::StackingOrder))
        windows.append(sub);
    for (const QPointer<QMdiSubWindow>& sub : windows) {
        if (!sub)
            continue;
        if (minimiseOnly) {
            sub->showMinimized();
            continue;
        }
        bool closed = false;
        try {
            closed = sub->close();
        } catch (const EAbort&) {
            // A silent abort thrown while closing counts as a refusal, like close() returning
            // false.
            closed = false;
        }
        QCoreApplication::processEvents();
        // processEvents leaves deferred deletions pending, so they are carried out here: the
        // closed child is destroyed and its reference emptied before the next one is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!closed)
            return false;
    }
    return true;
}

void TMainForm::fillWindowList()
{
    // Deleting an action also takes it out of the menu, so the entries of the last opening vanish
    // before new ones are added.
    qDeleteAll(m_windowListItems);
    m_windowListItems.clear();
    const QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::CreationOrder);
    m_windowListSeparator->setVisible(!windows.isEmpty());
    int number = 1;
    for (QMdiSubWindow* sub : windows) {
        const QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // A window titled Items in second place becomes "&2 Items" and answers to the key 2.
        QAction* action = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(caption));
        action->setCheckable(true);
        action->setChecked(sub == m_area->activeSubWindow());
        // Held weakly, as the window may be gone by the time its entry is chosen.
        QPointer<QMdiSubWindow> target = sub;
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                m_area->setActiveSubWindow(target);
        });
        m_windowListItems.append(action);
    }
}

// Settings and placement are written before the children are asked, so they are saved even when a
// child then refuses. Each save has its own guard: a failure in the first stops neither the second
// nor the closing.
bool TMainForm::FormClose()
{
    guarded([&] {
        if (m_ctx.saveSettings)
            m_ctx.saveSettings();
    });
    guarded([&] { SaveFormState(m_ctx.formStore, this, true, true); });
    return closeChildren(false);
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the main window open, but children that closed before the refusal
    // stay closed.
    if (!FormClose()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}
