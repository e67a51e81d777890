// TBarcode: properties, measuring and drawing. The encoding itself is BarcodeEncoder's.
#include "TBarcode.h"

#include "Exceptions.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// Rounds to the nearest integer, a half to the even neighbour.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// Sine and cosine of an angle in degrees, exact at the quarter turns so that a barcode turned by a
// multiple of 90 degrees lands on whole units.
void sinCos(double degrees, double& s, double& c)
{
    const double turned = std::fmod(degrees, 360.0);
    if (std::fmod(turned, 90.0) == 0.0) {
        const int quarter = (int(turned / 90.0) + 4) % 4;
        constexpr int Sines[4] = {0, 1, 0, -1};
        s = Sines[quarter];
        c = Sines[(quarter + 1) % 4];
        return;
    }
    const double a = degrees * std::numbers::pi / 180.0;
    s = std::sin(a);
    c = std::cos(a);
}

// The box of a text in whole units.
QSize textSize(const QFontMetricsF& metrics, const QString& text)
{
    return QSize(int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height())));
}

bool isEan128(TBarcodeType t)
{
    return t == TBarcodeType::bcCodeEAN128A || t == TBarcodeType::bcCodeEAN128B || t == TBarcodeType::bcCodeEAN128C;
}

} // namespace

TBarcode::TBarcode(QObject* owner)
    : QObject(owner)
{
    m_font.setPointSize(8);
}

TBarcode::~TBarcode() = default;

void TBarcode::Assign(const TBarcode& source)
{
    if (&source == this)
        return;
    m_height = source.m_height;
    m_text = source.m_text;
    m_top = source.m_top;
    m_left = source.m_left;
    m_modul = source.m_modul;
    m_ratio = source.m_ratio;
    m_typ = source.m_typ;
    m_checksum = source.m_checksum;
    m_showText = source.m_showText;
    m_showTextPosition = source.m_showTextPosition;
    m_angle = source.m_angle;
    m_color = source.m_color;
    m_colorBar = source.m_colorBar;
    m_checkSumMethod = source.m_checkSumMethod;
    m_onChange = source.m_onChange;
    m_checkedText = source.m_checkedText;
}

void TBarcode::DoChange()
{
    if (m_onChange)
        m_onChange(this);
}

void TBarcode::changed()
{
    DoChange();
}

#define KVEL_SETTER(Name, member, Type)                                                                      \
    void TBarcode::Set##Name(Type value)                                                                     \
    {                                                                                                        \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        changed();                                                                                           \
    }

KVEL_SETTER(Height, m_height, int)
KVEL_SETTER(Text, m_text, const QString&)
KVEL_SETTER(Top, m_top, int)
KVEL_SETTER(Left, m_left, int)
KVEL_SETTER(Ratio, m_ratio, double)
KVEL_SETTER(Typ, m_typ, TBarcodeType)
KVEL_SETTER(Checksum, m_checksum, bool)
KVEL_SETTER(CheckSumMethod, m_checkSumMethod, TCheckSumMethod)
KVEL_SETTER(Angle, m_angle, double)
KVEL_SETTER(ShowText, m_showText, TBarcodeOption)
KVEL_SETTER(ShowTextFontColor, m_fontColor, const QColor&)
KVEL_SETTER(ShowTextPosition, m_showTextPosition, TShowTextPosition)
KVEL_SETTER(Color, m_color, const QColor&)
KVEL_SETTER(ColorBar, m_colorBar, const QColor&)
#undef KVEL_SETTER

void TBarcode::SetModul(int value)
{
    if (value < 1 || value > 49)
        return;
    m_modul = value;
    changed();
}

void TBarcode::SetShowTextFont(const QFont& font)
{
    m_font = font;
    changed();
}

QString TBarcode::TypeName() const
{
    const SymbologyInfo* info = symbologyInfo(m_typ);
    return info ? QString::fromLatin1(info->name) : QString();
}

