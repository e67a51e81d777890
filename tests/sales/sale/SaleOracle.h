// The money oracle of the sale tests: tests/core/rules/money_oracle.py (Python's decimal module) run on
// a batch of cases, one answer line per case, each value read back as currency.
#pragma once

#include "Currency.h"
#include "TestTools.h"

#include <QStringList>
#include <QtTest>

namespace SaleOracle {

inline QString money(Currency c)
{
    return c.toString();
}

inline QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The oracle's answers to the cases (one per line); each answer as currency texts joined by blanks.
// Empty on a failed run, with the failure recorded in *failure.
inline QStringList ask(const QStringList& cases, QString* failure)
{
    const TestTools::ToolRun run = TestTools::run(
        QStringLiteral("python3"), { TestTools::sourcePath("/tests/core/rules/money_oracle.py") },
        (cases.join('\n') + '\n').toUtf8());
    if (!run.ok) {
        *failure = run.failure;
        return {};
    }
    QStringList answers;
    for (const QString& line : QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts)) {
        QStringList values;
        for (const QString& v : line.split(' '))
            values << Currency::parse(v)->toString();
        answers << values.join(' ');
    }
    return answers;
}

} // namespace SaleOracle
