// The four kinds of label format: each has its own format table, shows the fields of its own source
// table and has its own editor caption. Label printing numbers its label kinds 1 to 5; kinds 4 and 5
// (repair labels, and repair labels with the repair number as the barcode) share the repair formats.
#pragma once

#include <optional>

enum class LabelFormatKind { Items, Clients, Suppliers, Repairs };

struct LabelFormatKindInfo {
    const char* caption = "";       // the editor's caption, English (translated where shown)
    const char* formatTable = "";   // "KvelIlb", ...
    const char* sourceTable = "";   // the table whose fields a format's lines, barcode and picture name
    bool imageField = false;        // the format may take its picture from a field of the source record
};

LabelFormatKindInfo InfoFor(LabelFormatKind kind);

// The format kind of a label-printing kind (1 items, 2 clients, 3 suppliers, 4 and 5 repairs); nothing
// for any other number.
std::optional<LabelFormatKind> FormatKindForLabelKind(int labelKind);
