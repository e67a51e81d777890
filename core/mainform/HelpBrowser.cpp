// The browser that shows the help page (rules in the header).
#include "HelpBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Browsers by the names their packages give them, the system's choice first.
constexpr const char* UsualBrowsers[] = { "x-www-browser", "firefox", "firefox-esr", "chromium", "chromium-browser",
    "google-chrome", "google-chrome-stable", "epiphany-browser", "epiphany", "konqueror", "falkon", "midori",
    "qutebrowser", "brave-browser", "vivaldi", "opera", "microsoft-edge" };

// A name containing a slash is taken as a path and checked directly, without the search path; a
// bare name is looked up in the given folders. Either way an empty string means not found.
QString findProgram(const QString& name, const QStringList& path)
{
    if (name.isEmpty())
        return {};
    if (name.contains(u'/')) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    // findExecutable given an empty list would search this process's own PATH, so an empty list
    // has to end the search here.
    if (path.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name, path);
}

// One BROWSER entry: its program and arguments, "%s" standing for the page.
std::optional<BrowserCommand> browserEntry(const QString& entry, const QString& page, const QStringList& path)
{
    // splitCommand honours double quotes, so a quoted argument with blanks stays one word.
    QStringList words = QProcess::splitCommand(entry.trimmed());
    if (words.isEmpty())
        return std::nullopt;
    const QString program = findProgram(words.takeFirst(), path);
    if (program.isEmpty())
        return std::nullopt;
    bool placed = false;
    // The page is filled in after splitting, so blanks in its path cannot break it into several
    // arguments. "firefox --new-window %s" keeps its two arguments, while plain "firefox" gets the
    // page added as its only one.
    for (QString& word : words)
        if (word.contains(QLatin1String("%s"))) {
            word.replace(QLatin1String("%s"), page);
            placed = true;
        }
    if (!placed)
        words << page;
    return BrowserCommand { .program = program, .arguments = words };
}

// Whether the desktop names a program for web pages.
bool desktopHasWebBrowser(const QString& xdgMime, const QProcessEnvironment& env)
{
    QProcess query;
    query.setProcessEnvironment(env);
    query.start(xdgMime, { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html") });
    // Also false when xdg-mime could not be started. After the kill, the short wait lets the
    // process end before the QProcess object is destroyed.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // Success with blank output still means that no program is set for web pages.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

std::optional<BrowserCommand> FindBrowser(const QUrl& url, const QProcessEnvironment& env)
{
    const QStringList path = env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    // A plain path cannot carry a fragment, so a help address such as one ending in "#context-100"
    // is passed as a full URL; only a local file without a fragment goes as a path.
    const QString page = url.isLocalFile() && !url.hasFragment() ? url.toLocalFile() : url.toString();
    for (const QString& entry : env.value(QStringLiteral("BROWSER")).split(u':', Qt::SkipEmptyParts))
        if (auto command = browserEntry(entry, page, path))
            return command;
    const QString xdgOpen = findProgram(QStringLiteral("xdg-open"), path);
    const QString xdgMime = findProgram(QStringLiteral("xdg-mime"), path);
    // Having xdg-open is not enough: it is chosen only if xdg-mime confirms a program for web
    // pages, otherwise the search goes on to the usual names.
    if (!xdgOpen.isEmpty() && !xdgMime.isEmpty() && desktopHasWebBrowser(xdgMime, env))
        return BrowserCommand { .program = xdgOpen, .arguments = { page } };
    for (const char* name : UsualBrowsers)
        if (const QString program = findProgram(QString::fromLatin1(name), path); !program.isEmpty())
            return BrowserCommand { .program = program, .arguments = { page } };
    return std::nullopt;
}

bool StartBrowser(const BrowserCommand& command)
{
    // True means the process was started, not that the page was shown; the browser runs on
    // independently of this program.
    return QProcess::startDetached(command.program, command.arguments);
}

QString NoBrowserText(const QString& helpFile)
{
    return QCoreApplication::translate("Kvel", "No web browser was found to show the help.") + u'\n'
        + QCoreApplication::translate("Kvel", "The help file is:") + u'\n' + QDir::toNativeSeparators(helpFile);
}
