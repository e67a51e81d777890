// The editions as one table.
#include "ProgramEditions.h"

#include <QCoreApplication>

namespace {

// Turns a program variant into its translated edition name through a table, and supplies the
// version and build texts. The table holds source strings that are only marked for translation;
// the lookup translates them at each call, so a name follows the translator installed at that
// moment.
struct Edition {
    int variant;
    const char* name;
};

constexpr Edition Editions[] = {
    { .variant = 0, .name = QT_TRANSLATE_NOOP("Kvel", "Retail Edition") },
    { .variant = 1, .name = QT_TRANSLATE_NOOP("Kvel", "Point of Sale Edition") },
    { .variant = 2, .name = QT_TRANSLATE_NOOP("Kvel", "Inventory Edition") },
    { .variant = 3, .name = QT_TRANSLATE_NOOP("Kvel", "Point of Sale and Invoicing Edition") },
    { .variant = 4, .name = QT_TRANSLATE_NOOP("Kvel", "Labeling Edition") },
    { .variant = 5, .name = QT_TRANSLATE_NOOP("Kvel", "Store Terminal Edition") },
    { .variant = 6, .name = QT_TRANSLATE_NOOP("Kvel", "Retail Edition") },
    { .variant = 7, .name = QT_TRANSLATE_NOOP("Kvel", "Head Office Edition") },
};

} // namespace

QString ProgramEditionName(int programVariant)
{
    // Matched on the variant field, not on the position in the table, so the order of the entries
    // does not matter.
    for (const Edition& edition : Editions)
        if (edition.variant == programVariant)
            return QCoreApplication::translate("Kvel", edition.name);
    return {};
}

bool AboutBoxShowsEdition(int programVariant)
{
    // Variant 7 has a name in the table but stays out of the about box.
    return programVariant >= 0 && programVariant <= 6;
}

QString AboutVersionText()
{
    return QCoreApplication::translate("Kvel", "Version 4.15");
}

QString AboutBuildText()
{
    return QStringLiteral(".02");
}
