// Which engine a test built for both engines runs on. CTest runs such an executable twice: under its
// own name on SQLite, and as its "_pg" twin with KVEL_TEST_ENGINE=postgres on the PostgreSQL test
// cluster (add_unit_test's PG_TWIN), so that its source is compiled once.
#pragma once

#include <QLatin1String>
#include <QtGlobal>

// A test file that is still built twice says so at compile time: its KVEL_TEST_POSTGRES build is the server's.
inline bool TestOnPostgres()
{
#ifdef KVEL_TEST_POSTGRES
    return true;
#else
    static const bool postgres = qEnvironmentVariable("KVEL_TEST_ENGINE") == QLatin1String("postgres");
    return postgres;
#endif
}
