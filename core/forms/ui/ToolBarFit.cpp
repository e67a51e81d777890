/*
 * Narrows a tool bar step by step, measuring it after each try: whole captions, then captions on
 * two lines, then smaller text. Each try starts from the parent widget's font, so repeated calls
 * do not add up. It stops at the first fit, or at the smallest size even if the bar is still too
 * wide.
 */
#include "ToolBarFit.h"

#include <QAction>
#include <QLayout>
#include <QToolBar>

#include <algorithm>

QString TwoLineCaption(const QString& caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    qsizetype best = -1;
    // Doubling avoids halves: "Print all labels" has 16 characters and spaces at 5 and 9, whose
    // distances are 6 and 2, so it breaks at 9. A tie keeps the earlier space.
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1))
        if (best < 0 || qAbs(2 * i - text.size()) < qAbs(2 * best - text.size()))
            best = i;
    if (best >= 0)
        text[best] = QLatin1Char('\n');
    return text;
}

void FitToolBar(QToolBar* bar, const QList<QAction*>& buttons, int room)
{
    if (!bar || !bar->parentWidget())
        return;
    const QFont base = bar->parentWidget()->font();
    for (int step = 0;; ++step) {
        // A null icon text makes the action fall back on its own caption.
        for (QAction* a : buttons)
            if (a)
                a->setIconText(step == 0 ? QString() : TwoLineCaption(a->text()));
        // Half points less at each step past the two lines, down to 7 points (9 pixels).
        const int shrink = std::max(0, step - 1);
        QFont smaller = base;
        bool smallest = false;
        if (base.pointSizeF() > 0) {
            const qreal size = base.pointSizeF() - 0.5 * shrink;
            smaller.setPointSizeF(std::max<qreal>(7.0, size));
            smallest = size <= 7.0;
        } else {
            const int size = base.pixelSize() - shrink;
            smaller.setPixelSize(std::max(9, size));
            smallest = size <= 9;
        }
        bar->setFont(smaller);
        bar->layout()->invalidate();
        if (bar->sizeHint().width() <= room || smallest)
            break;
    }
}
