// The system settings without their window (rules in the header).
#include "SystemSettings.h"

#include "Dialogs.h"
#include "ExchangeFiles.h"
#include "SettingsTables.h"
#include "TData.h"
#include "dUtils06.h"
#include "KvelText.h"

#include <QCoreApplication>

namespace {

using Kvel::tr;

// Shows a failure in a one-button dialog; the callers here then return false to their own caller.
void showError(const QString& text)
{
    ShowDialog(tr("Error"), QStringLiteral("H"), text, tr("&Ok"));
}

const QString& maxDiscountField()
{
    static const QString field = QString::fromLatin1(KvelDef::MaxDiscount);
    return field;
}

}  // namespace

SystemSettings::SystemSettings(TData& data, QObject* parent)
    : QObject(parent)
    , m_data(data)
{
    // The record editor works on DefFile, so the table has to be open before the editor is made.
    if (!data.DefFile->active())
        data.DefFile->open();
    m_defaults = std::make_unique<RecordEditor>(*data.DefFile);
    // The check refuses a value by throwing, with the refusal text as the message. Fields other
    // than the maximum discount pass; the name is compared without regard to case.
    m_defaults->setValueCheck([](const QString& field, const QVariant& typed) {
        if (field.compare(maxDiscountField(), Qt::CaseInsensitive) != 0)
            return;
        if (const QString refusal = MaxDiscountRefusal(typed); !refusal.isEmpty())
            throw Exception(refusal);
    });
    LoadPaymentRanks();
}

SystemSettings::~SystemSettings() = default;

void SystemSettings::LoadPaymentRanks()
{
    m_ranks.load([this](const QString& field) { return m_defaults->value(field); });
    // Reading the ranks again discards unsaved moves, so the flag goes down with them.
    m_ranksMoved = false;
    Q_EMIT ranksChanged();
}

void SystemSettings::SetCurrentRank(int row)
{
    if (row == m_ranks.current())
        return;
    m_ranks.setCurrent(row);
    Q_EMIT ranksChanged();
}

void SystemSettings::MoveUp()
{
    if (!m_ranks.canMoveUp())
        return;
    m_ranks.moveUp();
    // Moves live in m_ranks alone until Save turns them into fields; without this flag isModified
    // would miss them.
    m_ranksMoved = true;
    Q_EMIT ranksChanged();
}

void SystemSettings::MoveDown()
{
    if (!m_ranks.canMoveDown())
        return;
    m_ranks.moveDown();
    m_ranksMoved = true;
    Q_EMIT ranksChanged();
}

// The setting and the three names are edits of one record, so one save stores them together and
// Cancel drops them together. The names of types 0, 1 and 5 are overwritten whatever they held.
void SystemSettings::PrintEnglishReceiptChanged(bool english)
{
    m_defaults->setValue(QString::fromLatin1(KvelDef::PrintEngReceipt), english);
    m_defaults->setValue(KvelDef::PaymentType(0), english ? QStringLiteral("Cash") : QStringLiteral("Comptant"));
    m_defaults->setValue(KvelDef::PaymentType(1),
                         english ? QStringLiteral("Credit Note") : QStringLiteral("Note de Credit"));
    m_defaults->setValue(KvelDef::PaymentType(5), english ? QStringLiteral("Debit Card") : QStringLiteral("Carte Debit"));
}

QString SystemSettings::MaxDiscountRefusal(const QVariant& value)
{
    const bool empty = !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
    bool number = false;
    const double discount = empty ? 0.0 : value.toDouble(&number);
    // Text that is not a number leaves number false and is refused like an empty value. 0 and 100
    // themselves pass; 100.01 does not.
    if (!empty && number && discount >= 0 && discount <= 100)
        return {};
    return tr("Value out of bounds") + QLatin1Char('\r') + OutOfBoundsErrrorText(QString(), true, true, 0, 100, 0);
}

bool SystemSettings::Save()
{
    try {
        // Every code gets the rank of its row; a stored rank that repeats or lies outside 1 to 14 is
        // replaced even when nothing was moved.
        const QMap<QString, int> ranks = m_ranks.rankFields();
        for (auto it = ranks.cbegin(); it != ranks.cend(); ++it) {
            const QVariant stored = m_defaults->value(it.key());
            // Ranks that already match are not set, so an unmoved list adds no edits. If codes 3
            // and 4 both hold rank 4 and rank 5 alone is free, code 3 keeps 4 and code 4 is
            // written as 5.
            if (stored.isNull() || stored.toLongLong() != it.value())
                m_defaults->setValue(it.key(), it.value());
        }
        // A field this window changed that another workstation saved meanwhile takes this window's value:
        // the user asked for it with OK or Apply. The fields this window did not change keep what is stored.
        m_defaults->save([](const SaveConflict&) { return true; });
    } catch (const EAbort&) {
        // An abort ends the save without a dialog.
        return false;
    } catch (const Exception& e) {
        showError(e.message());
        return false;
    }
    // Reached when nothing was thrown, so a refused save keeps both the moves and their flag.
    m_ranksMoved = false;
    refreshed();
    return true;
}

void SystemSettings::Cancel()
{
    m_defaults->cancel();
    LoadPaymentRanks();
}

bool SystemSettings::ExportSystemData(const QString& exportDir)
{
    if (isModified() && !Save())
        return false;
    const std::optional<QString> folder = Exchange::AskExportFolder(exportDir);
    // Without a folder the export stops, but the save made above stands.
    if (!folder)
        return false;
    try {
        return ExportSettings(m_data, *folder);
    } catch (const Exception& e) {
        showError(e.message());
        return false;
    }
}

bool SystemSettings::ImportSystemData(const QString& exportDir)
{
    if (isModified() && !Save())
        return false;
    if (!ImportSettings(m_data, exportDir))
        return false;
    // The record is read again first, because the ranks are then rebuilt from it; the notifier
    // comes last, when this object already holds the imported values.
    m_defaults->refreshUnchanged();
    LoadPaymentRanks();
    refreshed();
    return true;
}

void SystemSettings::RefreshData()
{
    m_defaults->refreshUnchanged();
    // A moved list stays as the user arranged it, and a later Save writes that order.
    if (!m_ranksMoved)
        LoadPaymentRanks();
}

void SystemSettings::refreshed()
{
    if (m_refreshNotifier)
        m_refreshNotifier();
}
