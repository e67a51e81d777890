// Start-up: single instance, modules, settings, language, connection and log-in.
#include "ProgramStartup.h"

#include "Dialogs.h"
#include "ProgramSettings.h"
#include "SettingsFile.h"
#include "SplitPort.h"
#include "TData.h"
#include "TDataStyle.h"
#include "Translation.h"
#include "dUtils06.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "kvel.startup")

using Kvel::tr;

// Raised when the data folder cannot be made: the program ends after its message.
class EDataFolder : public Exception {
public:
    using Exception::Exception;
};

} // namespace

ProgramStartup::ProgramStartup(StartupOptions options)
    : m_options(std::move(options))
{
}

// Defined here because the header only declares TData and TDataStyle, and unique_ptr needs the
// complete types to delete them. The order is also the reverse of their creation in initialise.
ProgramStartup::~ProgramStartup()
{
    m_data.reset();
    m_style.reset();
}

bool ProgramStartup::initialise()
{
    const QString title = QString::fromLatin1(ProgramTitle);
    // Comes before everything else, so that a second start creates no folder and reads no
    // settings.
    if (m_options.singleInstance && ApplicationIsRunning(title, title))
        return false;

    // The display name belongs to QGuiApplication; under a plain QCoreApplication the cast gives
    // null and the step is left out.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(title);
    ProgramFolder = ResolveProgramFolder(m_options.executableFolder);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->setProperty("HelpFile", QString(ProgramFolder + QLatin1String(HelpFile)));
    ProgramVariant = m_options.programVariant;

    // The style module has to exist before LoadSettings, which hands it the edit style and the
    // grid style sheet.
    m_style = std::make_unique<TDataStyle>();
    m_data = std::make_unique<TData>();

    LoadSettings();
    // An address on the command line takes precedence for this run, and Settings().serverName
    // stays as read from the file.
    ServerAddress = m_options.arguments.size() > 1 ? m_options.arguments.at(1) : Settings().serverName;
    SetupTranslation(LanguageForSetting(Settings().language), CatalogueFolder(ProgramFolder));
    return true;
}

ConnectionSpec ProgramStartup::setUpConnection()
{
    if (Settings().singleUser) {
        const QString folder = ProgramFolder + QStringLiteral("Dta");
        if (!QDir().mkpath(folder))
            throw EDataFolder(tr("Error creating subdirectory"));
        return ConnectionSpec::embedded(folder);
    }
    // Set anew on each attempt, so that a port left from the previous address does not carry over
    // to the next one.
    ServerPort = 16000;
    SplitPort(ServerAddress, ServerPort);
    return ConnectionSpec::server(ServerAddress, ServerPort, QLatin1String(ServerDatabase));
}

// Each pass of the loop is one complete attempt, log-in included: an exception thrown by logIn,
// other than EAbort, counts as a failed attempt just like a failed connection. A log-in that
// returns false is no failure and ends the loop with exit code 0.
bool ProgramStartup::connectAndLogIn()
{
    int singleUserFailures = 0;
    for (;;) {
        ++m_attempts;
        QString error;
        try {
            m_data->disconnect();
            const ConnectionSpec spec = setUpConnection();
            // Stored before connecting, so that lastConnection() also tells where a failed attempt
            // was heading.
            m_lastConnection = spec;
            m_data->connect(spec);
            const bool accepted = m_options.logIn ? m_options.logIn() : true;
            m_exitCode = 0;
            return accepted;
        } catch (const EDataFolder& e) {
            // EDataFolder derives from Exception, so its handler must stand before the general
            // one, which would try again instead of ending.
            ShowInfo(e.message());
            m_exitCode = 1;
            return false;
        } catch (const EAbort&) {
            // The log-in ended the program without a message (it said what it had to say).
            m_data->disconnect();
            m_exitCode = 1;
            return false;
        } catch (const Exception& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        qCWarning(lcStartup) << "attempt" << m_attempts << "failed:" << error;

        if (Settings().singleUser) {
            // With singleUserAttempts at 3, the first and second failures try again at once and
            // the third shows the message. The count is local to this call, while m_attempts runs
            // on over the object's life.
            if (++singleUserFailures < m_options.singleUserAttempts)
                continue;
            m_data->disconnect();
            ShowDialog(tr("Error Opening Database."), QStringLiteral("H"), error, QString());
            m_exitCode = 1;
            return false;
        }
        if (!askForAnotherServer(error)) {
            m_data->disconnect();
            m_exitCode = 1;
            return false;
        }
    }
}

bool ProgramStartup::askForAnotherServer(const QString& error)
{
    // The engine's text on one line, so that the question keeps its four lines.
    const QString text = tr("Server Address:") + QLatin1Char(' ') + Settings().serverName + QLatin1Char('\n')
        + error.simplified() + QLatin1Char('\n')
        + tr("Please ensure server is running and is accessible on the network.") + QLatin1Char('\n')
        + tr("Do you wish to specify another server?");
    // Only 'N' declines; any other answer goes on to the input.
    if (ShowDialog(tr("Error Opening Database."), QStringLiteral("H"), text, tr("&Yes &No")) == u'N')
        return false;
    // A reference, so the address typed in lands in Settings() itself and is written to "Kvel.ini"
    // when the settings are next saved.
    QString& serverName = Settings().serverName;
    if (serverName.isEmpty())
        serverName = QString(12, u' ');
    if (!InputDialog(tr("Server Address"), QString(), tr("Please Enter Server Address:"), serverName))
        return false;
    serverName = serverName.trimmed();
    // setUpConnection reads ServerAddress, not the setting, so without this the next attempt would
    // go to the old server. It also replaces an address given on the command line.
    ServerAddress = serverName;
    return true;
}
