// The save question and the program-wide confirmation flags.
#include "SaveQuestion.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "ProgramSettings.h"
#include "RecordEditor.h"
#include "dUtils06.h"

#include <QCoreApplication>

// Reads the flags into the result first and clears them afterwards, whatever the origin. With
// SaveConfirmed set, a Move comes back confirmed; a second Move right after it does not, unless
// the flag was set again.
SaveFlags TakeSaveFlags(SaveOrigin origin)
{
    const SaveFlags flags {
        .confirmed = origin == SaveOrigin::PostButton || origin == SaveOrigin::CloseQuestionYes || SaveConfirmed,
        .autoPosting = AutoPosting,
    };
    SaveConfirmed = false;
    AutoPosting = false;
    return flags;
}

bool AskSaveQuestion(const QString& firstLine)
{
    const QChar answer = ShowDialog(QCoreApplication::translate("Kvel", "Confirmation"), QStringLiteral("?"),
        firstLine + u'\r' + QCoreApplication::translate("Kvel", "Do you wish to save?"),
        QCoreApplication::translate("Kvel", "&Yes &No"));
    return answer != u'N';
}

bool AskWriteOverQuestion(const SaveConflict& conflict)
{
    // conflict.stored holds only the fields that were compared and found different. A name missing
    // there gives an empty text or an invalid time, and the general wording below is used; the
    // user is named only when both values are present.
    const QString who = conflict.stored.value(QStringLiteral("UserName")).toString();
    const QDateTime when = conflict.stored.value(QStringLiteral("DateModified")).toDateTime();
    QString text;
    if (!who.isEmpty() && when.isValid())
        text = QCoreApplication::translate("Kvel", "%1 saved this record at %2 while you were changing it.")
                   .arg(who, DateStr(DateTimeConv::fromDateTime(when)));
    else
        text = QCoreApplication::translate("Kvel", "This record was saved by another user while you were changing it.");
    text += u'\r' + QCoreApplication::translate("Kvel", "Do you wish to save your changes over it?");
    return ShowDialog(QCoreApplication::translate("Kvel", "Warning"), QStringLiteral("?"), text,
               QCoreApplication::translate("Kvel", "&Yes &No"))
        != u'N';
}
