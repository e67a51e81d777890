// The items a report band holds: texts and fields, memos, system data (page number, date, count),
// sums, pictures and shapes. Each item is placed in its band in millimetres and, when its band prints,
// puts its runs on the page (ReportDocument.h). Values are read at that moment, through the functions
// the report gives, so a before-print hook may change any item first.
#pragma once

#include "Currency.h"
#include "ReportDocument.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// What an item sees while its band prints.
struct PrintContext {
    ReportDocument& document;
    ReportPage& page;
    QPointF bandOrigin; // the band's top-left corner on the page, mm
    double bandHeightMm = 0.0;
    BandRef band; // item filled in per item
    int pageNumber = 1;
    qint64 detailCount = 0; // detail bands printed so far
    QDate runDate;
};

class ReportItem {
public:
    explicit ReportItem(const QRectF& rectMm) : m_rect(rectMm) {}
    virtual ~ReportItem();
    ReportItem(const ReportItem&) = delete;
    ReportItem& operator=(const ReportItem&) = delete;

    // Position in the band and size, mm.
    const QRectF& rect() const { return m_rect; }
    void setRect(const QRectF& rectMm) { m_rect = rectMm; }
    void setLeft(double mm) { m_rect.moveLeft(mm); }
    void setTop(double mm) { m_rect.moveTop(mm); }
    void setWidth(double mm) { m_rect.setWidth(mm); }
    void setHeight(double mm) { m_rect.setHeight(mm); }

    // A disabled item prints nothing.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

    // Called before the band is placed: the height the item needs from the top of its band, when it
    // may need more than the band's own height (a memo); 0 otherwise.
    virtual double prepare(const PrintContext& context);
    virtual void print(PrintContext& context) = 0;

    // The item's box on the page.
    QRectF pageRect(const PrintContext& context) const { return m_rect.translated(context.bandOrigin); }

private:
    QRectF m_rect;
    bool m_enabled = true;
};

// A text: fixed (a caption) or read through value() when the band prints (a field). A numeric field
// also gives the number behind its text, for the exports that keep numbers.
class ReportText : public ReportItem {
public:
    ReportText(const QRectF& rectMm, const QString& text, const QFont& font, Qt::Alignment alignment = Qt::AlignLeft);

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    void setValue(std::function<QString()> value) { m_value = std::move(value); }
    void setNumber(std::function<std::optional<double>()> number) { m_number = std::move(number); }

    const QFont& font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

    // The text that prints now.
    virtual QString currentText() const;

    void print(PrintContext& context) override;

protected:
    void printLine(PrintContext& context, const QRectF& rect, const QString& line, std::optional<double> number);
    std::optional<double> currentNumber() const { return m_number ? m_number() : std::nullopt; }

private:
    QString m_text;
    std::function<QString()> m_value;
    std::function<std::optional<double>()> m_number;
    QFont m_font;
    Qt::Alignment m_alignment;
    QColor m_color = Qt::black;
};

// A text wrapped to its width, line under line; a memo longer than its box makes its band taller. With
// a most of lines (a memo with other items below it), what does not fit goes on the last line, cut to
// the width with "…".
class ReportMemo : public ReportText {
public:
    using ReportText::ReportText;

    void setMaxLines(int lines) { m_maxLines = lines; }

    double prepare(const PrintContext& context) override;
    void print(PrintContext& context) override;

private:
    QStringList m_lines;
    int m_maxLines = 0; // 0: as many as the text takes
};

// Data of the run: "Page: " 3, "Date: " and the day the run began in the short date format, or the
// number of detail bands printed so far.
class ReportSysData : public ReportText {
public:
    enum class Data { PageNumber, Date, DetailCount };
    ReportSysData(const QRectF& rectMm, Data data, const QString& prefix, const QFont& font,
        Qt::Alignment alignment = Qt::AlignLeft);

    QString textIn(const PrintContext& context) const;
    void print(PrintContext& context) override;

private:
    Data m_data;
};

// A sum over the detail bands printed, exact in Currency (money, or quantities of up to four decimals),
// shown as "$,0.00" unless another format is given. With resetAfterPrint (a group footer's sum) it
// starts again from zero once it has printed.
class ReportSum : public ReportText {
public:
    ReportSum(const QRectF& rectMm, std::function<Currency()> value, const QFont& font,
        Qt::Alignment alignment = Qt::AlignRight);

    bool resetAfterPrint() const { return m_resetAfterPrint; }
    void setResetAfterPrint(bool on) { m_resetAfterPrint = on; }
    void setFormat(std::function<QString(Currency)> format) { m_format = std::move(format); }

    // Adds the value of the current record (the report calls it for every printed detail band).
    void accumulate();
    void reset() { m_total = Currency(); }
    Currency total() const { return m_total; }

    QString currentText() const override;
    void print(PrintContext& context) override;

private:
    std::function<Currency()> m_value;
    Currency m_total;
    bool m_resetAfterPrint = false;
    std::function<QString(Currency)> m_format;
};

// "$,0.00": the currency sign, thousands grouped, two decimals (half a cent away from zero); a minus
// first.
QString FormatMoney(Currency value);
// ",0.00": thousands grouped, two decimals (half a cent away from zero).
QString FormatAmount(Currency value);

// A picture stretched over its box. The document keeps one copy per key (the file name), so a picture
// shown on every page is stored and written once; a picture file is kept as its name and read when the
// page is painted (ReportDocument.h, rule 3).
class ReportImage : public ReportItem {
public:
    using ReportItem::ReportItem;

    // An empty key or a null image leaves the box empty.
    void setImage(const QString& key, const QImage& image);
    // The picture file fileName, decoded at most at sizePx when painted.
    void setPictureFile(const QString& fileName, QSize sizePx);
    void clear() { setImage(QString(), QImage()); }
    bool hasImage() const { return !m_key.isEmpty() && (!m_image.isNull() || !m_fileName.isEmpty()); }

    void print(PrintContext& context) override;

private:
    QString m_key;
    QImage m_image;
    QString m_fileName;
    QSize m_sizePx;
};

// A line across its box (horizontal when the box is flatter than it is tall, else vertical), or a
// frame round it, optionally filled.
class ReportShape : public ReportItem {
public:
    enum class Shape { HorizontalLine, VerticalLine, Rectangle };
    ReportShape(const QRectF& rectMm, Shape shape, double penWidthMm = OnePixelMm);

    void setFill(const QColor& color) { m_fill = color; }
    void setPenColor(const QColor& color) { m_pen = color; }

    void print(PrintContext& context) override;

    static constexpr double OnePixelMm = 25.4 / 96.0;

private:
    Shape m_shape;
    double m_penWidthMm;
    QColor m_fill;
    QColor m_pen = Qt::black;
};
