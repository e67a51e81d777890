// Page tab colours.
#include "PageTabs.h"

#include "LibraryWindows.h"
#include "ProgramSettings.h"

#include <QTabBar>
#include <QTabWidget>

// Puts together one style sheet from the current settings and sets it on the tab bar, doing
// nothing for a null widget. The new sheet replaces the one before, so a repeated call also takes
// the coloured backgrounds away once "Windows Colours" is on.
void SetupPageTabs(QTabWidget* tabs)
{
    if (!tabs)
        return;
    const ProgramSettings& s = Settings();
    QString sheet = QStringLiteral("QTabBar::tab:selected { font-weight: bold; }");
    if (!s.windowsColours) {
        const QString active = ColorFromTColor(s.activeTab).name();
        const QString regular = ColorFromTColor(s.regularTab).name();
        sheet = QStringLiteral("QTabBar::tab { background: %1; border: 1px solid palette(mid); border-bottom: none;"
                               " border-top-left-radius: 3px; border-top-right-radius: 3px; padding: 4px 12px;"
                               " margin-right: 1px; }"
                               "QTabBar::tab:selected { background: %2; font-weight: bold; }")
                    .arg(regular, active);
    }
    tabs->tabBar()->setStyleSheet(sheet);
}
