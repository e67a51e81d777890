// The PostgreSQL cluster the test command starts (tools/pg-cluster.sh run): whether it is there, its
// address, and databases of a test executable's own on it, made and dropped with the psql client.
#pragma once

#include <QString>
#include <QTest>

namespace TestCluster {

// The password of the role "admin" on the test cluster and on the lasting server of pg-cluster.sh.
inline const QString Password = QStringLiteral("47modrun");

// Why the cluster cannot be used (its port is not in the environment); empty when it can.
QString unavailable();

QString host();  // KVEL_PG_HOST, 127.0.0.1 when not set
quint16 port();  // KVEL_PG_PORT

// Drops the database when it exists and makes it afresh; the psql client's error text, empty on success.
QString recreateDatabase(const QString& name);

// Drops the database when it exists, ending the sessions still in it; error text, empty on success.
QString dropDatabase(const QString& name);

}  // namespace TestCluster

// Skips the test function (or, in initTestCase, the executable) when the cluster is not there.
#define KVEL_REQUIRE_CLUSTER()                                                                         \
    do {                                                                                               \
        if (const QString why_ = TestCluster::unavailable(); !why_.isEmpty())                          \
            QSKIP(qPrintable(why_));                                                                   \
    } while (false)