// Encoding steps:
//  (1) the ratio is forced into the symbology's range through its setter;
//  (2) the encoder trims and checks the text; the text keeps what the encoding made of it;
//  (3) a failure raises Exception with the user's text and changes nothing else.
TBarcode::Encoded TBarcode::encode()
{
    const SymbologyInfo* info = symbologyInfo(m_typ);
    if (info && info->ratioMax > 0) {
        if (m_ratio < info->ratioMin)
            SetRatio(info->ratioMin);
        else if (m_ratio > info->ratioMax)
            SetRatio(info->ratioMax);
    }
    BarcodeEncodeOptions options;
    options.checksum = m_checksum;
    options.checkSumMethod = m_checkSumMethod;
    options.checkDigitPresent = isEan128(m_typ) && m_checksum && !m_checkedText.isNull() && m_text == m_checkedText;
    BarcodeEncoding result = BarcodeEncoder::encode(m_typ, m_text, options);
    if (!result.ok()) {
        if (!result.text.isNull())
            m_text = result.text;
        throw Exception(result.error);
    }
    m_text = result.text;
    if (isEan128(m_typ) && m_checksum)
        m_checkedText = m_text;

    Encoded e;
    e.elements = std::move(result.elements);
    e.widths = BarcodeEncoder::elementWidths(m_modul, m_ratio, info->moduleBased);
    e.width = BarcodeEncoder::elementsWidth(e.elements, e.widths);
    return e;
}

std::string TBarcode::Elements()
{
    return encode().elements;
}

int TBarcode::Width()
{
    return encode().width;
}

void TBarcode::SetWidth(int value)
{
    const int sum = Width();
    if (sum > 0)
        SetModul(value * m_modul / sum);
}

int TBarcode::RotatedWidth()
{
    const int w = Width();
    double s, c;
    sinCos(m_angle, s, c);
    return roundEven(std::abs(c) * w + std::abs(s) * m_height + 0.5);
}

int TBarcode::RotatedHeight()
{
    const int w = Width();
    double s, c;
    sinCos(m_angle, s, c);
    return roundEven(std::abs(s) * w + std::abs(c) * m_height + 0.5);
}

BarcodeBars TBarcode::Bars()
{
    Encoded e = encode();
    BarcodeBars bars;
    bars.elements = std::move(e.elements);
    bars.widths = e.widths;
    bars.width = e.width;
    bars.height = m_height;
    bars.angle = m_angle;
    bars.color = m_color;
    bars.colorBar = m_colorBar;
    return bars;
}

QTransform TBarcode::BarsFrame(const BarcodeBars& bars, QPointF topLeft)
{
    const double w = bars.width;
    const double h = bars.height;
    double s, c;
    sinCos(bars.angle, s, c);
    // The origin keeps the top-left corner of the turned bounding box at topLeft.
    QPointF origin = topLeft;
    if (s >= 0 && c >= 0)
        origin += QPointF(0, roundEven(s * w));
    else if (s >= 0)
        origin += QPointF(-roundEven(c * w), roundEven(s * w - c * h));
    else if (c >= 0)
        origin += QPointF(-roundEven(s * h), 0);
    else
        origin += QPointF(-roundEven(c * w) - roundEven(s * h), -roundEven(c * h));
    // (px, py) goes to (c px + s py, -s px + c py) + origin.
    return QTransform(c, -s, s, c, origin.x(), origin.y());
}

QTransform TBarcode::BarsTransform()
{
    return BarsFrame(Bars(), QPointF(m_left, m_top));
}

