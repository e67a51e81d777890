// The label format kinds as data.
#include "LabelFormatKinds.h"

#include "Schema.h"

#include <QtGlobal>

// Gives each kind of label format its caption and its tables, and turns the label kind numbers of
// printing into those kinds. Both are plain switches without state: a caller that holds a number
// converts it first and, if a kind comes back, passes that on for the details.
LabelFormatKindInfo InfoFor(LabelFormatKind kind)
{
    switch (kind) {
    case LabelFormatKind::Items:
        return {.caption = QT_TRANSLATE_NOOP("Kvel", "Item Label Formats"),
                .formatTable = KvelIlb::TableName,
                .sourceTable = KvelItm::TableName,
                .imageField = true};
    // The image flag is left out here and in the kinds below, so it keeps its default of false.
    case LabelFormatKind::Clients:
        return {.caption = QT_TRANSLATE_NOOP("Kvel", "Client Label Formats"),
                .formatTable = KvelClb::TableName,
                .sourceTable = KvelCus::TableName};
    case LabelFormatKind::Suppliers:
        return {.caption = QT_TRANSLATE_NOOP("Kvel", "Supplier Label Formats"),
                .formatTable = KvelSlb::TableName,
                .sourceTable = KvelSup::TableName};
    case LabelFormatKind::Repairs:
        return {.caption = QT_TRANSLATE_NOOP("Kvel", "Repair Label Formats"),
                .formatTable = KvelRlb::TableName,
                .sourceTable = KvelRep::TableName};
    }
    // Reached only by a value outside the enumeration; the texts are then empty strings, not null
    // pointers.
    return {};
}

std::optional<LabelFormatKind> FormatKindForLabelKind(int labelKind)
{
    switch (labelKind) {
    case 1:
        return LabelFormatKind::Items;
    case 2:
        return LabelFormatKind::Clients;
    case 3:
        return LabelFormatKind::Suppliers;
    case 4:
    case 5:
        return LabelFormatKind::Repairs;
    default:
        return std::nullopt;
    }
}
