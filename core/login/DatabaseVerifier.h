// The check of the database that runs before the log-in window shows itself: every table the program
// variant uses is compared with its data dictionary, created or restructured after asking the user, the
// empty company, defaults and users tables get their first records, the version stamps of the company
// record are compared and raised, and the tables the program keeps open are opened.
//
// Verification rules:
//  (1) a missing table is created only after the user says Yes or All, a table that differs from its
//      dictionary is restructured only after Yes or All; All answers every later question of its kind,
//      for the rest of the process (the answers survive a repeated connection attempt);
//  (2) data whose version is above the program's data version are refused before anything is changed;
//  (3) without the company, defaults or users table the program cannot run: a refused creation of one
//      of them ends the verification as refused, so the question is not asked again and again;
//  (4) a table that exists but cannot be opened stops the verification with an error naming the table
//      and giving the engine's reason; the program never runs with one of its tables closed;
//  (5) every question goes through the dialog seam, so the verification runs headless in tests.
#pragma once

#include "Database.h"
#include "Table.h"

#include <QString>
#include <functional>
#include <string_view>

// The answers and findings of the verification, kept for the whole process.
struct VerificationFlags {
    bool createAll = false; // All to "File does not exist. Create?"
    bool correctAll = false; // All to "Data structure mismatch. Do you wish to correct?"
    bool mismatchSeen = false; // a table differed from its dictionary
    bool correctionRefused = false; // No to a mismatch, or a restructure that could not be done
};

// The process's flags, cleared when the program starts and never again.
VerificationFlags& LoginVerificationFlags();

// A table that exists but cannot be opened. message() names the table and gives the engine's text.
class ETableOpenError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The version stamps of the company record, in ten-thousandths (4.1402 is 41402), so that they
// compare exactly.
inline constexpr qint64 ProgramDataVersion = 41402;
inline constexpr qint64 ProgramProgVersion = 41502;
// A stored version rounded to four decimals (halves to even), in ten-thousandths.
qint64 VersionStamp(double version);

// The data module's table cursors, found by their component names ("CmpFile", "UsrFile", ...);
// nullptr for a component the caller does not have.
using TableComponents = std::function<Table*(std::string_view component)>;

class DatabaseVerifier {
public:
    // Result of OpenAndVerifyDatabase.
    static constexpr int Continue = 1;
    static constexpr int Refused = 2;

    DatabaseVerifier(Database& db, TableComponents components, int programVariant,
        VerificationFlags& flags = LoginVerificationFlags());

    // Runs the verification of the program variant (variant 5 and 7 have short ones of their own).
    // False when the program must not go on; the user has then been told why. Errors of the engine
    // pass on to the caller (a failed attempt of the start-up).
    bool Verify();

    // The verification of every variant but 5 and 7: Continue, or Refused when the data are newer
    // than the program or a table the program cannot run without is missing.
    int OpenAndVerifyDatabase();

    // Verifies one table against its dictionary, asking before it creates or restructures it, and
    // opens the cursor unless dontOpen. True when the table exists afterwards.
    bool CheckTable(const QString& tableName, const QString& caption, Table* table, bool dontOpen);

    // The short verifications of variants 5 and 7: true to go on.
    bool VerifyVariant5();
    bool VerifyVariant7();

    // The company name of the company record, once the company table has been opened.
    bool companyNameRead() const { return m_companyNameRead; }
    const QString& companyName() const { return m_companyName; }

    // Run once the verification has opened the users table and the item transactions: the data
    // module installs its field handlers there.
    std::function<void(Table& usrFile)> usersOpened;
    std::function<void(Table& icTrn)> itemTransactionsOpened;

private:
    // Checks with "&Yes &No" only for a mismatch and without asking before a creation; an error
    // while opening passes on as it is.
    void CheckTableSimple(const QString& tableName, const QString& caption, Table* table, bool dontOpen);
    void openTable(const QString& tableName, const QString& caption, Table* table);
    Table* component(std::string_view name) const;
    bool dataNewerThanProgram();
    void showUpgradeError();
    void writeCompanyRecord(Table& cmpFile, double fedTaxRate);
    void readCompanyName(Table& cmpFile);
    void writeDefaultsRecord(Table& defFile);
    void showRatesWithFourDecimals(Table& defFile);
    void writeAdministrator(Table& usrFile);
    void stampVersions(Table& cmpFile);

    Database& m_db;
    TableComponents m_components;
    int m_variant;
    VerificationFlags& m_flags;
    QString m_companyName;
    bool m_companyNameRead = false;
};
