// The master-file windows' save protocol. A save started by the post button or by Yes to the close
// question is confirmed already; a save started by a move (or by an action that leaves the record)
// asks "<Kind> record is not saved." / "Do you wish to save?" first.
//
// Save rules:
//  (1) the confirmation goes with the save that was asked for: SaveConfirmed is read and cleared by
//      every save attempt, refused or not, so that it never carries over to a later change;
//  (2) AutoPosting is read and cleared by every save attempt as well (code that saves records itself
//      sets it just before);
//  (3) the question is asked only about an existing record; a new one is saved as it stands.
#pragma once

#include <QString>

struct SaveConflict;

enum class SaveOrigin {
    PostButton,       // the navigator's post button, or a window's own save button
    CloseQuestionYes, // Yes to the close question
    Move,             // a move, an insert, or another action that leaves the record
    Program,          // code that saves by itself (sets SaveConfirmed or AutoPosting first)
};

// What one save attempt takes from the program-wide flags (and clears in them).
struct SaveFlags {
    bool confirmed = false;
    bool autoPosting = false;
};
SaveFlags TakeSaveFlags(SaveOrigin origin);

// "Confirmation", '?', firstLine + CR + "Do you wish to save?", "&Yes &No"; true unless the answer is No.
bool AskSaveQuestion(const QString& firstLine);

// Another workstation saved the record while it was being changed: "Warning", '?', "<user> saved this
// record at <date time> while you were changing it." (or, without a user and time stored, "This record
// was saved by another user ...") + CR + "Do you wish to save your changes over it?", "&Yes &No";
// true (write over) unless the answer is No.
bool AskWriteOverQuestion(const SaveConflict& conflict);
