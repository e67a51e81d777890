// The start of the program up to the log-in, without windows of its own:
//  (1) one instance per user: a second start brings the first forward and ends;
//  (2) the program title, the program folder and the variant; the style module, then the data module;
//  (3) the settings from "Kvel.ini", the server address from the command line or "Server Name", and
//      the language;
//  (4) the connection, embedded ("Dta" in the program folder) or to the database server, then the
//      log-in; a failed attempt is tried again (a few times without a question in single-user mode;
//      in server mode after the user names another server).
#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TData;
class TDataStyle;

struct StartupOptions {
    QStringList arguments = {}; // the command line, the program first; the next one is the server
    QString executableFolder = {}; // where the program file lies
    std::function<bool()> logIn = {}; // the log-in window: true when a user was accepted; empty: accepted
    int singleUserAttempts = 3; // attempts on the data folder before the program gives up
    bool singleInstance = true; // false: several starts in one process (tests of the connection)
    int programVariant = 4;           // the variant this build delivers; never changed afterwards
};

class ProgramStartup {
public:
    static constexpr char ProgramTitle[] = "KVEL Labeling Version 4";
    static constexpr char HelpFile[] = "Kvel.chm";
    static constexpr char ServerDatabase[] = "KLBL";

    explicit ProgramStartup(StartupOptions options);
    // Frees the data module, then the style module.
    ~ProgramStartup();

    ProgramStartup(const ProgramStartup&) = delete;
    ProgramStartup& operator=(const ProgramStartup&) = delete;

    // Steps 1 to 3. False when another instance runs; it has been asked to come to the front and this
    // one must end at once.
    bool initialise();

    // The connection and the log-in, tried again as the mode allows. True when a user was accepted;
    // false when the program ends (the user's messages have been shown; exitCode() says how it ended).
    bool connectAndLogIn();

    // 0 after a log-in or a log-in cancelled; 1 when the program gave up on the database.
    int exitCode() const { return m_exitCode; }
    // Where the last attempt connected, or tried to.
    const ConnectionSpec& lastConnection() const { return m_lastConnection; }
    int attempts() const { return m_attempts; }

    TDataStyle* dataStyle() const { return m_style.get(); }
    TData* data() const { return m_data.get(); }

private:
    ConnectionSpec setUpConnection(); // raises when the attempt cannot start
    bool askForAnotherServer(const QString& error);

    StartupOptions m_options;
    std::unique_ptr<TDataStyle> m_style;
    std::unique_ptr<TData> m_data;
    ConnectionSpec m_lastConnection;
    int m_exitCode = 0;
    int m_attempts = 0;
};
