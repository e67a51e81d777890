// The company record's edit and save.
#include "CompanyProfile.h"

#include "Dialogs.h"
#include "ProgramSettings.h"
#include "SaveQuestion.h"
#include "Schema.h"
#include "Table.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

namespace {

// Edits the company record through a RecordEditor and saves it on apply. Logo and field changes
// gather in m_editor; apply runs the optional input check and validate, then writes, refreshes the
// displayed company name and emits saved. Failures the user must know of go through showError,
// while the logo methods raise Exception to their caller instead.
void showError(const QString& text)
{
    ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), text,
        QCoreApplication::translate("Kvel", "Ok"));
}

} // namespace

CompanyProfile::CompanyProfile(Table& cmpFile, QObject* parent)
    : QObject(parent)
    , m_table(cmpFile)
    , m_editor(cmpFile)
{
}

CompanyProfile::~CompanyProfile() = default;

bool CompanyProfile::validate()
{
    // Trimmed for the test only: a name of blanks counts as empty, but the editor's text is not
    // changed.
    if (m_editor.text(QString::fromLatin1(KvelCmp::CompanyName)).trimmed().isEmpty()) {
        showError(QCoreApplication::translate("Kvel", "Company name cannot be empty."));
        Q_EMIT focusRequested(QString::fromLatin1(KvelCmp::CompanyName));
        return false;
    }
    return true;
}

bool CompanyProfile::apply()
{
    // Nothing to save counts as success, without checks and without emitting saved.
    if (!m_editor.isEditing())
        return true;
    if (m_inputCheck && !m_inputCheck())
        return false;
    if (!validate())
        return false;
    try {
        // The log-in checks the scrambled name against the name: both go in the same write.
        const RecordEditor::SaveResult result = m_editor.save(AskWriteOverQuestion,
            {.beforePost = [](Table& t) {
                t.setValue(KvelCmp::InfoAddress, Encrypt(true, t.value(KvelCmp::CompanyName).toString()));
            }});
        // False tells the caller that the record was not written; the displayed name stays as it
        // was.
        if (result == RecordEditor::SaveResult::Conflict)
            return false;
    } catch (const EAbort&) {
        // An abort ends the save without a message, unlike the other exceptions below.
        return false;
    } catch (const Exception& e) {
        showError(e.message());
        return false;
    }
    // Taken from the table after the write, so a failed save does not change the name on display.
    CompanyDisplayName = m_table.value(KvelCmp::CompanyName).toString();
    Q_EMIT saved();
    return true;
}

void CompanyProfile::cancel()
{
    m_editor.cancel();
}

void CompanyProfile::refreshData()
{
    if (m_table.active())
        m_editor.refreshUnchanged();
}

namespace {
// 256 * 1024 * 1024 = 268435456 bytes; a file of exactly this size is still accepted.
constexpr qint64 MaxLogoFileBytes = qint64(256) * 1024 * 1024;
} // namespace

void CompanyProfile::loadLogoFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    // Read whole, so held to the bound of every file the program reads whole.
    if (file.size() > MaxLogoFileBytes)
        throw Exception(QStringLiteral("%1: %2").arg(fileName, QCoreApplication::translate("Kvel", "The file is larger than 256 MB.")));
    const QByteArray bytes = file.read(MaxLogoFileBytes);
    // Checked after reading because a failed read can return fewer bytes, or none, without raising
    // anything.
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    setLogo(bytes);
}

void CompanyProfile::setLogo(const QByteArray& pictureBytes)
{
    // Decoding serves only as a test: the original bytes are stored, not the decoded image. It
    // comes before the change, so a rejected picture leaves the current logo in place.
    if (QImage::fromData(pictureBytes).isNull())
        throw Exception(QCoreApplication::translate("Kvel", "This file holds no picture the program can read."));
    m_editor.setValue(QString::fromLatin1(KvelCmp::CompanyLogo), pictureBytes);
}

void CompanyProfile::clearLogo()
{
    // An invalid QVariant stands for no value, as opposed to an empty byte array.
    m_editor.setValue(QString::fromLatin1(KvelCmp::CompanyLogo), QVariant());
}
