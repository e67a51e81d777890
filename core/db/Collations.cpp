// ICU collations of the text compare kinds, for SQLite connections, PostgreSQL databases and the
// program's own comparisons.
#include "Collations.h"

#include "CollationDefs.h"
#include "SqlDialect.h"

#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <memory>

#include <sqlite3.h>
#include <unicode/ucol.h>

// Maps each text compare kind to one collation definition and applies it in three places: on a
// SQLite handle, in a PostgreSQL schema and in comparisons made in memory. The names, the locales
// and the program's own collators go through definition(), so the engines and the program order
// texts by the same language tag. Failures of ICU are logged here, while ensureOnPostgres hands
// the server's text back to its caller.
Q_LOGGING_CATEGORY(lcCollations, "kvel.db.collations")

namespace {

constexpr std::array<KeyCompare, 3> TextKinds = {
    KeyCompare::NoCaseStringSort, KeyCompare::NoCaseNoAccent, KeyCompare::NoCaseEngineDefault};

// Null stands for Plain, which has no collation; callers turn it into an empty text or no
// collator.
const CollationDefs::Collation* definition(KeyCompare compare)
{
    switch (compare) {
    case KeyCompare::Plain: return nullptr;
    case KeyCompare::NoCaseStringSort: return &CollationDefs::NoCase;
    case KeyCompare::NoCaseNoAccent: return &CollationDefs::NoAccent;
    case KeyCompare::NoCaseEngineDefault: return &CollationDefs::EngineDefault;
    }
    return nullptr;
}

// A collator opened from the same language tag that PostgreSQL is given, so both order alike.
UCollator* openCollator(KeyCompare compare)
{
    const CollationDefs::Collation* c = definition(compare);
    if (!c)
        return nullptr;
    std::string error;
    UCollator* collator = CollationDefs::openCollator(c->languageTag, &error);
    if (!collator)
        qCWarning(lcCollations) << error.c_str();
    return collator;
}

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

}  // namespace

namespace Collations {

QString icuLocale(KeyCompare compare)
{
    const CollationDefs::Collation* c = definition(compare);
    return c ? QString::fromLatin1(c->languageTag) : QString();
}

QString name(KeyCompare compare)
{
    const CollationDefs::Collation* c = definition(compare);
    return c ? QString::fromLatin1(c->name) : QString();
}

bool registerOnSqlite(sqlite3* handle)
{
    std::string error;
    if (!CollationDefs::registerOnSqlite(handle, &error)) {
        qCWarning(lcCollations) << error.c_str();
        return false;
    }
    return true;
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    // The driver hands its handle out as a variant, and only the exact type name shows that it
    // holds a sqlite3 pointer. Without that test the cast would read another driver's handle as
    // SQLite's.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

QString ensureOnPostgres(const QSqlDatabase& db)
{
    for (KeyCompare kind : TextKinds) {
        const QString name = SqlDialect::collationName(kind);
        QSqlQuery probe(db);
        // The probe looks in the current schema alone, so a collation of the same name in another
        // schema does not count as present.
        probe.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_collation WHERE collname = ? "
                                     "AND collnamespace = current_schema()::regnamespace"));
        probe.addBindValue(name);
        if (!probe.exec())
            return probe.lastError().text();
        if (probe.next())
            continue;
        // Names and locales are the program's constants; DDL takes no bound values.
        QSqlQuery create(db);
        const QString sql = QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = '%2', "
                                           "deterministic = false)")
                                .arg(name, icuLocale(kind));
        if (!create.exec(sql)) {
            // Another workstation may have created it in the meantime.
            if (!probe.exec() || !probe.next())
                return create.lastError().text();
        }
    }
    return QString();
}

int compare(KeyCompare kind, QStringView a, QStringView b)
{
    // UTF-16 units would order some texts differently: U+10000 begins with the unit D800 and would
    // sort before U+FF5E, although its code point and its UTF-8 bytes are larger.
    if (kind == KeyCompare::Plain) {
        // Code point order, as the engines compare UTF-8 bytes.
        const QList<uint> ua = a.toUcs4();
        const QList<uint> ub = b.toUcs4();
        return ua < ub ? -1 : ub < ua ? 1 : 0;
    }
    // Each thread opens its own collators on first use and keeps them until it ends. The kind's
    // number is the index, so it must stay below 4.
    thread_local std::array<std::unique_ptr<UCollator, CollatorCloser>, 4> collators;
    auto& slot = collators[static_cast<int>(kind)];
    if (!slot)
        slot.reset(openCollator(kind));
    // With no collator the order falls back to Qt's comparison, and the next call tries to open it
    // again.
    if (!slot)
        return a.compare(b, Qt::CaseInsensitive);
    const UCollationResult r = ucol_strcoll(slot.get(), reinterpret_cast<const UChar*>(a.utf16()),
                                            int(a.size()), reinterpret_cast<const UChar*>(b.utf16()),
                                            int(b.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace Collations
