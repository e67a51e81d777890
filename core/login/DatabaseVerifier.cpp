// The database check before the log-in: table by table against the dictionaries, first records,
// version stamps, and the opening of the tables the program keeps open.
#include "DatabaseVerifier.h"

#include "Dialogs.h"
#include "LoginTables.h"
#include "Schema.h"
#include "dUtils06.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <cmath>

// Brings the tables in line with their dictionaries before the log-in and gives the empty ones
// that need it a first record. Verify() takes one of three paths by program variant: the full one
// runs a list of checks through CheckTable, the two short ones call CheckTableSimple for a few
// tables. The full path keeps the user's answers in m_flags, where "All" spares later questions
// and a refusal bears on the version stamps written at its end. Cursors come through component()
// and may be null; the table is then checked but not opened.
Q_LOGGING_CATEGORY(lcLogin, "kvel.login")

namespace {

using Kvel::tr;

// The length is passed along because a string_view need not end in a zero byte.
QString str(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// The tables without which the program cannot run: their first records and the version stamps
// live there.
bool essentialTable(const QString& tableName)
{
    // Refusing to create one of these makes OpenAndVerifyDatabase give Refused; any other table
    // may be left out.
    return tableName == QLatin1String(KvelCmp::TableName) || tableName == QLatin1String(KvelDef::TableName)
        || tableName == QLatin1String(KvelUsr::TableName);
}

// The question of a missing table or of a mismatch, as the verification asks it.
QChar askAboutTable(const QString& tableName, const QString& caption, const QString& question, const QString& warning,
    const QString& buttons)
{
    // The callers compare the answer with "N" and, where it is offered, "A"; whatever else comes
    // back counts as yes.
    return ShowDialog(
        warning, QStringLiteral("?"), tableName + QStringLiteral(" - ") + caption + u'\n' + question, buttons);
}

// After a correction: the fields whose stored values could not all be kept as they were, and how many,
// so that nothing is changed without the user being told.
void reportChangedValues(const QString& tableName, const QString& caption, const RestructureReport& changes)
{
    // Also the way out when no correction was made, so callers may report without testing first.
    if (changes.isEmpty())
        return;
    QString text = tableName + QStringLiteral(" - ") + caption + u'\n'
        + tr("The correction could not keep every value as it was:");
    for (const RestructureChange& c : changes) {
        // One value and several are separate texts, so that each can be translated as a whole
        // sentence.
        text += u'\n'
            + (c.values == 1 ? tr("%1: 1 value cut, rounded or emptied").arg(c.field)
                             : tr("%1: %2 values cut, rounded or emptied").arg(c.field).arg(c.values));
    }
    ShowDialog(tr("Warning"), QStringLiteral("!"), text, QStringLiteral("&Ok"));
}

// The exchange rates of the defaults record show with four decimals.
QString rateText(const Table& table, const QString& field, bool displayText)
{
    const QVariant v = table.value(field);
    if (!v.isValid() || v.isNull())
        return {};
    // The shown text is rounded, the other form keeps 15 significant digits so that the rate is
    // not cut to four decimals: 1.23456 gives "1.2346" and "1.23456".
    QString text = displayText ? QString::number(v.toDouble(), 'f', 4) : QString::number(v.toDouble(), 'g', 15);
    return text.replace(u'.', FormatSettings().decimalSeparator);
}

} // namespace

VerificationFlags& LoginVerificationFlags()
{
    // One set for the whole run of the program: an "All" given once still holds for a later
    // verification that is handed these flags.
    static VerificationFlags flags;
    return flags;
}

qint64 VersionStamp(double version)
{
    // Versions are compared as whole ten-thousandths, 4.125 as 41250. Rounding is needed because a
    // decimal version times 10000 can come out a hair below the whole number, which a plain cast
    // would cut to the one before.
    return qint64(std::nearbyint(version * 10000.0));
}

DatabaseVerifier::DatabaseVerifier(
    Database& db, TableComponents components, int programVariant, VerificationFlags& flags)
    : m_db(db)
    , m_components(std::move(components))
    , m_variant(programVariant)
    , m_flags(flags)
{
}

Table* DatabaseVerifier::component(std::string_view name) const
{
    // Null when no look-up function was given or when it has no such table, so each caller tests
    // the pointer.
    return m_components ? m_components(name) : nullptr;
}

bool DatabaseVerifier::Verify()
{
    // The short paths return their own result; only the full one goes on below the switch.
    switch (loginVerification(m_variant)) {
    case LoginVerification::Variant5:
        return VerifyVariant5();
    case LoginVerification::Variant7:
        return VerifyVariant7();
    case LoginVerification::Full:
        break;
    }
    if (OpenAndVerifyDatabase() == Refused) {
        ShowInfo(tr("Data files are missing.") + u'\n' + tr("Sorry.... Cannot continue."));
        return false;
    }
    return true;
}

// The checks of the full verification in their order. Variant 4 prints supplier labels, so it also
// verifies the supplier label formats, which the label printing reads.
static QList<LoginTableCheck> fullChecks(int variant)
{
    QList<LoginTableCheck> checks = loginTableChecks(variant);
    if (variant == 4) {
        // With opened false, CheckTable creates or corrects the table but leaves it closed.
        checks.append({ .tableName = KvelSlb::TableName,
            .caption = "KVEL Supplier Label File",
            .component = "SlbFile",
            .opened = false });
    }
    return checks;
}

int DatabaseVerifier::OpenAndVerifyDatabase()
{
    const QList<LoginTableCheck> checks = fullChecks(m_variant);

    // The cursors start closed, so that a table can be created or restructured under them.
    for (const LoginTableCheck& check : checks) {
        if (Table* table = component(check.component))
            table->close();
    }

    // Must come before the loop: CheckTable would otherwise offer to restructure newer tables to
    // this program's older dictionaries.
    if (dataNewerThanProgram()) {
        showUpgradeError();
        return Refused;
    }

    for (const LoginTableCheck& check : checks) {
        const QString tableName = str(check.tableName);
        Table* table = component(check.component);
        const bool exists = CheckTable(tableName, str(check.caption), table, !check.opened);
        // A false result means that the user declined to create the table. A refused correction
        // still gives true, so it does not end the log-in here.
        if (!exists && essentialTable(tableName)) {
            qCWarning(lcLogin) << "the log-in cannot go on without the table" << tableName;
            return Refused;
        }
        // Without a table or a cursor there is no first record to write and nobody to tell.
        if (!exists || !table)
            continue;
        if (tableName == QLatin1String(KvelCmp::TableName)) {
            // The record is written before the name is read, so a new company table also yields a
            // name.
            if (table->isEmpty())
                writeCompanyRecord(*table, 5.0);
            readCompanyName(*table);
        } else if (tableName == QLatin1String(KvelDef::TableName)) {
            if (table->isEmpty())
                writeDefaultsRecord(*table);
            showRatesWithFourDecimals(*table);
        } else if (tableName == QLatin1String(KvelUsr::TableName)) {
            if (table->isEmpty())
                writeAdministrator(*table);
            // Called after the first user has been written, so the receiver does not get an empty
            // user table.
            if (usersOpened)
                usersOpened(*table);
        } else if (tableName == QLatin1String(KvelItr::TableName)) {
            if (itemTransactionsOpened)
                itemTransactionsOpened(*table);
        }
    }

    // Left until all tables are checked, because stampVersions relies on mismatchSeen and
    // correctionRefused, which any table in the loop may still set.
    if (Table* cmpFile = component("CmpFile"))
        stampVersions(*cmpFile);
    return Continue;
}

bool DatabaseVerifier::CheckTable(const QString& tableName, const QString& caption, Table* table, bool dontOpen)
{
    // A table without a dictionary can be neither created nor compared, so this stops before the
    // database is touched.
    const std::optional<TableDictionary> dictionary = GetTableDictionary(tableName);
    if (!dictionary)
        throw EDatabaseError(tableName + QStringLiteral(" - ") + caption);

    // These questions and their buttons stay in English in every language.
    const QString warning = QStringLiteral("Warning");
    const QString buttons = QStringLiteral("&Yes &No &All");

    if (!m_db.tableExists(tableName)) {
        if (!m_flags.createAll) {
            const QChar answer
                = askAboutTable(tableName, caption, QStringLiteral("File does not exist. Create?"), warning, buttons);
            if (answer == u'N')
                return false;
            // Later tables are then created without a question; this one is created just below, as
            // for a plain yes.
            if (answer == u'A')
                m_flags.createAll = true;
        }
        m_db.createTable(*dictionary, tableName);
    }

    // A table created a moment ago goes through the comparison too.
    if (!TableMatchesDictionary(m_db, tableName, QString(), *dictionary)) {
        // Set before the question, whatever the answer: stampVersions needs to know both that a
        // mismatch was met and whether it was left standing.
        m_flags.mismatchSeen = true;
        bool correct = m_flags.correctAll;
        if (!correct) {
            const QChar answer = askAboutTable(tableName, caption,
                QStringLiteral("Data structure mismatch. Do you wish to correct?"), warning, buttons);
            if (answer == u'N') {
                // The table stays as it is and is still opened below.
                m_flags.correctionRefused = true;
            } else {
                correct = true;
                if (answer == u'A')
                    m_flags.correctAll = true;
            }
        }
        RestructureReport changes;
        // RestructureTable runs only when correct is true. A correction that fails counts as a
        // refused one, so the mismatch does not by itself renew the version stamps.
        if (correct && !RestructureTable(m_db, tableName, QString(), *dictionary, {}, &changes))
            m_flags.correctionRefused = true;
        reportChangedValues(tableName, caption, changes);
    }

    if (!dontOpen && table)
        openTable(tableName, caption, table);
    return true;
}

void DatabaseVerifier::openTable(const QString& tableName, const QString& caption, Table* table)
{
    try {
        // A name already set on the cursor is kept.
        if (table->tableName().isEmpty())
            table->setTableName(tableName);
        table->open();
    } catch (const Exception& e) {
        qCWarning(lcLogin) << "cannot open" << tableName << e.message();
        // Rethrown with the table's name and caption in front, so that the message tells which
        // table failed.
        throw ETableOpenError(tableName + QStringLiteral(" - ") + caption + u'\n' + e.message());
    }
}

void DatabaseVerifier::CheckTableSimple(const QString& tableName, const QString& caption, Table* table, bool dontOpen)
{
    // Differs from CheckTable in asking less: a missing table is created without a question, there
    // is no "All", and m_flags is neither read nor changed. Errors from opening go to the caller
    // as they are.
    const std::optional<TableDictionary> dictionary = GetTableDictionary(tableName);
    if (!dictionary)
        throw EDatabaseError(tableName + QStringLiteral(" - ") + caption);
    if (!m_db.tableExists(tableName))
        m_db.createTable(*dictionary, tableName);
    if (!TableMatchesDictionary(m_db, tableName, QString(), *dictionary)) {
        const QChar answer = askAboutTable(
            tableName, caption, tr("Data structure mismatch. Do you wish to correct?"), tr("Warning"), tr("&Yes &No"));
        // After a refusal the table is opened with the structure it has.
        if (answer != u'N') {
            RestructureReport changes;
            RestructureTable(m_db, tableName, QString(), *dictionary, {}, &changes);
            reportChangedValues(tableName, caption, changes);
        }
    }
    if (!dontOpen && table) {
        if (table->tableName().isEmpty())
            table->setTableName(tableName);
        table->open();
    }
}

bool DatabaseVerifier::VerifyVariant5()
{
    Table* cmpFile = component("CmpFile");
    // The table must be open before the lines below can look for a record or read the version,
    // hence false for dontOpen.
    CheckTableSimple(QString::fromLatin1(KvelCmp::TableName), QStringLiteral("KVEL Company File"), cmpFile, false);
    if (cmpFile) {
        if (cmpFile->isEmpty())
            writeCompanyRecord(*cmpFile, 6.0);
        readCompanyName(*cmpFile);
        cmpFile->first();
        // The field is tested first because a table whose correction was refused may lack it. An
        // equal version passes; only a higher one ends the log-in, before the defaults and stores
        // tables are looked at.
        if (cmpFile->hasField(KvelCmp::DataVersion)
            && VersionStamp(cmpFile->value(KvelCmp::DataVersion).toDouble()) > ProgramDataVersion) {
            showUpgradeError();
            return false;
        }
    }
    Table* defFile = component("DefFile");
    CheckTableSimple(QString::fromLatin1(KvelDef::TableName), QStringLiteral("KVEL Defaults file"), defFile, false);
    if (defFile) {
        // Runs on the opened cursor; without one the table is checked but gets no first record.
        if (defFile->isEmpty())
            writeDefaultsRecord(*defFile);
        showRatesWithFourDecimals(*defFile);
    }
    CheckTableSimple(
        QString::fromLatin1(KvelStr::TableName), QStringLiteral("Stores File"), component("StrFile"), false);
    return true;
}

bool DatabaseVerifier::VerifyVariant7()
{
    CheckTableSimple(
        QString::fromLatin1(KvelStr::TableName), QStringLiteral("Stores File"), component("StrFile"), false);
    // Checked but left closed, so this path neither reads the company name nor writes a first
    // record.
    CheckTableSimple(
        QString::fromLatin1(KvelCmp::TableName), QStringLiteral("KVEL Company File"), component("CmpFile"), true);
    return true;
}

bool DatabaseVerifier::dataNewerThanProgram()
{
    // A missing table, one that did not open, a missing version field and an empty table all count
    // as not newer, which lets a new database go on to be created.
    if (!m_db.tableExists(QString::fromLatin1(KvelCmp::TableName)))
        return false;
    // Uses a cursor of its own, since those of the program have just been closed and are to stay
    // so until their tables are checked.
    std::unique_ptr<Table> company = OpenTable(m_db, QString::fromLatin1(KvelCmp::TableName), QString(), true);
    if (!company->active() || !company->hasField(KvelCmp::DataVersion))
        return false;
    company->first();
    // Worked out before close(), as the value can be read only while the cursor is open.
    const bool newer
        = !company->eof() && VersionStamp(company->value(KvelCmp::DataVersion).toDouble()) > ProgramDataVersion;
    company->close();
    return newer;
}

void DatabaseVerifier::showUpgradeError()
{
    // The sentence is looked up in three pieces with the line breaks outside them, so the
    // catalogue must hold each piece exactly as spelled here.
    ShowDialog(tr("Error"), QStringLiteral("H"),
        tr("You MUST upgrade the KVEL4 Tolvar Program") + u'\n' + tr("before you proceed. KVEL Data on the server")
            + u'\n' + tr("does not match with this version."),
        QStringLiteral("&Ok"));
}

void DatabaseVerifier::writeCompanyRecord(Table& cmpFile, double fedTaxRate)
{
    // Both fields are filled from this one variable, so InfoAddress holds the encrypted form of
    // the very name stored in CompanyName.
    const QString name = QStringLiteral("Dalvenor Inc.");
    cmpFile.insert();
    cmpFile.setValue(KvelCmp::CompanyName, name);
    cmpFile.setValue(KvelCmp::InfoAddress, Encrypt(true, name));
    cmpFile.setValue(KvelCmp::FedTaxRate, fedTaxRate);
    cmpFile.setValue(KvelCmp::ProvTaxRate, 8.5);
    cmpFile.post();
}

void DatabaseVerifier::readCompanyName(Table& cmpFile)
{
    cmpFile.first();
    m_companyName = cmpFile.value(KvelCmp::CompanyName).toString();
    // Set even when the stored name is empty, which tells an empty name from one not yet read.
    m_companyNameRead = true;
}

void DatabaseVerifier::writeDefaultsRecord(Table& defFile)
{
    struct Value {
        QString field;
        QVariant value;
    };
    // The values are gathered first and written in one loop, so a new default needs only a line
    // here. Field names must match the dictionary of the defaults table.
    QList<Value> values = {
        { KvelDef::CatLength, 15 },
        { KvelDef::ItemLength, 15 },
        { KvelDef::StrictDiscount, false },
        { KvelDef::PrintDescription, 0 },
        { KvelDef::CusPointSystem, false },
        { KvelDef::PhyInvDate, QDateTime(QDate::currentDate(), QTime(0, 0)) },
        { KvelDef::PaymentType(0), QStringLiteral("Comptant") },
        { KvelDef::PaymentType(1), QStringLiteral("Note de Credit") },
        { KvelDef::PaymentType(2), QStringLiteral("Visa") },
        { KvelDef::PaymentType(3), QStringLiteral("Master Card") },
        { KvelDef::PaymentType(4), QStringLiteral("American Express") },
        { KvelDef::PaymentType(5), QStringLiteral("Carte Debit") },
        { KvelDef::PaymentType(6), QStringLiteral("Cheque") },
        { KvelDef::PaymentType(7), QStringLiteral("Certificat Cadeau") },
        { KvelDef::PaymentType50, QStringLiteral("Canadian Dollar") },
        { KvelDef::PaymentType60, QStringLiteral("US Dollar") },
        { KvelDef::PaymentType70, QStringLiteral("Euro") },
        { KvelDef::PaymentRank60, 13 },
        { KvelDef::PaymentRank70, 14 },
        { KvelDef::MainCurrency, QStringLiteral("CDN") },
        { KvelDef::Currency1, QStringLiteral("USD") },
        { KvelDef::Currency2, QStringLiteral("Euro") },
        { KvelDef::CurrRate1, 1.0 },
        { KvelDef::CurrRate2, 1.0 },
        { KvelDef::QtyVerification, 0 },
        { KvelDef::LastBarcodeNo, 10000000 },
    };
    for (int n = 1; n <= 12; ++n)
        values.append({ KvelDef::Description(n), QStringLiteral("Description #%1").arg(n) });
    // Payment types 0 to 11 take ranks 1 to 12; PaymentRank60 and PaymentRank70 above go on with
    // 13 and 14. A further type in this loop would collide with them.
    for (int n = 0; n <= 11; ++n)
        values.append({ KvelDef::PaymentRank(n), n + 1 });

    defFile.append();
    for (const Value& v : values)
        defFile.setValue(v.field, v.value);
    defFile.post();
}

void DatabaseVerifier::showRatesWithFourDecimals(Table& defFile)
{
    // Changes only how the two rates read as text; the stored numbers stay as they are.
    defFile.setGetTextHandler(QString::fromLatin1(KvelDef::CurrRate1), rateText);
    defFile.setGetTextHandler(QString::fromLatin1(KvelDef::CurrRate2), rateText);
}

void DatabaseVerifier::writeAdministrator(Table& usrFile)
{
    usrFile.append();
    usrFile.setValue(KvelUsr::UserName, QStringLiteral("Administrator"));
    usrFile.setValue(KvelUsr::Password, QString());
    // The Boolean fields are found through the dictionary, not listed here, so one added there
    // later is also true for this first user.
    for (const FieldDef& field : usrFile.dictionary().fields) {
        if (field.type == FieldType::Boolean)
            usrFile.setValue(field.name, true);
    }
    usrFile.post();
}

void DatabaseVerifier::stampVersions(Table& cmpFile)
{
    // A closed cursor or an empty table has no record to stamp, and edit() needs one.
    if (!cmpFile.active())
        return;
    cmpFile.first();
    if (cmpFile.eof())
        return;
    // Each stamp is an edit and a post of its own. The division undoes VersionStamp: 41250 is
    // stored as 4.125.
    const auto stamp = [&cmpFile](const char* field, qint64 version) {
        cmpFile.edit();
        cmpFile.setValue(field, double(version) / 10000.0);
        cmpFile.post();
    };
    if (VersionStamp(cmpFile.value(KvelCmp::ProgVersion).toDouble()) < ProgramProgVersion)
        stamp(KvelCmp::ProgVersion, ProgramProgVersion);
    // Two cases renew both stamps: data older than the program, whatever was answered about
    // corrections, or a mismatch met with no correction refused or failed. In the second the
    // stored version may already equal the program's.
    if (VersionStamp(cmpFile.value(KvelCmp::DataVersion).toDouble()) < ProgramDataVersion
        || (m_flags.mismatchSeen && !m_flags.correctionRefused)) {
        stamp(KvelCmp::DataVersion, ProgramDataVersion);
        stamp(KvelCmp::ProgVersion, ProgramProgVersion);
    }
}
