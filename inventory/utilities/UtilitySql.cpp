// Statements of the item-file utilities.
#include "UtilitySql.h"

#include "SqlDialect.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlError>

namespace {
// Prepares a statement once, binds values by position and runs it as often as needed; a refusal
// while preparing or running goes through one function that logs the statement and raises the
// user's error.
Q_LOGGING_CATEGORY(lcUtilities, "kvel.inventory.utilities")

[[noreturn]] void refused(const QSqlQuery& query, const QString& sql)
{
    qCWarning(lcUtilities) << "refused:" << sql << query.lastError().text();
    throw EDatabaseError(QCoreApplication::translate("Kvel", "The database refused the change: %1")
                             .arg(query.lastError().databaseText().trimmed()));
}
} // namespace

UtilityStatement::UtilityStatement(Database& db, const QString& sql)
    : m_query(db.connection())
    , m_sql(sql)
{
    // Set before prepare(), as Qt requires. Rows can then only be read onwards, which spares the
    // driver from caching them.
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        refused(m_query, sql);
}

void UtilityStatement::exec(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values[i]);
    if (!m_query.exec())
        refused(m_query, m_sql);
}

QString QuotedColumns(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << SqlDialect::quote(f);
    return quoted.join(QStringLiteral(", "));
}
