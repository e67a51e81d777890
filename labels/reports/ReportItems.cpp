// Report items: what each puts on the page when its band prints.
#include "ReportItems.h"

#include "DateText.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "ReportTextMetrics.h"

// Turns report items into runs (text, line, box, image) on the current page. A band first calls
// prepare(), then print(), which places the item by pageRect() and appends to context.page.items.
// The text items share printLine(), which cuts a line to its column and registers the font with
// the document. Some items keep state between calls: a memo prints the lines its prepare()
// wrapped, and a sum gathers its total through accumulate() until it is printed. Money is
// formatted from the whole raw number, without floating point.
ReportItem::~ReportItem() = default;

double ReportItem::prepare(const PrintContext&)
{
    return 0.0;
}

ReportText::ReportText(const QRectF& rectMm, const QString& text, const QFont& font, Qt::Alignment alignment)
    : ReportItem(rectMm)
    , m_text(text)
    , m_font(font)
    , m_alignment(alignment)
{
}

// A value function takes precedence over the fixed text and is asked afresh at each call, so it
// answers for the record current at that moment.
QString ReportText::currentText() const
{
    return m_value ? m_value() : m_text;
}

void ReportText::print(PrintContext& context)
{
    printLine(context, pageRect(context), currentText(), currentNumber());
}

void ReportText::printLine(PrintContext& context, const QRectF& rect, const QString& line, std::optional<double> number)
{
    // An empty line leaves nothing on the page, even when a number came with it.
    if (line.isEmpty())
        return;
    TextRun run;
    run.rect = rect;
    // A rectangle without height gets the height of one line in this font.
    if (run.rect.height() <= 0)
        run.rect.setHeight(ReportTextMetrics::lineHeightMm(m_font));
    run.text = line;
    // A width of zero or less means no column: the text is neither measured nor cut.
    if (run.rect.width() > 0) {
        run.text = ReportTextMetrics::clipped(m_font, line, run.rect.width());
        // Set only when something was cut, so an empty whole means that text is already complete.
        if (run.text != line)
            run.whole = line;
    }
    run.font = quint16(context.document.addFont(m_font));
    // Only the horizontal part is kept; vertical flags are dropped.
    run.alignment = quint16(m_alignment & Qt::AlignHorizontal_Mask);
    run.color = m_color.rgba();
    run.band = context.band;
    if (number) {
        run.hasNumber = true;
        run.number = *number;
    }
    context.page.items.emplace_back(std::move(run));
}

// Wraps the text for the current record and answers how far down the band it reaches, in mm. It
// must run before print() for each record, or the lines of the previous one are printed.
double ReportMemo::prepare(const PrintContext&)
{
    m_lines = ReportTextMetrics::wrap(font(), currentText(), rect().width());
    if (m_maxLines > 0 && m_lines.size() > m_maxLines) {
        // The surplus goes into the last line allowed: with a limit of 3, the lines a, b, c, d, e
        // become a, b and "c d e". printLine() then cuts that line to the column but keeps all of
        // it as the whole value. It must be joined before the resize drops the lines.
        const QString rest = m_lines.mid(m_maxLines - 1).join(QLatin1Char(' '));
        m_lines.resize(m_maxLines);
        m_lines.last() = rest;
    }
    if (m_lines.isEmpty())
        return 0.0; // an empty memo asks for no room
    // The top offset counts as well: 3 lines of 4 mm starting at 2 mm ask for 14 mm.
    return rect().top() + m_lines.size() * ReportTextMetrics::lineHeightMm(font());
}

void ReportMemo::print(PrintContext& context)
{
    const double lineHeight = ReportTextMetrics::lineHeightMm(font());
    const QRectF box = pageRect(context);
    for (int i = 0; i < m_lines.size(); ++i)
        printLine(context, QRectF(box.left(), box.top() + i * lineHeight, box.width(), lineHeight), m_lines.at(i), {});
}

ReportSysData::ReportSysData(
    const QRectF& rectMm, Data data, const QString& prefix, const QFont& font, Qt::Alignment alignment)
    : ReportText(rectMm, prefix, font, alignment)
    , m_data(data)
{
}

// The item's fixed text serves as a prefix before the value.
QString ReportSysData::textIn(const PrintContext& context) const
{
    switch (m_data) {
    case Data::PageNumber:
        return text() + QString::number(context.pageNumber);
    case Data::Date:
        return text() + DateText::format(FormatSettings().shortDateFormat, DateTimeConv::fromDate(context.runDate));
    case Data::DetailCount:
        return text() + QString::number(context.detailCount);
    }
    return text();
}

void ReportSysData::print(PrintContext& context)
{
    // A count without a caption is a number the exports keep as one.
    std::optional<double> number;
    if (m_data == Data::DetailCount && text().isEmpty())
        number = double(context.detailCount);
    printLine(context, pageRect(context), textIn(context), number);
}

