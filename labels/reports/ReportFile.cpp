// Writing and reading the report file.
#include "ReportFile.h"

#include "Exceptions.h"
#include "ItemPicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Turns a finished report document into one flat byte stream and back. Writer gathers big-endian
// values and hands them to the device in portions; Reader walks a byte array held in memory and
// throws Damaged when a value cannot be right. Items carry a type but no length, so the write and
// read functions must go through the same fields in the same order. Fonts and pictures stand
// before the pages, because page items refer to them by index and are checked against them while
// loading. LoadReportFile turns Damaged into the message for the user.
constexpr char Mark[8] = {'K', 'V', 'E', 'L', 'Q', 'R', 'P', '\x1a'};
// 1: the first; 2: a text cut to its column keeps its whole value, pictures in any format the reader
// knows (photos as JPEG).
constexpr quint32 FormatVersion = 2;

// These values are stored in the file as the first byte of an item, so their order is part of the
// format: a new type goes at the end, and renumbering would make saved files unreadable.
enum ItemType : quint8 { TextItem, LineItem, BoxItem, ImageItem, BarcodeItem };

// Smallest encodings, for the count checks.
constexpr qsizetype MinFontBytes = 4 + 8 + 1;
// A picture is at least two length fields, one for its key and one for its bytes.
constexpr qsizetype MinImageBytes = 4 + 4;
// An empty page is just its item count.
constexpr qsizetype MinPageBytes = 4;
// Type byte, then the band: kind (1), instance (4) and item (2). The fields that follow differ by
// type, so only this common part of 8 bytes is counted.
constexpr qsizetype MinItemBytes = 1 + 1 + 4 + 2;

// The largest page the file may describe, in mm (a sanity bound on damaged sizes).
constexpr double MaxPageMm = 10000.0;

// Writes through a buffer into the file, so that a report of many pictures is never whole in memory.
class Writer {
public:
    explicit Writer(QIODevice& device) : m_device(device) {}
    // Nothing is flushed here: bytes still gathered are lost unless the owner calls flush() last
    // and looks at its answer.
    ~Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False once a write has failed.
    bool flush()
    {
        if (m_ok && !m_bytes.isEmpty())
            m_ok = m_device.write(m_bytes) == m_bytes.size();
        // Cleared after a failed write too, so a full disk does not make the buffer grow. m_ok
        // stays false from then on, and later calls write nothing more.
        m_bytes.clear();
        return m_ok;
    }
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToBigEndian(v, b);
        m_bytes.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_bytes.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void f64(double v)
    {
        quint64 bits;
        // The bit pattern is copied as it is, so a double comes back exactly and not by way of a
        // rounded text.
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToBigEndian(bits, b);
        m_bytes.append(b, 8);
    }
    // The length goes first as 32 bits, which lets the reader check it before it takes the data.
    // Large data passes through here, so the buffer is tested here as well as in checkpoint().
    void bytes(const QByteArray& data)
    {
        u32(quint32(data.size()));
        m_bytes.append(data);
        if (m_bytes.size() >= FlushBytes)
            flush();
    }
    void text(const QString& s) { bytes(s.toUtf8()); }
    void rect(const QRectF& r)
    {
        f64(r.x());
        f64(r.y());
        f64(r.width());
        f64(r.height());
    }
    void band(const BandRef& b)
    {
        u8(quint8(b.kind));
        i32(b.instance);
        u16(b.item);
    }
    void raw(const char* data, int size) { m_bytes.append(data, size); }
    // Hands what is gathered to the file now and then.
    void checkpoint()
    {
        if (m_bytes.size() >= FlushBytes)
            flush();
    }

private:
    // 1 MiB. This is a threshold, not a limit: a single picture larger than this is gathered whole
    // and then written at once.
    static constexpr qsizetype FlushBytes = qsizetype(1) << 20;
    QIODevice& m_device;
    QByteArray m_bytes;
    bool m_ok = true;
};

// Thrown inside the reading functions for content that cannot be right. It carries no detail, as
// the user gets one message for every case.
struct Damaged {};

