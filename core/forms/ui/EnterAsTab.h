// Enter as the next control: in the program's windows the Enter key moves the focus on, as Tab does,
// and is not passed to the control; multi-line boxes keep it for a new line, and the widgets given
// (grids, whose Enter opens the row) keep it too.
#pragma once

#include <QList>

class QWidget;

void InstallEnterAsTab(QWidget* form, const QList<QWidget*>& exceptions = {});