// The base gets an empty text because what is shown comes from the total. Money format is the
// default.
ReportSum::ReportSum(const QRectF& rectMm, std::function<Currency()> value, const QFont& font, Qt::Alignment alignment)
    : ReportText(rectMm, QString(), font, alignment)
    , m_value(std::move(value))
    , m_format(FormatMoney)
{
}

// Each call adds the current value once, so a record accumulated twice counts twice.
void ReportSum::accumulate()
{
    if (m_value)
        m_total += m_value();
}

QString ReportSum::currentText() const
{
    return m_format(m_total);
}

void ReportSum::print(PrintContext& context)
{
    printLine(context, pageRect(context), currentText(), m_total.toDouble());
    // Cleared only after the text and the number were taken from it. Without the reset the total
    // runs on into the next printing.
    if (m_resetAfterPrint)
        m_total = Currency();
}

namespace {

// Digits of a whole number grouped by thousands with the program's separator.
QString grouped(QStringView digits)
{
    QString out;
    const QChar separator = FormatSettings().thousandSeparator;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts from the right: "1234567" gets a separator before the 2 and the 5. The test for i
        // > 0 keeps "123456" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// ",0.00" of a value, without its sign; negative says whether there was one. Half a cent goes away
// from zero, as the program rounds money everywhere.
QString amountText(Currency value, bool& negative)
{
    const qint64 raw = value.raw();
    negative = raw < 0;
    // Negating the smallest qint64 would overflow, so one is added before the sign changes and
    // again after it, as unsigned.
    const quint64 magnitude = negative ? quint64(-(raw + 1)) + 1 : quint64(raw);
    // Raw counts ten-thousandths. 12.345 is raw 123450, which gives 1234 cents with 50 over, so it
    // rounds up to 1235. Working on the magnitude makes -12.345 round to -12.35.
    const quint64 cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    if (cents == 0)
        negative = false; // a loss of less than half a cent shows as nought
    const QString whole = QString::number(cents / 100);
    // Padded to two digits, so 5 cents read "05".
    const QString fraction = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return grouped(whole) + FormatSettings().decimalSeparator + fraction;
}

} // namespace

QString FormatMoney(Currency value)
{
    bool negative = false;
    const QString amount = amountText(value, negative);
    // The sign stands before the currency: with "$" as the currency string, a loss of 1234.5
    // starts with "-$".
    return (negative ? QStringLiteral("-") : QString()) + FormatSettings().currencyString + amount;
}

QString FormatAmount(Currency value)
{
    bool negative = false;
    const QString amount = amountText(value, negative);
    return (negative ? QStringLiteral("-") : QString()) + amount;
}

void ReportImage::setImage(const QString& key, const QImage& image)
{
    m_key = key;
    m_image = image;
    // print() chooses the source by this name, so a file set earlier must be forgotten here.
    m_fileName.clear();
    m_sizePx = QSize();
}

void ReportImage::setPictureFile(const QString& fileName, QSize sizePx)
{
    // The file name doubles as the key under which the document knows the picture.
    m_key = fileName;
    m_image = QImage();
    m_fileName = fileName;
    m_sizePx = sizePx;
}

void ReportImage::print(PrintContext& context)
{
    if (!hasImage())
        return;
    ImageRun run;
    run.rect = pageRect(context);
    // The run holds only the picture's index; the picture itself belongs to the document.
    run.image = quint32(m_fileName.isEmpty() ? context.document.addImage(m_key, m_image)
                                              : context.document.addPictureFile(m_key, m_fileName, m_sizePx));
    run.band = context.band;
    context.page.items.emplace_back(std::move(run));
}

ReportShape::ReportShape(const QRectF& rectMm, Shape shape, double penWidthMm)
    : ReportItem(rectMm)
    , m_shape(shape)
    , m_penWidthMm(penWidthMm)
{
}

void ReportShape::print(PrintContext& context)
{
    const QRectF box = pageRect(context);
    if (m_shape == Shape::Rectangle) {
        BoxRun run;
        run.rect = box;
        // Zero has no alpha, so a box without a fill colour is fully transparent and not black.
        run.fill = m_fill.isValid() ? m_fill.rgba() : 0;
        run.pen = m_pen.rgba();
        run.penWidthMm = m_penWidthMm;
        run.sides = BoxRun::All;
        run.band = context.band;
        context.page.items.emplace_back(std::move(run));
        return;
    }
    LineRun run;
    const QPointF centre = box.center();
    // A line runs through the middle of its box: one from 10 to 50 mm across, 20 mm down and 4 mm
    // high gives a horizontal line at 22 mm.
    run.line = m_shape == Shape::HorizontalLine ? QLineF(box.left(), centre.y(), box.right(), centre.y())
                                                : QLineF(centre.x(), box.top(), centre.x(), box.bottom());
    run.widthMm = m_penWidthMm;
    run.color = m_pen.rgba();
    run.band = context.band;
    context.page.items.emplace_back(std::move(run));
}
