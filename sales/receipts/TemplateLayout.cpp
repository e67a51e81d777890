// Reading a receipt template's file with QXmlStreamReader: every element, attribute and placeholder the
// format knows, and nothing else.
#include "TemplateLayout.h"

#include "ReceiptTemplate.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

using namespace TemplateFile;

namespace {

// The band names as the file spells them, compared exactly, capitals included. A name missing here
// makes the whole template unreadable, so a new band kind needs its entry.
const QList<std::pair<QString, BandKind>> BandKinds = {
    {QStringLiteral("PageHeader"), BandKind::PageHeader}, {QStringLiteral("Title"), BandKind::Title},
    {QStringLiteral("ColumnHeader"), BandKind::ColumnHeader}, {QStringLiteral("Detail"), BandKind::Detail},
    {QStringLiteral("Summary"), BandKind::Summary}, {QStringLiteral("PageFooter"), BandKind::PageFooter},
};

// The values the format attribute may have. A text without a format is accepted too; any other
// value is refused while reading, before anything is printed.
const QStringList Formats = {QStringLiteral("money"), QStringLiteral("currency"), QStringLiteral("number"),
                             QStringLiteral("percent"), QStringLiteral("date"), QStringLiteral("time"),
                             QStringLiteral("datetime")};

// Reads one numeric attribute. Absent or empty gives the fallback and is no error. Otherwise ok is
// cleared for text that is no number, for infinity or NaN, and beyond plus or minus 10000; it is
// never set back to true, so one flag can collect the results of several calls. The caller must
// test it before using the layout, since an out-of-range value is still returned.
double number(const QXmlStreamAttributes& a, const char* name, double fallback, bool& ok)
{
    const QString text = a.value(QLatin1String(name)).toString();
    if (text.isEmpty())
        return fallback;
    bool good = false;
    const double v = text.toDouble(&good);
    if (!good || !std::isfinite(v) || v < -10000 || v > 10000)
        ok = false;
    return good ? v : fallback;
}

// Relies on the segment's default kind standing for plain text.
Segment literal(const QString& text)
{
    Segment s;
    s.text = text;
    return s;
}

// The placeholders of a text, split into segments; an empty answer with `error` set on a bad one.
QList<Segment> parseSegments(const QString& text, QString& error)
{
    // Brackets cannot nest: the innermost pair is the placeholder. An opening bracket that is
    // never closed does not match and stays plain text.
    static const QRegularExpression placeholder(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    static const QRegularExpression field(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\.\"([^\"]+)\"\\s*$"));
    // At most nine digits are taken, so the largest argument, 999999999, fits an int and toInt()
    // cannot overflow. A longer number makes the placeholder unknown.
    static const QRegularExpression function(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\(\\s*(-?\\d{1,9})\\s*\\)\\s*$"));
    QList<Segment> out;
    qsizetype at = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Plain text between two placeholders becomes its own segment. For example, "No
        // [REPAIRINFO(1)] of [Date]" gives the text "No ", a function with argument 1, the text "
        // of " and a date.
        if (m.capturedStart() > at)
            out.append(literal(text.mid(at, m.capturedStart() - at)));
        const QString inside = m.captured(1);
        Segment s;
        // The segment keeps the placeholder as written, brackets included; the error message below
        // quotes it.
        s.text = m.captured(0);
        if (const auto f = field.match(inside); f.hasMatch()) {
            s.kind = Segment::Kind::Field;
            s.dataset = f.captured(1);
            s.field = f.captured(2);
        } else if (const auto g = function.match(inside); g.hasMatch()) {
            s.kind = Segment::Kind::Function;
            s.field = g.captured(1);
            s.argument = g.captured(2).toInt();
        } else if (inside.trimmed() == QLatin1String("Page#")) {
            s.kind = Segment::Kind::Page;
        } else if (inside.trimmed() == QLatin1String("TotalPages#")) {
            s.kind = Segment::Kind::TotalPages;
        } else if (inside.trimmed() == QLatin1String("Date")) {
            s.kind = Segment::Kind::Date;
        } else {
            // An empty pair of brackets ends here too, so square brackets cannot be used as
            // ordinary text around other words. The segments found so far are dropped.
            error = ReceiptTemplate::tr("unknown placeholder %1").arg(s.text);
            return {};
        }
        out.append(s);
        at = m.capturedEnd();
    }
    // The text after the last placeholder, or the whole text when it has none. An empty text gives
    // an empty list without an error.
    if (at < text.size())
        out.append(literal(text.mid(at)));
    return out;
}

// Unlike an unknown format, an unknown alignment is no error: it falls back to left, as does a
// missing one.
Qt::Alignment alignmentOf(const QString& text)
{
    if (text == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (text == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Reads the layout; an empty error means it was read whole.
std::shared_ptr<TemplateLayout> parseLayoutOf(const QByteArray& bytes, QString& error)
{
    auto layout = std::make_shared<TemplateLayout>();
    QXmlStreamReader xml(bytes);
    // Sets the error with the reader's current line and gives the null result, so each refusal is
    // a single return. The line is where the reader stands, which for a text is the end of its
    // element.
    const auto bad = [&](const QString& why) {
        error = ReceiptTemplate::tr("line %1: %2").arg(xml.lineNumber()).arg(why);
        return nullptr;
    };
    // The root element must be "template". Broken or empty XML is told with the reader's own
    // reason, well-formed XML of another kind with ours.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("template"))
        return xml.hasError() ? bad(xml.errorString()) : bad(ReceiptTemplate::tr("not a receipt template"));
    layout->name = xml.attributes().value(QLatin1String("name")).toString();
    layout->description = xml.attributes().value(QLatin1String("description")).toString();
    // The band that is open now, or null between bands. Items are added through it, so it decides
    // whether an item is allowed here.
    BandDef* band = nullptr;
    bool ok = true;
    // atEnd() also becomes true on an XML error, so leaving the loop does not yet mean success;
    // hasError() is asked afterwards.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("band")) {
            band = nullptr;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        if (name == QLatin1String("paper")) {
            layout->paperMm = QSizeF(number(a, "widthMm", 80, ok), number(a, "heightMm", 297, ok));
            if (a.value(QLatin1String("orientation")) == QLatin1String("landscape"))
                layout->orientation = QPageLayout::Landscape;
            // Zero and negative sizes pass the number check, so they are refused here and reported
            // as a bad size.
            if (layout->paperMm.width() <= 0 || layout->paperMm.height() <= 0)
                ok = false;
        } else if (name == QLatin1String("margins")) {
            layout->marginsMm = QMarginsF(number(a, "leftMm", 3, ok), number(a, "topMm", 3, ok),
                                          number(a, "rightMm", 3, ok), number(a, "bottomMm", 3, ok));
        } else if (name == QLatin1String("band")) {
            // Refusing nested bands also keeps the pointer valid: appending to the list may move
            // its elements, and this way none is appended while a band is open.
            if (band)
                return bad(ReceiptTemplate::tr("a band inside a band"));
            BandDef def;
            const QString kind = a.value(QLatin1String("kind")).toString();
            const auto found = std::find_if(BandKinds.cbegin(), BandKinds.cend(),
                                            [&](const auto& k) { return k.first == kind; });
            if (found == BandKinds.cend())
                return bad(ReceiptTemplate::tr("unknown band %1").arg(kind));
            // Each kind may appear once in a template; the second one is refused, even if the two
            // differ in dataset or height.
            for (const BandDef& other : layout->bands) {
                if (other.kind == found->second)
                    return bad(ReceiptTemplate::tr("a second %1 band").arg(kind));
            }
            def.kind = found->second;
            def.heightMm = number(a, "heightMm", 5, ok);
            def.dataset = a.value(QLatin1String("dataset")).toString();
            if (def.kind == BandKind::Detail && def.dataset.isEmpty())
                return bad(ReceiptTemplate::tr("a detail band without its dataset"));
            layout->bands.append(def);
            band = &layout->bands.last();
        } else if (name == QLatin1String("text") || name == QLatin1String("memo") || name == QLatin1String("picture")
                   || name == QLatin1String("line") || name == QLatin1String("box")) {
            if (!band)
                return bad(ReceiptTemplate::tr("%1 outside a band").arg(name.toString()));
            ItemDef item;
            // Taken before the text is read, so it is the line of the start tag even when the text
            // runs over several lines.
            item.lineNumber = int(xml.lineNumber());
            item.rectMm = QRectF(number(a, "x", 0, ok), number(a, "y", 0, ok), number(a, "w", 10, ok),
                                 number(a, "h", 4, ok));
            item.fontSize = number(a, "size", 9, ok);
            if (a.hasAttribute(QLatin1String("font")))
                item.fontFamily = a.value(QLatin1String("font")).toString();
            item.bold = a.value(QLatin1String("bold")) == QLatin1String("true");
            item.italic = a.value(QLatin1String("italic")) == QLatin1String("true");
            item.align = alignmentOf(a.value(QLatin1String("align")).toString());
            item.format = a.value(QLatin1String("format")).toString();
            item.penMm = number(a, "penMm", 0.3, ok);
            // A fraction is cut off, so 2.7 becomes 2; without the attribute the value is 0.
            item.maxLines = int(number(a, "maxLines", 0, ok));
            if (a.hasAttribute(QLatin1String("fill")))
                item.fill = QColor(a.value(QLatin1String("fill")).toString());
            if (!item.format.isEmpty() && !Formats.contains(item.format))
                return bad(ReceiptTemplate::tr("unknown format %1").arg(item.format));
            QString segmentError;
            if (name == QLatin1String("text") || name == QLatin1String("memo")) {
                item.kind = name == QLatin1String("text") ? ItemKind::Text : ItemKind::Memo;
                // readElementText() moves the reader to the item's end tag. A child element inside
                // the text is an XML error, which ends the loop and is reported after it.
                item.segments = parseSegments(xml.readElementText(), segmentError);
            } else if (name == QLatin1String("picture")) {
                item.kind = ItemKind::Picture;
                // The attribute holds the field without brackets; they are added so that the same
                // parser can read it. The check that follows refuses anything but exactly one
                // field, such as a date or a function.
                item.segments = parseSegments(QLatin1Char('[') + a.value(QLatin1String("field")).toString() + QLatin1Char(']'), segmentError);
                if (segmentError.isEmpty()
                    && (item.segments.size() != 1 || item.segments.first().kind != Segment::Kind::Field))
                    segmentError = ReceiptTemplate::tr("a picture needs one field");
            } else {
                item.kind = name == QLatin1String("line") ? ItemKind::Line : ItemKind::Box;
            }
            if (!segmentError.isEmpty())
                return bad(segmentError);
            band->items.append(item);
        } else if (name != QLatin1String("template")) {
            // A misspelled element stops the reading instead of being skipped, so it cannot
            // silently vanish from the receipt.
            return bad(ReceiptTemplate::tr("unknown element %1").arg(name.toString()));
        }
        // Tested after each element, so the line in the message belongs to the element with the
        // bad value. Any more specific refusal above has already returned.
        if (!ok)
            return bad(ReceiptTemplate::tr("a size that is no number"));
    }
    // Catches a file that breaks off or is malformed further down; the part read so far is
    // discarded.
    if (xml.hasError())
        return bad(xml.errorString());
    return layout;
}


}  // namespace

std::shared_ptr<TemplateLayout> ParseTemplateLayout(const QByteArray& bytes, QString& error)
{
    return parseLayoutOf(bytes, error);
}
