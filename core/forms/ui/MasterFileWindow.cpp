// The master-file windows' shared frame.
#include "MasterFileWindow.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormUtils.h"
#include "GuardedHandler.h"
#include "IniFile.h"
#include "PageTabs.h"
#include "ProgramSettings.h"
#include "TDBFindDlg.h"
#include "TDBNavigator.h"
#include "TDataStyle.h"
#include "TdcxGrid.h"
#include "dUtils06.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

// Builds the common window round one MasterFile and passes events between that file, the bound
// editors and the user. The file's signals move the focus, open or close the key editors and renew
// the status bar; posted messages renew the colours, captions or data. A derived constructor has
// to end with finishSetup, because the menu action that the event handlers use is created there.
// The first show restores the stored placement, and closing reads unfinished input, asks the file,
// and stores the grid layout and placement again.
QString EnteredModifiedByText(const QVariant& userName, const QVariant& dateModified)
{
    const QDateTime when = dateModified.toDateTime();
    QString text = userName.toString();
    if (when.isValid())
        text += QStringLiteral("  ") + DateStr(DateTimeConv::fromDateTime(when));
    return text;
}

MasterFileWindow::MasterFileWindow(MasterFile& file, QWidget* parent)
    : QMainWindow(parent)
    , m_file(file)
    , m_binder(std::make_unique<RecordBinder>(file.editor()))
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_navigator = new TDBNavigator(m_toolBar);
    m_navigator->setTarget(&m_file);
    m_toolBar->addWidget(m_navigator);
    m_menu = menuBar()->addMenu(QString());
    for (QLabel*& panel : m_panels) {
        panel = new QLabel(this);
        panel->setMinimumWidth(int(ScaleToScreen(180)));
        statusBar()->addWidget(panel, 1);
    }
    // The file uses this to have typed but still unread text taken into the record; false means
    // that a value was refused.
    m_file.setInputCheck([this] { return m_binder->commitPending(); });
    m_file.setRefreshNotifier(BroadcastRefresh);
    connect(&m_file, &MasterFile::focusRequested, this, &MasterFileWindow::focusField);
    connect(&m_file, &MasterFile::modeChanged, this, &MasterFileWindow::followMode);
    connect(&m_file, &MasterFile::navigatorStateChanged, this, [this] { updateStatus(); });
}

MasterFileWindow::~MasterFileWindow() = default;

void MasterFileWindow::setGrid(TdcxGrid* grid, const QString& layoutName)
{
    m_grid = grid;
    m_layoutName = layoutName;
    // closeEvent stores the layout under the same file and name.
    grid->restoreLayout(IniFile(GridSettingsFile), layoutName);
    grid->setStatusPanel(m_panels[0]);
}

void MasterFileWindow::setKeyEditors(const QList<QWidget*>& editors)
{
    m_keyEditors.clear();
    // Guarded pointers let followMode pass over an editor that has been deleted since.
    for (QWidget* w : editors)
        m_keyEditors << QPointer<QWidget>(w);
    followMode();
}

void MasterFileWindow::setDesignSize(int width, int height)
{
    // Kept as well as applied, since inside a document area the frame needs the size again at the
    // first show.
    m_designSize = QSize(int(ScaleToScreen(width)), int(ScaleToScreen(height)));
    resize(m_designSize);
}

void MasterFileWindow::finishSetup(const QList<QWidget*>& enterKeepers)
{
    m_showToolButtons = m_menu->addAction(QString());
    m_showToolButtons->setCheckable(true);
    // Checked before the signal is connected, so this first check does not touch the tool bar.
    m_showToolButtons->setChecked(true);
    connect(m_showToolButtons, &QAction::toggled, m_toolBar, &QToolBar::setVisible);
    QList<QWidget*> keepers = enterKeepers;
    // The list grid keeps its Enter without the derived window having to name it.
    if (m_grid)
        keepers << m_grid;
    InstallEnterAsTab(this, keepers);
    // These virtual calls reach the derived window's versions because finishSetup runs in its
    // constructor; from this class's own constructor they would not.
    retranslateUi();
    m_showToolButtons->setText(QCoreApplication::translate("Kvel", "Show Tool Buttons"));
    m_navigator->retranslate();
    applyColours();
    followMode();
    updateStatus();
}

void MasterFileWindow::applyColours()
{
    const ProgramSettings& s = Settings();
    if (!s.windowsColours)
        SetupScreenColors(this, s.formBackground, s.formText);
    // Runs with "Windows Colours" on as well, since SetupPageTabs then still has the bold caption
    // to set.
    for (QTabWidget* tabs : findChildren<QTabWidget*>())
        SetupPageTabs(tabs);
}

void MasterFileWindow::refreshData()
{
    // The status bar is renewed even when reading the data failed.
    guarded([this] { m_file.refreshData(); });
    updateStatus();
}

