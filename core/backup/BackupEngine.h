// The backup of the program's database into a folder the user chooses.
//
// Backup rules:
//  (1) the copy is one self-contained SQLite file "Kvel.db" in the folder, laid out as a data folder:
//      a restore is a copy of that file into "Dta" while the program is closed;
//  (2) every table is copied from one snapshot while the other workstations keep writing: on SQLite
//      through SQLite's online backup on a connection of its own holding one read transaction; on the
//      server through Database::backupTo, which reads one repeatable-read snapshot (its rows in bulk, on
//      a second connection sharing that snapshot);
//  (3) the copy is written as "Kvel.db.part" in the same folder and synced; it counts only when it is
//      found whole (SQLite's quick check of every page, and every index holding exactly its table's
//      rows: BackupCopyDamage) and every table holds the snapshot's number of rows; only then is it
//      renamed over "Kvel.db". A failure or a killed process never creates or changes "Kvel.db", and
//      the next backup removes a "Kvel.db.part" left over.
#pragma once

#include <QString>
#include <functional>

class Database;

constexpr char BackupFileName[] = "Kvel.db";
constexpr char BackupPartFileName[] = "Kvel.db.part";

struct BackupObserver {
    // The copy's progress in percent (pages on SQLite, rows on the server).
    std::function<void(int percent)> copyProgress;
    // The table about to be checked in the copy, numbered from 1 of total.
    std::function<void(const QString& table, int number, int total)> tableChecked;
};

struct BackupSummary {
    int tablesSelected = 0; // the program's tables in the database
    int tablesProcessed = 0; // the tables found whole in the copy
    QString fileName; // the copy
};

// Backs up source into folder (which must exist). Raises Exception with the user's text on failure;
// "Kvel.db" is then as it was.
BackupSummary BackupDatabase(Database& source, const QString& folder, const BackupObserver& observer = {});

// What is wrong with a copy: what SQLite's quick check finds, or an index that does not hold its table's
// rows exactly (the same entries, values and row ids); nothing when the copy is whole. Raises Exception
// when the file cannot be read.
QString BackupCopyDamage(const QString& fileName);

// The summary shown when the backup ends: a line break, the tables selected, " Tables selected for this
// operation.", a line break; then a line break, the tables processed, " Tables successfully
// processed." and a line break.
QString BackupSummaryText(const BackupSummary& summary);

// The question asked when the chosen folder does not exist (its advice on a line of its own).
QString MissingBackupFolderQuestion(const QString& folder);
