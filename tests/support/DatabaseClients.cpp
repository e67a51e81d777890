// Runs sqlite3 and psql for the tests; see DatabaseClients.h.
#include "DatabaseClients.h"

#include "TestCluster.h"

namespace DatabaseClients {

namespace {

// Each row ends with a line feed, so a row of one empty value is one empty line.
QStringList lines(const QByteArray& out)
{
    QString text = QString::fromUtf8(out);
    // No output means no rows; splitting an empty text would give one empty row instead.
    if (text.isEmpty())
        return {};
    // Only the final line feed goes. "a\n\n" stays two rows, "a" and an empty one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

QStringList failed(const char* client, const TestTools::ToolRun& r, const QString& sql)
{
    const QString message = r.failure + QStringLiteral("\n   query: ") + sql;
    // Marks the running test as failed and still returns a row, whose text names the client and
    // will not match expected data.
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return {QStringLiteral("<%1 failed>").arg(QLatin1String(client))};
}

}  // namespace

QString collationExtension()
{
    return TestTools::binaryPath("/bin/KvelCollations.so");
}

QStringList sqlite(const QString& databaseFile, const QString& sql)
{
    // The extension is loaded by -cmd before the query runs, so its collations are available to
    // it. -bail stops at the first error.
    const TestTools::ToolRun r = TestTools::run(
        QStringLiteral("sqlite3"),
        {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-separator"), QStringLiteral("|"),
         QStringLiteral("-cmd"), QStringLiteral(".load '%1'").arg(collationExtension()), databaseFile, sql});
    // sqlite3 may print an error and still exit 0 when the error came from a -cmd line.
    if (!r.ok || !r.err.isEmpty()) {
        // The run may have counted as successful and carry no failure text, so a copy gets one
        // made from the error output.
        TestTools::ToolRun shown = r;
        if (shown.failure.isEmpty())
            shown.failure = QStringLiteral("sqlite3: ") + QString::fromLocal8Bit(r.err).trimmed();
        return failed("sqlite3", shown, sql);
    }
    return lines(r.out);
}

TestTools::ToolRun runPsql(const QString& database, const QStringList& commands)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment, so psql does not prompt and it stays out of the
    // argument list.
    env.insert(QStringLiteral("PGPASSWORD"), TestCluster::Password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("20"));
    // -X ignores the user's start-up file; -A, -t, -q and the '|' separator leave bare rows in the
    // same form as sqlite() gives.
    QStringList args{QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-q"),
                     QStringLiteral("-F"), QStringLiteral("|"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-h"), TestCluster::host(), QStringLiteral("-p"),
                     QString::number(TestCluster::port()), QStringLiteral("-U"), QStringLiteral("admin"),
                     QStringLiteral("-d"), database};
    // Each command gets its own -c; psql runs them in order, and ON_ERROR_STOP ends the run at the
    // first that fails.
    for (const QString& c : commands)
        args << QStringLiteral("-c") << c;
    // When the cluster is unavailable psql is not started, and the reason is returned as the
    // failure text.
    if (const QString why = TestCluster::unavailable(); !why.isEmpty()) {
        TestTools::ToolRun r;
        r.failure = why;
        return r;
    }
    return TestTools::run(QStringLiteral("psql"), args, {}, env);
}

QStringList psql(const QString& database, const QString& sql)
{
    const TestTools::ToolRun r = runPsql(database, {sql});
    if (!r.ok)
        return failed("psql", r, sql);
    return lines(r.out);
}

QString single(const QStringList& rows)
{
    // Any count but one becomes a text such as "<0 rows>", so a comparison shows what went wrong.
    return rows.size() == 1 ? rows.first() : QStringLiteral("<%1 rows>").arg(rows.size());
}

}  // namespace DatabaseClients