// Reads the values in the order Writer wrote them. It refers to the caller's array without copying
// it, so the array must outlive the reader. m_pos moves only after need() has agreed, and so stays
// between 0 and the size.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    qsizetype left() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }
    void need(qsizetype n) const
    {
        // Compares with what is left instead of adding n to the position, which could overflow. A
        // length that turns negative when converted to qsizetype is refused too.
        if (n < 0 || n > left())
            throw Damaged{};
    }
    // A count of elements of at least minBytes each, checked against what is left.
    quint32 count(qsizetype minBytes)
    {
        const quint32 n = u32();
        // Dividing avoids the overflow that n * minBytes could have. With 80 bytes left and items
        // of at least 8 bytes, a count of 10 passes and 11 is refused before any memory is
        // reserved for it.
        if (qsizetype(n) > left() / minBytes)
            throw Damaged{};
        return n;
    }
    quint8 u8()
    {
        need(1);
        return quint8(m_bytes.at(m_pos++));
    }
    quint16 u16()
    {
        need(2);
        const quint16 v = qFromBigEndian<quint16>(m_bytes.constData() + m_pos);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromBigEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    qint32 i32() { return qint32(u32()); }
    double f64()
    {
        need(8);
        const quint64 bits = qFromBigEndian<quint64>(m_bytes.constData() + m_pos);
        m_pos += 8;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Infinities and NaN are refused here once, so positions, widths and angles read from the
        // file are finite without a check at each place.
        if (!std::isfinite(v))
            throw Damaged{};
        return v;
    }
    QByteArray bytes()
    {
        const quint32 n = u32();
        need(qsizetype(n));
        const QByteArray data = m_bytes.mid(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        return data;
    }
    QString text() { return QString::fromUtf8(bytes()); }
    QRectF rect()
    {
        // Separate declarators are evaluated from left to right. Four f64() calls as arguments of
        // QRectF would have no fixed order, and the coordinates could be mixed up.
        const double x = f64(), y = f64(), w = f64(), h = f64();
        return QRectF(x, y, w, h);
    }
    BandRef band()
    {
        BandRef b;
        const quint8 kind = u8();
        // Checked before the cast, so that no BandKind is made from a number beyond Page. A kind
        // numbered after Page would need this bound raised.
        if (kind > quint8(BandKind::Page))
            throw Damaged{};
        b.kind = BandKind(kind);
        b.instance = i32();
        b.item = u16();
        return b;
    }
    void raw(char* out, qsizetype n)
    {
        need(n);
        std::memcpy(out, m_bytes.constData() + m_pos, std::size_t(n));
        m_pos += n;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

QRgb colour(Reader& in)
{
    return QRgb(in.u32());
}

void writeBars(Writer& out, const BarcodeBars& bars)
{
    out.bytes(QByteArray::fromStdString(bars.elements));
    // The number of widths is not stored: both sides loop over the same array, so changing its
    // length changes the file format.
    for (int w : bars.widths.w)
        out.i32(w);
    out.i32(bars.width);
    out.i32(bars.height);
    out.f64(bars.angle);
    out.u32(bars.color.rgba());
    out.u32(bars.colorBar.rgba());
}

BarcodeBars readBars(Reader& in)
{
    BarcodeBars bars;
    const QByteArray elements = in.bytes();
    // Accepts 0 to 3, 5 to 8 and A to D; 4 and 9 are refused like any other character. An empty
    // string passes.
    for (const char c : elements) {
        const bool valid = (c >= '0' && c <= '3') || (c >= '5' && c <= '8') || (c >= 'A' && c <= 'D');
        if (!valid)
            throw Damaged{};
    }
    bars.elements = elements.toStdString();
    for (int& w : bars.widths.w) {
        w = in.i32();
        if (w < 0 || w > 10000)
            throw Damaged{};
    }
    bars.width = in.i32();
    bars.height = in.i32();
    if (bars.height < 0 || bars.height > 100000)
        throw Damaged{};
    bars.angle = in.f64();
    bars.color = QColor::fromRgba(in.u32());
    bars.colorBar = QColor::fromRgba(in.u32());
    return bars;
}

void writeItem(Writer& out, const PageItem& item)
{
    if (const auto* t = std::get_if<TextRun>(&item)) {
        out.u8(TextItem);
        out.band(t->band);
        out.rect(t->rect);
        out.text(t->text);
        out.u16(t->font);
        out.u16(t->alignment);
        out.u32(t->color);
        out.u8(t->hasNumber ? 1 : 0);
        out.f64(t->number);
        out.text(t->whole);
    } else if (const auto* l = std::get_if<LineRun>(&item)) {
        out.u8(LineItem);
        out.band(l->band);
        out.f64(l->line.x1());
        out.f64(l->line.y1());
        out.f64(l->line.x2());
        out.f64(l->line.y2());
        out.f64(l->widthMm);
        out.u32(l->color);
    } else if (const auto* b = std::get_if<BoxRun>(&item)) {
        out.u8(BoxItem);
        out.band(b->band);
        out.rect(b->rect);
        out.u32(b->fill);
        out.u32(b->pen);
        out.f64(b->penWidthMm);
        out.u8(b->sides);
    } else if (const auto* i = std::get_if<ImageRun>(&item)) {
        out.u8(ImageItem);
        out.band(i->band);
        out.rect(i->rect);
        out.u32(i->image);
    } else {
        // The last alternative is taken without a test. A type added to PageItem needs its own
        // branch above, or std::get throws here.
        const auto& c = std::get<BarcodeRun>(item);
        out.u8(BarcodeItem);
        out.band(c.band);
        out.rect(c.rect);
        // A run without bars is written as default bars, so the record keeps its full layout.
        // After loading, such a run points to these bars and is no longer null.
        static const BarcodeBars NoBars;
        writeBars(out, c.bars ? *c.bars : NoBars);
    }
}

// Reads one item as writeItem laid it out. The fonts and pictures must already be in the document,
// since the indexes are checked against its counts.
PageItem readItem(Reader& in, const ReportDocument& document, quint32 version)
{
    const quint8 type = in.u8();
    const BandRef band = in.band();
    switch (type) {
    case TextItem: {
        TextRun t;
        t.band = band;
        t.rect = in.rect();
        t.text = in.text();
        t.font = in.u16();
        if (t.font >= document.fontCount())
            throw Damaged{};
        t.alignment = in.u16();
        t.color = colour(in);
        const quint8 hasNumber = in.u8();
        if (hasNumber > 1)
            throw Damaged{};
        t.hasNumber = hasNumber == 1;
        t.number = in.f64();
        // Version 1 has no such field. Reading it there would take the first bytes of the next
        // item as a length; whole is left as TextRun sets it.
        if (version >= 2)
            t.whole = in.text();
        return t;
    }
    case LineItem: {
        LineRun l;
        l.band = band;
        // One declaration keeps the reads in file order, as in Reader::rect().
        const double x1 = in.f64(), y1 = in.f64(), x2 = in.f64(), y2 = in.f64();
        l.line = QLineF(x1, y1, x2, y2);
        l.widthMm = in.f64();
        l.color = colour(in);
        return l;
    }
    case BoxItem: {
        BoxRun b;
        b.band = band;
        b.rect = in.rect();
        b.fill = colour(in);
        b.pen = colour(in);
        b.penWidthMm = in.f64();
        b.sides = in.u8();
        if (b.sides > BoxRun::All)
            throw Damaged{};
        return b;
    }
    case ImageItem: {
        ImageRun i;
        i.band = band;
        i.rect = in.rect();
        i.image = in.u32();
        if (i.image >= quint32(document.imageCount()))
            throw Damaged{};
        return i;
    }
    case BarcodeItem: {
        BarcodeRun c;
        c.band = band;
        c.rect = in.rect();
        c.bars = std::make_shared<const BarcodeBars>(readBars(in));
        return c;
    }
    // An unknown type cannot be skipped, because its length is not known, so the whole file is
    // refused.
    default:
        throw Damaged{};
    }
}

// The size of an encoded picture from its header (nothing is decoded); invalid when it is no picture
// the reader knows (version 1 files hold PNG only).
QSize pictureSize(const QByteArray& bytes, quint32 version)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, version < 2 ? QByteArray("png") : QByteArray());
    reader.setDecideFormatFromContent(version >= 2);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize stored = reader.size();
    // Widened to 64 bits before multiplying. The limit is on the decoded size at 4 bytes a pixel:
    // 4000 by 3000 pixels count as 48,000,000 bytes, however small the encoded picture is.
    if (!stored.isValid() || qint64(stored.width()) * stored.height() * 4 > MaxPictureBytes)
        return {};
    // The size is given as the picture is shown, not as it is stored. The flag is also set in the
    // 270 degree and the mirrored quarter turns, so a photo stored as 4000 by 3000 with any of
    // them answers 3000 by 4000.
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

Exception notAReportFile(const QString& fileName)
{
    return Exception(
        QCoreApplication::translate("Kvel", "%1 is not a saved report, or the file is damaged.").arg(fileName));
}

} // namespace

void SaveReportFile(const ReportDocument& document, const QString& fileName)
{
    QSaveFile file(fileName);
    const auto failed = [&fileName] {
        return Exception(QCoreApplication::translate("Kvel", "Unable to write to %1").arg(fileName));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    Writer out(file);
    // Mark is spelled as single characters and has no closing zero, so its size is exactly the 8
    // bytes written here and compared on loading.
    out.raw(Mark, sizeof Mark);
    out.u32(FormatVersion);
    out.text(document.title());
    out.f64(document.pageSizeMm().width());
    out.f64(document.pageSizeMm().height());
    out.u8(document.orientation() == QPageLayout::Landscape ? 1 : 0);
    out.u32(quint32(document.fontCount()));
    for (int f = 0; f < document.fontCount(); ++f) {
        const QFont& font = document.font(f);
        out.text(font.family());
        out.f64(font.pointSizeF());
        // Three styles in one byte: bold and underlined gives 1 + 4 = 5. The reader refuses
        // anything above 7.
        out.u8(quint8((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0)));
    }
    out.u32(quint32(document.imageCount()));
    for (int i = 0; i < document.imageCount(); ++i) {
        out.text(document.imageKey(i));
        out.bytes(document.encodedImage(i));
    }
    // Pages come last, after everything their items refer to.
    out.u32(quint32(document.pageCount()));
    for (int p = 0; p < document.pageCount(); ++p) {
        const ReportPage& page = document.page(p);
        out.u32(quint32(page.items.size()));
        for (const PageItem& item : page.items)
            writeItem(out, item);
        // Lines, boxes and the other small fields only gather bytes, so the threshold is tested
        // once after each page.
        out.checkpoint();
    }
    // The order matters: the remaining bytes must reach the file before commit() puts it in place.
    // When flush() fails, commit() is not called, and QSaveFile drops its temporary file.
    if (!out.flush() || !file.commit())
        throw failed();
}

std::unique_ptr<ReportDocument> LoadReportFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QCoreApplication::translate("Kvel", "Unable to read %1").arg(fileName));
    if (file.size() > MaxReportFileBytes)
        throw Exception(QCoreApplication::translate("Kvel", "The file is larger than 256 MB.") + QLatin1Char('\r') + fileName);
    // Asks for one byte more than allowed, so a file that grew after the size test shows up as too
    // large below instead of being cut off silently.
    const QByteArray bytes = file.read(MaxReportFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Exception(QCoreApplication::translate("Kvel", "Unable to read %1").arg(fileName));
    if (bytes.size() > MaxReportFileBytes)
        throw Exception(QCoreApplication::translate("Kvel", "The file is larger than 256 MB.") + QLatin1Char('\r') + fileName);
    auto document = std::make_unique<ReportDocument>();
    // Only Damaged becomes the message about a damaged file; other exceptions pass through. Either
    // way the half-filled document is destroyed with its pointer.
    try {
        Reader in(bytes);
        char mark[sizeof Mark];
        in.raw(mark, sizeof mark);
        if (std::memcmp(mark, Mark, sizeof Mark) != 0)
            throw Damaged{};
        const quint32 version = in.u32();
        // Older versions stay readable: the number is handed on to the picture and item readers,
        // which allow for the differences.
        if (version == 0 || version > FormatVersion)
            throw Damaged{};
        document->setTitle(in.text());
        const double width = in.f64();
        const double height = in.f64();
        // Written as a negated condition, so zero and negative sizes fail together with those over
        // the bound.
        if (!(width > 0 && width <= MaxPageMm && height > 0 && height <= MaxPageMm))
            throw Damaged{};
        const quint8 orientation = in.u8();
        if (orientation > 1)
            throw Damaged{};
        document->setPaper(QSizeF(width, height), orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);

        const quint32 fonts = in.count(MinFontBytes);
        for (quint32 f = 0; f < fonts; ++f) {
            QFont font(in.text());
            const double points = in.f64();
            if (!(points > 0 && points < 1000))
                throw Damaged{};
            font.setPointSizeF(points);
            const quint8 style = in.u8();
            if (style > 7)
                throw Damaged{};
            font.setBold(style & 1);
            font.setItalic(style & 2);
            font.setUnderline(style & 4);
            document->addFont(font);
        }
        // Text runs name fonts by position. Had addFont answered an existing entry for a repeated
        // font, the later positions would be shifted, so the counts must agree.
        if (document->fontCount() != int(fonts))
            throw Damaged{};
        const quint32 images = in.count(MinImageBytes);
        for (quint32 i = 0; i < images; ++i) {
            const QString key = in.text();
            const QByteArray picture = in.bytes();
            const QSize size = pictureSize(picture, version);
            // A key that is already known is refused, since image runs name pictures by position
            // and each entry of the file must keep its own.
            if (!size.isValid() || document->imageIndex(key) >= 0)
                throw Damaged{};
            document->addPictureBytes(key, picture, size);
        }
        const quint32 pages = in.count(MinPageBytes);
        for (quint32 p = 0; p < pages; ++p) {
            ReportPage page;
            const quint32 items = in.count(MinItemBytes);
            // The count was checked against the bytes left, so a false number cannot ask for a
            // huge reservation.
            page.items.reserve(items);
            for (quint32 i = 0; i < items; ++i)
                page.items.push_back(readItem(in, *document, version));
            document->addPage(std::move(page));
        }
        if (!in.atEnd())
            throw Damaged{};
    } catch (const Damaged&) {
        throw notAReportFile(fileName);
    }
    return document;
}