QToolButton* MasterFileWindow::addToolButton(const QString& glyph)
{
    auto* button = new QToolButton(m_toolBar);
    button->setText(glyph);
    button->setAutoRaise(true);
    // Without a focus policy a click leaves the focus in the current editor, so the click alone
    // does not end its input.
    button->setFocusPolicy(Qt::NoFocus);
    m_toolBar->addWidget(button);
    return button;
}

QToolButton* MasterFileWindow::addToolButton(QStyle::StandardPixmap icon)
{
    QToolButton* button = addToolButton(QString());
    button->setIcon(style()->standardIcon(icon));
    return button;
}

void MasterFileWindow::runFindDialog(CursorSource* source)
{
    TDBFindDlg dialog(this);
    dialog.setTableName(source);
    dialog.exec();
}

void MasterFileWindow::chooseIndexByColumn(int column, const std::function<QString(const QString& field)>& indexFor)
{
    // The column number comes from a header click and is checked against the grid's columns before
    // it is used.
    if (!m_grid || column < 0 || column >= m_grid->gridModel()->columns().size())
        return;
    const QString index = indexFor(m_grid->gridModel()->columns().at(column).field);
    if (index.isEmpty())
        return;
    guarded([&] {
        // The index is set first. If that fails, the caption on the next line is not reached and
        // the old sort order stays on show.
        m_grid->source()->setIndexName(index);
        m_sortedCaption = m_grid->gridModel()->headerData(column, Qt::Horizontal).toString();
    });
    updateStatus();
}

bool MasterFileWindow::guarded(const std::function<void()>& handler)
{
    return Guarded(handler);
}

void MasterFileWindow::focusField(const QString& field)
{
    QWidget* editor = m_binder->editorFor(field);
    if (!editor)
        return;
    // Walks from the editor up to the window, enabling each widget on the way, since a widget
    // cannot take the focus while it or a parent is disabled.
    for (QWidget* w = editor; w && w != this; w = w->parentWidget()) {
        w->setEnabled(true);
        // A tab page's parent is the stack inside the tab widget, so the tab widget itself is two
        // levels up. Nested tabs are each switched as the walk passes them.
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(w);
    }
    // Comes after the walk, when the editor's page is the current one and its parents are enabled.
    editor->setFocus(Qt::OtherFocusReason);
}

void MasterFileWindow::followMode()
{
    // Reads the mode afresh instead of keeping a copy, so it can be called at any time.
    const bool entry = m_file.entryMode();
    for (const QPointer<QWidget>& w : m_keyEditors)
        if (w)
            w->setEnabled(entry);
}

bool MasterFileWindow::event(QEvent* event)
{
    if (event->type() == WM_RECOLOUR) {
        applyColours();
        return true;
    }
    if (event->type() == WM_RETRANSLATE) {
        retranslateUi();
        // Repeats the caption steps of finishSetup, as retranslateUi covers only the derived
        // window's own texts.
        m_showToolButtons->setText(QCoreApplication::translate("Kvel", "Show Tool Buttons"));
        m_navigator->retranslate();
        updateStatus();
        return true;
    }
    if (event->type() == WM_REFRESHDATA) {
        refreshData();
        return true;
    }
    return QMainWindow::event(event);
}

void MasterFileWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown many times. The stored placement is applied at the first show only, so
    // hiding and showing it again keeps what the user arranged.
    if (m_placed)
        return;
    m_placed = true;
    // Inside the document area the frame carries the size; a stored placement then takes over.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && m_designSize.isValid())
        frame->resize(m_designSize);
    if (const TDataStyle* style = DataStyle())
        RestoreFormState(style->FormStore, this, true, true, m_toolBar, QStringLiteral("Visible"));
    // The restore may have hidden the tool bar, so the menu's check mark is brought into line.
    // isVisibleTo leaves aside whether the window itself is on screen yet.
    m_showToolButtons->setChecked(m_toolBar->isVisibleTo(this));
}

void MasterFileWindow::closeEvent(QCloseEvent* event)
{
    // Must come before the close question: leaving the focused control makes it hand over text
    // still waiting to be read.
    BounceFocus(this);
    if (!m_file.closeQuery()) {
        event->ignore();
        return;
    }
    try {
        // The layout and placement are stored only once the file has agreed to the close. An
        // Exception here is shown, and the window closes all the same.
        if (m_grid && !GridSettingsFile.isEmpty()) {
            IniFile ini(GridSettingsFile);
            m_grid->storeLayout(ini, m_layoutName);
            ini.updateFile();
        }
        if (const TDataStyle* style = DataStyle())
            SaveFormState(style->FormStore, this, true, true, m_toolBar, QStringLiteral("Visible"));
    } catch (const Exception& e) {
        ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), e.message(),
            QCoreApplication::translate("Kvel", "&Ok"));
    }
    QMainWindow::closeEvent(event);
}
