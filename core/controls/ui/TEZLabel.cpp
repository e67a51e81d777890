// The 3-D caption label.
#include "TEZLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

// Draws a caption more than once at small offsets to give it depth, in a font sized to the label.
// Resizing and painting both go through fit, which asks fittedPointSize for a size and remembers
// the result, so that repeated paints start no new search. Mouse moves are passed on as signals,
// and m_inside pairs each entry of the pointer with one OnMouseOut.
TEZLabel::TEZLabel(QWidget* parent)
    : QLabel(parent)
{
    setAutoFillBackground(false);
    setMouseTracking(true);
    setWordWrap(true);
}

void TEZLabel::setAFitType(TFitType fitType)
{
    m_fitType = fitType;
    // Spoils the remembered size, so that fit searches again although neither font nor label has
    // changed.
    m_fittedFor = -1;
    fit();
    update();
}

void TEZLabel::setAStyle3D(T3DEffect style)
{
    m_style = style;
    update();
}

void TEZLabel::setAShadeRightBottom(const QColor& colour)
{
    m_shadeRightBottom = colour;
    update();
}

void TEZLabel::setAShadeLeftTop(const QColor& colour)
{
    if (m_shadeLTSet)
        return;
    m_shadeLeftTop = colour;
    update();
}

void TEZLabel::setAShadeLTSet(bool on)
{
    m_shadeLTSet = on;
    update();
}

void TEZLabel::setAHShadeOffSet(int pixels)
{
    m_hOffset = pixels;
    update();
}

void TEZLabel::setAVShadeOffSet(int pixels)
{
    m_vOffset = pixels;
    update();
}

void TEZLabel::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

// Tries whole point sizes from 1 upward. BestFitVert keeps the last size whose line is not higher
// than the label; the other two stop at the first size that reaches the width (or, for
// BestFitBoth, the height) and go one back. If 15 is the first to reach it the answer is 14; if 1
// already does, it stays 1.
int TEZLabel::fittedPointSize(const QString& text, QFont font, const QSize& size, TFitType fit)
{
    if (fit == TFitType::NormalFit)
        return font.pointSize();
    if (fit == TFitType::BestFitVert) {
        // The font whose height is the label's height.
        int points = 1;
        for (int p = 1; p <= 1000; ++p) {
            font.setPointSize(p);
            if (QFontMetrics(font).height() > size.height())
                break;
            points = p;
        }
        return points;
    }
    // Grow until the text is as wide as the label (or the font as high), then take one size less.
    for (int p = 1; p <= 1000; ++p) {
        font.setPointSize(p);
        const QFontMetrics metrics(font);
        const bool tooWide = metrics.horizontalAdvance(text) >= size.width();
        const bool tooHigh = fit == TFitType::BestFitBoth && metrics.height() >= size.height();
        if (tooWide || tooHigh)
            return std::max(1, p - 1);
    }
    return 1000;
}

void TEZLabel::fit()
{
    if (m_fitType == TFitType::NormalFit || size().isEmpty())
        return;
    // Setting the font asks for a repaint, and paintEvent calls fit; this test ends that circle.
    if (m_fittedFor == font().pointSize() && m_fittedSize == size())
        return;
    QFont f = font();
    f.setPointSize(fittedPointSize(text(), f, size(), m_fitType));
    setFont(f);
    m_fittedFor = f.pointSize();
    m_fittedSize = size();
}

void TEZLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void TEZLabel::paintEvent(QPaintEvent*)
{
    fit();
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    int flags = int(alignment()) | Qt::TextWordWrap | Qt::TextExpandTabs;
    const QString shown = text();
    const QRect r = contentsRect();
    auto draw = [&](int dx, int dy, const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(r.translated(dx, dy), flags, shown);
    };
    // The shades are drawn first, so that the text at 0, 0 covers them where they overlap. With
    // the default offsets 5 and -5 the shadow lies five pixels right and five up.
    switch (m_style) {
    case T3DEffect::Resit3d:
        draw(1, 1, AShadeLeftTop());
        draw(-1, -1, m_shadeRightBottom);
        break;
    case T3DEffect::Raised3d:
        draw(1, 1, m_shadeRightBottom);
        draw(-1, -1, AShadeLeftTop());
        break;
    case T3DEffect::Shadowed3d:
        draw(m_hOffset, m_vOffset, m_shadeRightBottom);
        break;
    case T3DEffect::Normal3d:
        break;
    }
    draw(0, 0,
        isEnabled() ? palette().color(QPalette::WindowText)
                    : palette().color(QPalette::Disabled, QPalette::WindowText));
}

void TEZLabel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    if (rect().contains(event->position().toPoint())) {
        // While the mouse is grabbed, moves outside the label still arrive here, and the first of
        // them ends the visit in the other branch.
        if (!m_inside) {
            m_inside = true;
            grabMouse();
        }
        Q_EMIT OnMouseMove(event->position().toPoint());
    } else {
        pointerLeft();
    }
}

void TEZLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    pointerLeft();
}

void TEZLabel::pointerLeft()
{
    if (!m_inside)
        return;
    // Cleared before the release, so that a leave event during it finds nothing left to do.
    m_inside = false;
    if (mouseGrabber() == this)
        releaseMouse();
    Q_EMIT OnMouseOut();
}
