/*
 * Draws the small payment and language pictures in code, so no image files are needed. Pixmap
 * checks the index and size, sets up a transparent square and a scaled painter, and hands over to
 * drawPicture, which picks the drawing function for the index. Those functions share the painter
 * and leave their pen, brush and font set on it, which does no harm because each pixmap gets a
 * painter of its own and one picture. Icon calls Pixmap once for each of its two sizes.
 */
#include "PayImage.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled by the painter, so that it stays sharp at any size.
void drawCard(QPainter& p, const QColor& body, const QColor& stripe)
{
    // The outline is the body colour darkened by a factor of 1.5, so a new card needs just two
    // colours.
    p.setPen(QPen(body.darker(150), 0.8));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1, 3.5, 14, 9), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(stripe);
    p.drawRect(QRectF(1.4, 5.5, 13.2, 2));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(3, 9, 3, 2));
}

void drawBill(QPainter& p)
{
    p.setPen(QPen(QColor(30, 100, 40), 0.8));
    p.setBrush(QColor(120, 190, 110));
    p.drawRect(QRectF(0.8, 4, 14.4, 8));
    p.setBrush(QColor(200, 235, 190));
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
    p.setPen(QPen(QColor(30, 100, 40), 1.0));
    QFont f = p.font();
    // Font sizes are grid units too, since the painter is scaled: 5 here becomes 10 pixels in a 32
    // pixel picture.
    f.setPixelSize(5);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(5.4, 5.4, 5.2, 5.2), Qt::AlignCenter, QStringLiteral("$"));
}

void drawCheque(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 120), 0.8));
    p.setBrush(QColor(225, 235, 250));
    p.drawRect(QRectF(0.8, 4, 14.4, 8));
    p.setPen(QPen(QColor(90, 90, 120), 0.7));
    p.drawLine(QPointF(2.5, 7), QPointF(9, 7));
    p.drawLine(QPointF(2.5, 10), QPointF(13.5, 10));
    p.setPen(QPen(QColor(30, 60, 160), 0.9));
    QPainterPath sign;
    sign.moveTo(9.5, 8.5);
    sign.cubicTo(10.5, 6.5, 11.5, 9.5, 12.2, 7.2);
    sign.cubicTo(12.7, 6, 13.3, 8, 13.8, 7.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(sign);
}

void drawTicket(QPainter& p)
{
    // A credit note: a torn-off ticket.
    QPainterPath ticket;
    ticket.moveTo(1, 4);
    ticket.lineTo(15, 4);
    ticket.lineTo(15, 6.5);
    // The circle's centre is (15, 8). Starting at 90 degrees, its top (15, 6.5), and turning 180
    // degrees anticlockwise, the arc passes (13.5, 8) and ends at (15, 9.5), a notch bitten into
    // the right edge.
    ticket.arcTo(QRectF(13.5, 6.5, 3, 3), 90, 180);
    ticket.lineTo(15, 12);
    ticket.lineTo(1, 12);
    ticket.lineTo(1, 9.5);
    // The matching notch on the left: from the bottom (1, 9.5) through (2.5, 8) up to (1, 6.5),
    // after which closing the path draws the rest of the edge.
    ticket.arcTo(QRectF(-0.5, 6.5, 3, 3), 270, 180);
    ticket.closeSubpath();
    p.setPen(QPen(QColor(150, 90, 20), 0.8));
    p.setBrush(QColor(250, 215, 140));
    p.drawPath(ticket);
    p.setPen(QPen(QColor(150, 90, 20), 0.6, Qt::DashLine));
    p.drawLine(QPointF(5, 4.5), QPointF(5, 11.5));
}

void drawCoins(QPainter& p, const QColor& face, const QString& mark)
{
    p.setPen(QPen(face.darker(170), 0.8));
    p.setBrush(face.darker(115));
    // The rear coin goes first so that the front one covers part of it.
    p.drawEllipse(QPointF(9.5, 9.5), 5, 5);
    p.setBrush(face);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    QFont f = p.font();
    f.setPixelSize(6);
    f.setBold(true);
    p.setFont(f);
    p.setPen(face.darker(200));
    p.drawText(QRectF(2.5, 2.5, 8, 8), Qt::AlignCenter, mark);
}

void drawLanguage(QPainter& p, const QColor& field, const QString& letters)
{
    p.setPen(QPen(field.darker(160), 0.8));
    p.setBrush(field);
    p.drawRoundedRect(QRectF(0.8, 2.5, 14.4, 11), 2, 2);
    QFont f = p.font();
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0.8, 2.5, 14.4, 11), Qt::AlignCenter, letters);
}

// The case numbers are the indexes callers pass, so they must keep their meaning. A picture added
// at the end also needs Count raised, or Pixmap turns its index away before it gets here.
void drawPicture(QPainter& p, int index)
{
    switch (index) {
    case 0: drawBill(p); break;                                        // cash, foreign currency 1
    case 1: drawCheque(p); break;                                      // cheque
    case 2: drawCard(p, QColor(40, 80, 170), QColor(20, 40, 90)); break;   // card
    case 3: drawCard(p, QColor(190, 50, 40), QColor(90, 20, 20)); break;   // card
    case 4: drawTicket(p); break;                                      // credit note
    case 5: drawCard(p, QColor(60, 140, 70), QColor(20, 70, 30)); break;   // debit card
    case 6: drawCard(p, QColor(120, 120, 120), QColor(50, 50, 50)); break; // card
    case 7: drawCard(p, QColor(200, 160, 40), QColor(110, 80, 10)); break; // card
    case 8: drawCoins(p, QColor(230, 190, 70), QStringLiteral("\u20ac")); break; // foreign currency 2
    case 9: drawCoins(p, QColor(190, 190, 200), QStringLiteral("\u00a2")); break; // coins
    case 10: drawLanguage(p, QColor(40, 70, 150), QStringLiteral("EN")); break;
    case 11: drawLanguage(p, QColor(30, 90, 190), QStringLiteral("FR")); break;
    default: break;
    }
}

} // namespace

namespace PayImage {

QPixmap Pixmap(int index, int size)
{
    if (index < 0 || index >= Count || size <= 0)
        return {};
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Dividing by 16.0 keeps the fraction: size 24 gives a factor of 1.5, where whole-number
    // division would give 1.
    p.scale(size / 16.0, size / 16.0);
    drawPicture(p, index);
    return pixmap;
}

QIcon Icon(int index)
{
    QIcon icon;
    if (index < 0 || index >= Count)
        return icon;
    // Each size is drawn afresh, not stretched from the other.
    icon.addPixmap(Pixmap(index, 16));
    icon.addPixmap(Pixmap(index, 32));
    return icon;
}

} // namespace PayImage
