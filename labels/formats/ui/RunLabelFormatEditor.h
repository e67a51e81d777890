// The label format editor for label printing's "&Setup": the formats of the kind being printed, edited
// in a modal window over the print window.
#pragma once

class QWidget;

// Opens the label-format editor of a label kind (1 items, 2 clients, 3 suppliers, 4 and 5 repairs) as a
// modal window over owner and returns once the user closes it. Any other kind shows "Label Type not
// defined" and returns false.
bool RunLabelFormatEditor(int labelKind, QWidget* owner);
