// The names of the item transaction types in the language in force.
#include "ItemTransactionTypes.h"

#include <QCoreApplication>

namespace {

// Marks the names for the catalogue; they are translated where they are shown.
[[maybe_unused]] constexpr const char* CatalogueNames[] = {
    QT_TRANSLATE_NOOP("Kvel", "Correction"), QT_TRANSLATE_NOOP("Kvel", "Purchase"), QT_TRANSLATE_NOOP("Kvel", "Sale"),
    QT_TRANSLATE_NOOP("Kvel", "Adjustment"), QT_TRANSLATE_NOOP("Kvel", "Phy. Inv."),
    QT_TRANSLATE_NOOP("Kvel", "Production"), QT_TRANSLATE_NOOP("Kvel", "Transfer"),
};

} // namespace

QString ItemTransactionTypeName(int type)
{
    if (type < 0 || type >= int(ItemTransactionTypeNames.size()))
        return {};
    return QCoreApplication::translate("Kvel", ItemTransactionTypeNames[size_t(type)]);
}

QStringList ItemTransactionTypeNameList()
{
    QStringList names;
    for (int type = 0; type < int(ItemTransactionTypeNames.size()); ++type)
        names << ItemTransactionTypeName(type);
    return names;
}
