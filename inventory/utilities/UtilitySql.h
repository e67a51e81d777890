// What the item-file utilities need to run their own statements on the program's connection: a
// prepared statement that turns an engine's refusal into the user's error.
//
// Statement rules:
//  (1) every value is bound, never pasted into the text;
//  (2) a refused statement raises EDatabaseError with the user's text; the engine's own text goes to
//      the log category, where a developer finds it;
//  (3) the values bound and read are in their stored form (SqlDialect::toStorage, fromStorage).
#pragma once

#include "Database.h"

#include <QSqlQuery>
#include <QVariantList>

class UtilityStatement {
public:
    UtilityStatement(Database& db, const QString& sql);

    // Binds the values in order and runs the statement; raises EDatabaseError when refused.
    void exec(const QVariantList& values = {});
    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    QSqlQuery& query() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_sql;
};

// "a" joined by ", " for a column list, each quoted.
QString QuotedColumns(const QStringList& fields);
