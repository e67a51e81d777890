// The test command's PostgreSQL cluster; see TestCluster.h.
#include "TestCluster.h"

#include "DatabaseClients.h"

namespace TestCluster {

QString unavailable()
{
    if (qEnvironmentVariableIntValue("KVEL_PG_PORT") <= 0)
        return QStringLiteral("No PostgreSQL test cluster (KVEL_PG_PORT is not set); tools/test.sh starts one");
    return {};
}

QString host()
{
    const QString h = qEnvironmentVariable("KVEL_PG_HOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
}

quint16 port()
{
    return quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT"));
}

QString dropDatabase(const QString& name)
{
    const TestTools::ToolRun r = DatabaseClients::runPsql(
        QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name)});
    return r.failure;
}

QString recreateDatabase(const QString& name)
{
    // CREATE DATABASE cannot run inside a transaction, so each statement is a command of its own.
    const TestTools::ToolRun r = DatabaseClients::runPsql(
        QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name),
                                     QStringLiteral("CREATE DATABASE \"%1\"").arg(name)});
    return r.failure;
}

}  // namespace TestCluster
