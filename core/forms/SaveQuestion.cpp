// The save question and the program-wide confirmation flags.
#include "SaveQuestion.h"

#include "Dialogs.h"
#include "ProgramSettings.h"

#include <QCoreApplication>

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
