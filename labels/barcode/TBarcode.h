// TBarcode: one linear barcode of a label or report, measured and drawn on any QPainter (screen,
// printer, PDF, image) turned by any angle, with an optional human-readable line.
//
// Drawing units are the painter's logical units ("pixels"): Modul is the narrow width, Height the bar
// height. Measuring or drawing encodes the text first; a text the symbology cannot hold raises
// Exception with the user's message, and the caller reports it (label printing does so per label).
#pragma once

#include "BarcodeEncoder.h"
#include "BarcodeTypes.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <functional>
#include <string>

class QPainter;

// The bars of one encoded barcode with everything needed to draw them again without encoding: what a
// report keeps of a barcode on a finished page.
struct BarcodeBars {
    std::string elements;
    ElementWidths widths;
    int width = 0; // sum of the element widths
    int height = 0;
    double angle = 0.0;
    QColor color = Qt::white;
    QColor colorBar = Qt::black;
};

class TBarcode : public QObject {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(TBarcode*)>;

    explicit TBarcode(QObject* owner = nullptr);
    ~TBarcode() override;

    // Copies every property but the font (and the font colour).
    void Assign(const TBarcode& source);

    int Height() const { return m_height; }
    void SetHeight(int value);
    const QString& Text() const { return m_text; }
    void SetText(const QString& value);
    int Top() const { return m_top; }
    void SetTop(int value);
    int Left() const { return m_left; }
    void SetLeft(int value);
    // Narrow element width; a value outside 1..49 is ignored.
    int Modul() const { return m_modul; }
    void SetModul(int value);
    // Wide-to-narrow ratio; forced into the symbology's range when the barcode is encoded.
    double Ratio() const { return m_ratio; }
    void SetRatio(double value);
    TBarcodeType Typ() const { return m_typ; }
    void SetTyp(TBarcodeType value);
    bool Checksum() const { return m_checksum; }
    void SetChecksum(bool value);
    TCheckSumMethod CheckSumMethod() const { return m_checkSumMethod; }
    void SetCheckSumMethod(TCheckSumMethod value);
    // Degrees, counter-clockwise.
    double Angle() const { return m_angle; }
    void SetAngle(double value);
    TBarcodeOption ShowText() const { return m_showText; }
    void SetShowText(TBarcodeOption value);
    const QFont& ShowTextFont() const { return m_font; }
    void SetShowTextFont(const QFont& font);
    // Colour of the human-readable line.
    const QColor& ShowTextFontColor() const { return m_fontColor; }
    void SetShowTextFontColor(const QColor& color);
    TShowTextPosition ShowTextPosition() const { return m_showTextPosition; }
    void SetShowTextPosition(TShowTextPosition value);
    // Colour of the spaces and of the bars.
    const QColor& Color() const { return m_color; }
    void SetColor(const QColor& value);
    const QColor& ColorBar() const { return m_colorBar; }
    void SetColorBar(const QColor& value);
    const NotifyEvent& OnChange() const { return m_onChange; }
    void SetOnChange(NotifyEvent handler) { m_onChange = std::move(handler); }

    // Total width of the bars; encodes the text.
    int Width();
    // Sets Modul so that the bars are about `value` wide (through SetModul, so 1..49 only).
    void SetWidth(int value);
    // The bounding box of the turned barcode; encode the text.
    int RotatedWidth();
    int RotatedHeight();
    // The symbology's name.
    QString TypeName() const;

    // Draws the bars, then the human-readable line unless ShowText is bcoNone. The painter's state
    // (font, pen, brush) is as before afterwards.
    void DrawBarcode(QPainter& painter);

    // The element string of the encoded text (see BarcodeEncoder.h); encodes the text.
    std::string Elements();
    // The encoded bars with the bar height, angle and colours; encodes the text.
    BarcodeBars Bars();
    // Draws bars (no human-readable line) with the top-left corner of their turned bounding box at
    // topLeft, as DrawBarcode draws them.
    static void DrawBars(QPainter& painter, const BarcodeBars& bars, QPointF topLeft);
    // The map from the bars' own frame (x along the bars from the first element, y down from their top)
    // to the painter's coordinates, as DrawBars turns and places them at topLeft.
    static QTransform BarsFrame(const BarcodeBars& bars, QPointF topLeft);
    // The same for this barcode at (Left, Top); encodes the text.
    QTransform BarsTransform();
    // Where the human-readable line goes on `painter`'s device: the top-left corner of the text, and
    // of the type name.
    QPointF CodeTextPosition(const QPainter& painter);
    QPointF TypeTextPosition(const QPainter& painter) const;

protected:
    // Calls OnChange when assigned.
    virtual void DoChange();

private:
    struct Encoded {
        std::string elements;
        ElementWidths widths;
        int width = 0;
    };
    Encoded encode();
    void changed();

    int m_height = 0;
    QString m_text;
    int m_top = 0;
    int m_left = 0;
    int m_modul = 1;
    double m_ratio = 2.0;
    TBarcodeType m_typ = TBarcodeType::bcCodeEAN13;
    bool m_checksum = false;
    TCheckSumMethod m_checkSumMethod = TCheckSumMethod::csmModulo10;
    double m_angle = 0.0;
    TBarcodeOption m_showText = TBarcodeOption::bcoNone;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    TShowTextPosition m_showTextPosition = TShowTextPosition::stpTopLeft;
    QColor m_color = Qt::white;
    QColor m_colorBar = Qt::black;
    NotifyEvent m_onChange;
    // The EAN128 text as the last encoding left it with its check digit, so that the digit is added
    // once however often the same text is encoded.
    QString m_checkedText;
};