void TBarcode::DrawBars(QPainter& painter, const BarcodeBars& bars, QPointF topLeft)
{
    const double h = bars.height;
    const QTransform frame = BarsFrame(bars, topLeft);
    auto turned = [&](double px, double py) { return frame.map(QPointF(px, py)); };

    painter.save();
    painter.setPen(Qt::NoPen);
    const int shortHeight = 2 * bars.height / 5;
    // Upright or turned by quarters, every element is a rectangle on the page: the spaces and the bars
    // are then drawn as two sets of rectangles, a fraction of the drawing commands a page or a PDF
    // otherwise holds.
    const bool quarterTurns = (frame.m12() == 0 && frame.m21() == 0) || (frame.m11() == 0 && frame.m22() == 0);
    if (quarterTurns) {
        QList<QRectF> spaces;
        QList<QRectF> barRects;
        double x = 0;
        for (char el : bars.elements) {
            int cls;
            double top = 0;
            bool isBar = true;
            if (el >= 'A') {
                cls = el - 'A';
                top = h - shortHeight;
            } else if (el >= '5') {
                cls = el - '5';
            } else {
                cls = el - '0';
                isBar = false;
            }
            const int width = bars.widths.w[cls];
            if (top > 0)
                spaces.append(frame.mapRect(QRectF(x, 0, width, top)));
            (isBar ? barRects : spaces).append(frame.mapRect(QRectF(x, top, width, h - top)));
            x += width;
        }
        painter.setBrush(bars.color);
        painter.drawRects(spaces.constData(), int(spaces.size()));
        painter.setBrush(bars.colorBar);
        painter.drawRects(barRects.constData(), int(barRects.size()));
        painter.restore();
        return;
    }
    double x = 0;
    for (char el : bars.elements) {
        int cls;
        double top = 0;
        const QColor* colour = &bars.colorBar;
        if (el >= 'A') {
            cls = el - 'A';
            top = h - shortHeight; // short bars stand on the baseline of the full bars
        } else if (el >= '5') {
            cls = el - '5';
        } else {
            cls = el - '0';
            colour = &bars.color;
        }
        const int width = bars.widths.w[cls];
        if (top > 0) { // the space above a short bar
            const QPointF above[4] = {turned(x, 0), turned(x, top), turned(x + width, top), turned(x + width, 0)};
            painter.setBrush(bars.color);
            painter.drawPolygon(above, 4);
        }
        const QPointF corners[4] = {turned(x, top), turned(x, h), turned(x + width, h), turned(x + width, top)};
        painter.setBrush(*colour);
        painter.drawPolygon(corners, 4);
        x += width;
    }
    painter.restore();
}

void TBarcode::DrawBarcode(QPainter& painter)
{
    DrawBars(painter, Bars(), QPointF(m_left, m_top));

    if (m_showText == TBarcodeOption::bcoNone)
        return;
    painter.save();
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font, painter.device());
    auto write = [&](const QPointF& at, const QString& text) {
        const QRectF box(at, textSize(metrics, text));
        painter.fillRect(box, Qt::white);
        painter.setPen(m_fontColor);
        painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
    };
    if (m_showText == TBarcodeOption::bcoCode || m_showText == TBarcodeOption::bcoBoth) {
        const QPointF at = CodeTextPosition(painter);
        write(at, m_text);
    }
    if (m_showText == TBarcodeOption::bcoTyp || m_showText == TBarcodeOption::bcoBoth)
        write(TypeTextPosition(painter), TypeName());
    painter.restore();
}

// Horizontal place: Left, Left + Width - text width, or centred with the half truncated; vertical
// place: Top, or Top + Height - text height. The line is never turned.
QPointF TBarcode::CodeTextPosition(const QPainter& painter)
{
    const int barsWidth = Width();
    const QSize text = textSize(QFontMetricsF(m_font, painter.device()), m_text);
    const int textWidth = text.width();
    const int textHeight = text.height();
    int x = m_left;
    switch (m_showTextPosition) {
    case TShowTextPosition::stpTopRight:
    case TShowTextPosition::stpBottomRight:
        x = m_left + barsWidth - textWidth;
        break;
    case TShowTextPosition::stpTopCenter:
    case TShowTextPosition::stpBottomCenter:
        x = m_left + int(std::trunc((barsWidth - textWidth) / 2.0));
        break;
    default:
        break;
    }
    const bool bottom = m_showTextPosition == TShowTextPosition::stpBottomLeft ||
                        m_showTextPosition == TShowTextPosition::stpBottomRight ||
                        m_showTextPosition == TShowTextPosition::stpBottomCenter;
    return QPointF(x, bottom ? m_top + m_height - textHeight : m_top);
}

// The type name stands at Top plus two and a half times the font's height value, which is the
// character height in device pixels counted negative.
QPointF TBarcode::TypeTextPosition(const QPainter& painter) const
{
    double pixels = m_font.pixelSize();
    if (pixels <= 0) {
        const QPaintDevice* device = painter.device();
        const int dpi = device ? device->logicalDpiY() : 96;
        pixels = std::round(m_font.pointSizeF() * dpi / 72.0);
    }
    return QPointF(m_left, m_top + roundEven(2.5 * -pixels));
}
