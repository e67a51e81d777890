// The private folder where attachments wait for the mail program. A mail program may read an
// attachment long after it was handed the message, so staged files stay until the program ends;
// the folders of programs that ended without removing theirs are swept at the next start.
//
// Staging rules:
//  (1) one folder per program run, "kvel-mail-<process id>" in the temporary folder, readable by its
//      user only; each file gets a subfolder of its own, so two attachments may share one name;
//  (2) a file keeps its name, with the characters a file name cannot hold (on any desktop) made "_";
//  (3) the folder goes when the application ends; a sweep removes the folders of processes that no
//      longer run and nothing else.
#pragma once

#include <QString>

namespace MailStaging {

// Copies `path` into a new subfolder under `name` (rule 2) and answers the copy's path. Answers the
// mail result code on failure instead: 11 the file is missing, 12 it cannot be read, 13 the copy cannot
// be written.
struct Staged {
    QString path;
    int error = 0;
};
Staged stage(const QString& path, const QString& name);

// This run's folder (made on first use).
QString folder();
// The name with the characters a file name cannot hold replaced by "_".
QString safeFileName(const QString& name);
// Removes this run's folder and everything in it.
void removeAll();
// Removes the staging folders of processes that no longer run.
void SweepMailStaging();

} // namespace MailStaging
