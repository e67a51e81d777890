// Keeping every button of a window's tool bar in sight at the window's designed width, in either
// language: the captions go on two lines when one line is too wide, and the tool bar's text then shrinks
// by half points (down to 7 points) until the buttons fit. Each button's tool tip keeps its whole caption.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QToolBar;

// The caption without its accelerator mark, broken at the space nearest its middle.
QString TwoLineCaption(const QString& caption);

// Fits bar into room pixels, changing only the icon texts of buttons and the bar's font. Call it again
// when the window's width or the captions change.
void FitToolBar(QToolBar* bar, const QList<QAction*>& buttons, int room);
