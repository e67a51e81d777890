// The programs the tests read their results back with (python3, zint, iconv, the database clients):
// found on the machine, run to their end, and their failure told with the program's own error text.
//
// Rules every test follows:
//  (1) a tool that is not installed skips the check (KVEL_SKIP_WITHOUT_TOOL), and the test command,
//      which installs every tool, counts any skip as a failure;
//  (2) a tool that is installed but fails (does not start, crashes, exits non-zero, prints a python
//      import error) fails the test with what the tool said, never skips it.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace TestTools {

// The path of an installed program, empty when there is none. "python3" is Debian's interpreter
// (/usr/bin/python3), the one the modules of tools/install-deps.sh are installed for.
QString find(const QString& program);

struct ToolRun {
    bool ok = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString failure;  // what went wrong, naming the program and quoting its error output; empty when ok
};

// Runs a program (a name looked up by find, or a path) with `input` on its standard input, and waits
// for it. With an empty `environment` the test's own is used.
ToolRun run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
            const QProcessEnvironment& environment = {}, int timeoutMs = 120000);

// Runs a python3 script given as text, with its arguments.
ToolRun python(const QString& script, const QStringList& arguments = {}, const QByteArray& input = {});

// The source tree and the build tree the tests were built from, with `relative` (from its leading '/') appended.
// They are known to the test support library only, so that no test's compile command names the folder it was
// cloned into and a compiler cache serves a clone at any path.
QString sourcePath(const char* relative = "");
QString binaryPath(const char* relative = "");

// The skip reason for a tool that is not installed.
QString notInstalled(const QString& program);

}  // namespace TestTools

#define KVEL_SKIP_WITHOUT_TOOL(program)                                                                \
    do {                                                                                               \
        if (TestTools::find(QStringLiteral(program)).isEmpty())                                        \
            QSKIP(qPrintable(TestTools::notInstalled(QStringLiteral(program))));                       \
    } while (false)

// Fails the test with the tool's error text unless the run succeeded.
#define KVEL_VERIFY_TOOL(toolRun) QVERIFY2((toolRun).ok, qPrintable((toolRun).failure))
