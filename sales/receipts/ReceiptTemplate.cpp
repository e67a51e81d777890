// Reading a template file, checking its placeholders, and laying out, printing and exporting its pages
// through the report engine.
#include "ReceiptTemplate.h"

#include "DateText.h"
#include "PrintJob.h"
#include "Report.h"
#include "ReportExport.h"
#include "ReportPageRenderer.h"
#include "SaleReceipt.h"
#include "SqlDialect.h"
#include "Table.h"
#include "TemplateLayout.h"
#include "dUtils06.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

using namespace TemplateFile;

// ---- The rows a run reads -----------------------------------------------------------------------

struct DatasetRows {
    QString name;
    QStringList fields;
    QList<FieldType> types;
    QList<QVariantList> rows;
    qint64 current = 0;  // the record a band other than its detail band reads
};

// What the items of a running report share: the copied rows, the functions and the page counters.
// Items and value callbacks hold it by shared_ptr, while `detail` is a bare pointer to a data
// source owned by the report, valid only as long as that report lives.
struct TemplateState {
    QList<DatasetRows> datasets;
    QHash<QString, ReceiptTemplate::Function> functions;  // by upper-case name
    int detailDataset = -1;
    ListDataSource* detail = nullptr;
    int page = 1;
    int totalPages = 0;
    QDate runDate;
    QHash<QString, QImage> pictures;

    const DatasetRows* dataset(const QString& name) const
    {
        for (const DatasetRows& d : datasets) {
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                return &d;
        }
        return nullptr;
    }
    // Recognises the detail dataset by address, so `d` must be the element inside `datasets` and
    // not a copy. Other datasets stay on the record that was current when the rows were read.
    qint64 rowOf(const DatasetRows& d) const
    {
        if (detail && detailDataset >= 0 && &datasets.at(detailDataset) == &d)
            return detail->row();
        return d.current;
    }
    // The value of a field in the row a band reads now; null past the rows.
    QVariant value(const QString& set, const QString& field, FieldType* type = nullptr, QString* key = nullptr) const
    {
        const DatasetRows* d = dataset(set);
        if (!d)
            return {};
        // An exact spelling wins; otherwise the names are compared without regard to case.
        const qsizetype column = d->fields.indexOf(field, 0);
        qsizetype at = column;
        if (at < 0) {
            for (qsizetype i = 0; i < d->fields.size(); ++i) {
                if (d->fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                    at = i;
            }
        }
        // Bands may ask while no detail row is current or when the dataset is empty, so the row is
        // checked against both ends before it is read.
        const qint64 row = rowOf(*d);
        if (at < 0 || row < 0 || row >= d->rows.size())
            return {};
        if (type)
            *type = d->types.at(at);
        // Built from the stored names and not from the template's spelling, so two placeholders
        // written in different case share one cached picture.
        if (key)
            *key = d->name + QLatin1Char('.') + d->fields.at(at) + QLatin1Char('.') + QString::number(row);
        return d->rows.at(row).at(at);
    }
};

namespace {

// A Currency is taken out as it is, since a trip through double could disturb its four decimals.
Currency currencyOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

// Gives days with the time as a fraction of a day: a QTime of 06:00 is 21600000 / 86400000 = 0.25.
// Other types are read as a number already in that form.
TDateTime dateTimeOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return DateTimeConv::fromDate(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime)
        return DateTimeConv::fromDateTime(v.toDateTime());
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    return v.toDouble();
}

// A field's value as the template shows it: by the text's format, else by the field's type.
QString showValue(const QVariant& v, FieldType type, const QString& format)
{
    // Tested before any conversion, because a null would otherwise convert to 0 and print as an
    // amount or a date.
    if (v.isNull())
        return {};
    if (format == QLatin1String("money"))
        return ReceiptFormat::money(currencyOf(v));
    if (format == QLatin1String("currency"))
        return ReceiptFormat::currency(currencyOf(v));
    if (format == QLatin1String("percent"))
        return ReceiptFormat::percent(currencyOf(v));
    if (format == QLatin1String("number"))
        return ReceiptFormat::number(v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toDouble()
                                                                                     : v.toDouble());
    if (format == QLatin1String("date"))
        return DateText::format(FormatSettings().shortDateFormat, dateTimeOf(v));
    if (format == QLatin1String("time"))
        return DateText::format(FormatSettings().longTimeFormat, dateTimeOf(v));
    if (format == QLatin1String("datetime"))
        return DateText::dateTimeText(dateTimeOf(v));
    // Reached with an empty format and also with one not named above, which is thus ignored in
    // favour of the field's type.
    switch (type) {
    case FieldType::Currency:
        return ReceiptFormat::currency(currencyOf(v));
    case FieldType::Double:
        return ReceiptFormat::number(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return DateText::format(FormatSettings().shortDateFormat, dateTimeOf(v));
    case FieldType::Time:
        return DateText::format(FormatSettings().longTimeFormat, dateTimeOf(v));
    case FieldType::DateTime:
        return DateText::dateTimeText(dateTimeOf(v));
    case FieldType::BlobGraphic:
        return {};
    default:
        return v.toString();
    }
}

// Joins the pieces of one item in order. The format applies to the field pieces alone, so "Total:
// " followed by a money field keeps its literal unchanged, and two fields in one item share the
// same format.
QString evaluate(const TemplateState& state, const QList<Segment>& segments, const QString& format)
{
    QString out;
    for (const Segment& s : segments) {
        switch (s.kind) {
        case Segment::Kind::Literal:
            out += s.text;
            break;
        case Segment::Kind::Field: {
            FieldType type = FieldType::ShortString;
            const QVariant v = state.value(s.dataset, s.field, &type);
            out += showValue(v, type, format);
            break;
        }
        case Segment::Kind::Function: {
            // Names are stored in upper case by registerFunction, hence the toUpper. A missing or
            // empty function adds nothing to the text.
            const auto f = state.functions.constFind(s.field.toUpper());
            if (f != state.functions.cend() && *f)
                out += (*f)(s.argument);
            break;
        }
        case Segment::Kind::Page:
            out += QString::number(state.page);
            break;
        case Segment::Kind::TotalPages:
            out += QString::number(state.totalPages);
            break;
        case Segment::Kind::Date:
            out += DateText::format(FormatSettings().shortDateFormat, DateTimeConv::fromDate(state.runDate));
            break;
        }
    }
    return out;
}

// Band items that read the page they print on.
class TemplateText : public ReportText {
public:
    TemplateText(const QRectF& r, const QFont& f, Qt::Alignment a, std::shared_ptr<TemplateState> s)
        : ReportText(r, QString(), f, a), m_state(std::move(s))
    {
    }
    // The page must be set before the base class prints, because evaluate reads it from the shared
    // state and not from the print context.
    void print(PrintContext& context) override
    {
        m_state->page = context.pageNumber;
        ReportText::print(context);
    }

private:
    std::shared_ptr<TemplateState> m_state;
};

class TemplateMemo : public ReportMemo {
public:
    TemplateMemo(const QRectF& r, const QFont& f, Qt::Alignment a, std::shared_ptr<TemplateState> s)
        : ReportMemo(r, QString(), f, a), m_state(std::move(s))
    {
    }
    // Set here as well as in print, so text evaluated in either step sees the page of the context
    // it was given.
    double prepare(const PrintContext& context) override
    {
        m_state->page = context.pageNumber;
        return ReportMemo::prepare(context);
    }
    void print(PrintContext& context) override
    {
        m_state->page = context.pageNumber;
        ReportMemo::print(context);
    }

private:
    std::shared_ptr<TemplateState> m_state;
};

// The picture of a graphic field, decoded once per record.
class TemplatePicture : public ReportImage {
public:
    TemplatePicture(const QRectF& r, Segment field, std::shared_ptr<TemplateState> s)
        : ReportImage(r), m_field(std::move(field)), m_state(std::move(s))
    {
    }
    void print(PrintContext& context) override
    {
        QString key;
        const QVariant v = m_state->value(m_field.dataset, m_field.field, nullptr, &key);
        const QByteArray bytes = v.toByteArray();
        // One item object serves all rows of its band, so a record without a picture has to clear
        // the one left by the record before.
        if (bytes.isEmpty()) {
            clear();
        } else {
            // Bytes that cannot be decoded give a null image, and that is cached too, so the
            // decoding is not tried again for the same record.
            auto at = m_state->pictures.find(key);
            if (at == m_state->pictures.end())
                at = m_state->pictures.insert(key, QImage::fromData(bytes));
            setImage(key, *at);
        }
        ReportImage::print(context);
    }

private:
    Segment m_field;
    std::shared_ptr<TemplateState> m_state;
};

// Turns the parsed layout into a runnable report bound to `state`. Since the detail link in the
// state is replaced here, one state serves one report at a time: building a second report on it
// redirects the first one's lookups.
std::unique_ptr<Report> buildReport(const TemplateLayout& layout, const std::shared_ptr<TemplateState>& state,
                                    const QString& title)
{
    auto report = std::make_unique<Report>();
    report->setTitle(title);
    report->setPaper(layout.paperMm, layout.orientation);
    report->setMarginsMm(layout.marginsMm);
    // May still point at the data source of an earlier report built on this state, so it is
    // dropped before the new one is known.
    state->detail = nullptr;
    state->detailDataset = -1;
    for (const BandDef& b : layout.bands) {
        ReportBand& band = report->addBand(b.kind, b.heightMm);
        if (b.kind == BandKind::Detail) {
            for (qsizetype i = 0; i < state->datasets.size(); ++i) {
                if (state->datasets.at(i).name.compare(b.dataset, Qt::CaseInsensitive) == 0)
                    state->detailDataset = int(i);
            }
        }
        for (const ItemDef& item : b.items) {
            QFont font(item.fontFamily);
            font.setPointSizeF(item.fontSize);
            font.setBold(item.bold);
            font.setItalic(item.italic);
            switch (item.kind) {
            case ItemKind::Text: {
                auto& text = band.add<TemplateText>(item.rectMm, font, item.align, state);
                // Segments and format are captured by copy and the state by shared_ptr, so the
                // callback stays valid after the layout and the template object are gone.
                text.setValue([state, segments = item.segments, format = item.format] {
                    return evaluate(*state, segments, format);
                });
                break;
            }
            case ItemKind::Memo: {
                auto& memo = band.add<TemplateMemo>(item.rectMm, font, item.align, state);
                memo.setMaxLines(item.maxLines);
                memo.setValue([state, segments = item.segments, format = item.format] {
                    return evaluate(*state, segments, format);
                });
                break;
            }
            case ItemKind::Picture:
                // value(0) gives a default segment when the item has none, where indexing an empty
                // list would be out of range.
                band.add<TemplatePicture>(item.rectMm, item.segments.value(0), state);
                break;
            case ItemKind::Line: {
                // The longer side decides the direction: 50 x 0.2 mm is drawn across, 0.2 x 50 mm
                // down, and a square rectangle across.
                const bool across = item.rectMm.width() >= item.rectMm.height();
                band.add<ReportShape>(item.rectMm,
                                      across ? ReportShape::Shape::HorizontalLine : ReportShape::Shape::VerticalLine,
                                      item.penMm);
                break;
            }
            case ItemKind::Box: {
                auto& box = band.add<ReportShape>(item.rectMm, ReportShape::Shape::Rectangle, item.penMm);
                if (item.fill.isValid())
                    box.setFill(item.fill);
                break;
            }
            }
        }
    }
    // Without a detail dataset the report still gets one row, so its bands can print once; a
    // detail dataset that is empty gives 0 rows.
    const qint64 rows = state->detailDataset >= 0 ? state->datasets.at(state->detailDataset).rows.size() : 1;
    auto source = std::make_unique<ListDataSource>(rows);
    // The address is taken before the move; handing over the unique_ptr changes the owner, not the
    // object, so the pointer remains good while the report lives.
    if (state->detailDataset >= 0)
        state->detail = source.get();
    report->setDataSource(std::move(source));
    // Picture keys hold a row number and nothing of the content, so a cache kept from an earlier
    // run could show the picture of a row that has since been replaced.
    report->setBeforeRun([state] { state->pictures.clear(); });
    return report;
}

}  // namespace

// ---- ReceiptTemplate ----------------------------------------------------------------------------

ReceiptTemplate::ReceiptTemplate()
    : m_state(std::make_shared<TemplateState>())
{
}

ReceiptTemplate::~ReceiptTemplate() = default;

// Keeps the table's address, not its rows: the caller owns the table, which must still exist when
// load checks the fields and prepare reads them. A name given again, in any case, switches to the
// new table.
void ReceiptTemplate::setDataset(const QString& name, Table& table)
{
    for (Source& s : m_sources) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
            s.table = &table;
            return;
        }
    }
    m_sources.append({name, &table});
}

// Must come before load, which refuses a template that names an unknown function. Registering a
// name again replaces its function.
void ReceiptTemplate::registerFunction(const QString& name, Function function)
{
    m_state->functions.insert(name.toUpper(), std::move(function));
}

// Returns false so that a caller can store the reason and leave in one statement.
bool ReceiptTemplate::fail(const QString& reason)
{
    m_error = tr("The template %1 cannot be used: %2").arg(QDir::toNativeSeparators(m_fileName), reason);
    return false;
}

// Drops the previous layout, pages and error first, so a failed load leaves no older template in
// use. Datasets and functions stay, and have to be in place already because the placeholders are
// checked against them.
bool ReceiptTemplate::load(const QString& fileName)
{
    m_fileName = fileName;
    m_layout.reset();
    m_document.reset();
    m_error.clear();
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile())
        return fail(tr("the file does not exist"));
    // Checked before readAll, which takes the whole file into memory.
    if (file.size() > MaxTemplateBytes)
        return fail(tr("the file is too large"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QString error;
    auto layout = ParseTemplateLayout(file.readAll(), error);
    if (!layout)
        return fail(error);
    // checkPlaceholders works on m_layout, so the layout is stored first and taken back when the
    // check fails.
    m_layout = std::move(layout);
    if (!checkPlaceholders()) {
        m_layout.reset();
        return false;
    }
    return true;
}

// Stops at the first placeholder that has no dataset, field or function, so the user gets the
// template's line number instead of a receipt with a blank in it. Fields come from the table's
// dictionary, so no rows are read and the table need not be open.
bool ReceiptTemplate::checkPlaceholders()
{
    for (const BandDef& band : m_layout->bands) {
        const auto sourceOf = [&](const QString& name) -> const Source* {
            for (const Source& s : m_sources) {
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &s;
            }
            return nullptr;
        };
        // The detail band is checked for itself, since it may name a dataset that none of its
        // items uses.
        if (band.kind == BandKind::Detail && !sourceOf(band.dataset))
            return fail(tr("unknown dataset %1").arg(band.dataset));
        for (const ItemDef& item : band.items) {
            for (const Segment& s : item.segments) {
                if (s.kind == Segment::Kind::Field) {
                    const Source* source = sourceOf(s.dataset);
                    if (!source)
                        return fail(tr("line %1: unknown dataset %2").arg(item.lineNumber).arg(s.dataset));
                    bool known = false;
                    for (const FieldDef& f : source->table->dictionary().fields)
                        known = known || f.name.compare(s.field, Qt::CaseInsensitive) == 0;
                    if (!known)
                        return fail(tr("line %1: unknown field %2").arg(item.lineNumber).arg(s.text));
                } else if (s.kind == Segment::Kind::Function && !m_state->functions.contains(s.field.toUpper())) {
                    return fail(tr("line %1: unknown function %2").arg(item.lineNumber).arg(s.field));
                }
            }
        }
    }
    return true;
}

// A name set on the object goes before the one in the layout; with neither, the result is empty.
QString ReceiptTemplate::reportName() const
{
    if (!m_reportName.isEmpty() || !m_layout)
        return m_reportName;
    return m_layout->name;
}

QString ReceiptTemplate::description() const
{
    return m_layout ? m_layout->description.section(QLatin1Char('\n'), 0, 0) : QString();
}

// Copies the rows of the registered tables, then lays the template out twice: the first pass finds
// the page count, the second prints it. The pages are kept in m_document for print and exportTo,
// which call this themselves when there are none; calling it again re-reads the tables.
bool ReceiptTemplate::prepare()
{
    m_document.reset();
    m_error.clear();
    if (!m_layout)
        return fail(tr("the file is not loaded"));
    try {
        m_state->datasets.clear();
        for (const Source& s : m_sources) {
            DatasetRows d;
            d.name = s.name;
            Table& t = *s.table;
            for (const FieldDef& f : t.dictionary().fields) {
                d.fields << f.name;
                d.types << f.type;
            }
            // A table that is not open keeps its field list but has no rows, so its placeholders
            // print empty instead of failing.
            if (t.active()) {
                const qint64 count = t.recordCount();
                // Rows are fetched in blocks with the last one cut to what is left: 2500 rows are
                // read as 1024, 1024 and 452.
                constexpr int Block = 1024;
                for (qint64 first = 0; first < count; first += Block)
                    d.rows += t.readRows(first, int(qMin<qint64>(Block, count - first)), d.fields);
                // Remembers the caller's current record for use outside the detail band. For an
                // empty table the 0 is harmless, as value() finds no row there and returns null.
                d.current = t.isEmpty() ? 0 : qMax<qint64>(t.currentRow(), 0);
            }
            m_state->datasets.append(std::move(d));
        }
        m_state->runDate = QDate::currentDate();
        // A total left from an earlier prepare must not show up in the first pass, where the count
        // is not known yet.
        m_state->totalPages = 0;
        std::unique_ptr<Report> first = buildReport(*m_layout, m_state, reportName());
        first->generate();
        m_state->totalPages = first->document()->pageCount();
        // Built anew instead of run again, which also points the state's detail link at the second
        // report's data source.
        std::unique_ptr<Report> second = buildReport(*m_layout, m_state, reportName());
        second->generate();
        // The document is held by shared_ptr, so the pages outlive the report that is destroyed at
        // the end of this block.
        m_document = second->document();
    } catch (const Exception& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    return true;
}

std::shared_ptr<ReportDocument> ReceiptTemplate::document() const
{
    return m_document;
}

// Gives the caller a report to run on its own, or null when no template is loaded. It shows the
// rows copied by the last prepare together with that run's page total, and does not go back to the
// tables.
std::unique_ptr<Report> ReceiptTemplate::makeReport() const
{
    if (!m_layout)
        return nullptr;
    // A state of its own: the preview runs the report after this template may be gone.
    auto state = std::make_shared<TemplateState>(*m_state);
    // The copied pointer may name the data source of a report that prepare has already destroyed.
    state->detail = nullptr;
    return buildReport(*m_layout, state, reportName());
}

// Needs m_document, which print makes sure of. QSaveFile writes to a temporary file and replaces
// the target on commit, so a failure on the way leaves an existing file as it was.
bool ReceiptTemplate::printToFile(const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(tr("Unable to write to %1").arg(fileName));
    {
        // The inner block ends the painter and destroys the writer before the commit, so the PDF
        // is complete when the file is put in place.
        constexpr int Dpi = 300;
        QPdfWriter writer(&file);
        writer.setResolution(Dpi);
        writer.setPageLayout(m_document->pageLayout());
        writer.setTitle(reportName());
        writer.setCreator(QStringLiteral("KVEL"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return fail(tr("Unable to write to %1").arg(fileName));
        }
        const ReportPageRenderer renderer(*m_document);
        bool firstPage = true;
        for (int copy = 0; copy < m_copies; ++copy) {
            for (int page = 0; page < m_document->pageCount(); ++page) {
                // The writer already starts on a page, so a new one is begun before each page
                // except the very first, across copies as well: 2 copies of 3 pages make 5 calls
                // and 6 pages.
                if (!firstPage)
                    writer.newPage();
                firstPage = false;
                painter.setTransform(ReportPageRenderer::pageTransform(Dpi));
                renderer.paintPage(painter, page);
            }
        }
        painter.end();
    }
    if (!file.commit())
        return fail(tr("Unable to write to %1").arg(fileName));
    return true;
}

// Prints the pages already prepared, if there are any, so a reprint shows the same rows even when
// the tables have changed since.
bool ReceiptTemplate::print()
{
    if (!m_document && !prepare())
        return false;
    m_error.clear();
    // A printer name that begins with a slash is taken as the path of a PDF file to write.
    if (m_printerName.startsWith(QLatin1Char('/')))
        return printToFile(m_printerName);
    QPrinter printer(QPrinter::HighResolution);
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    printer.setFullPage(true);  // the pages are laid out from the paper's edge
    printer.setPageLayout(m_document->pageLayout());
    // Copies are left to the printer here, whereas printToFile repeats the pages itself.
    printer.setCopyCount(m_copies);
    printer.setDocName(reportName());
    PrintJob job(printer, reportName());
    const ReportPageRenderer renderer(*m_document);
    for (int page = 0; page < m_document->pageCount(); ++page) {
        if (!job.beginPage())
            return fail(job.errorText());
        QPainter& painter = job.painter();
        // The page transform is undone after each page, so the job gets its painter back in the
        // state it handed over.
        painter.save();
        painter.setTransform(ReportPageRenderer::pageTransform(printer.resolution()));
        renderer.paintPage(painter, page);
        painter.restore();
    }
    if (!job.finish())
        return fail(job.errorText());
    return true;
}

namespace {

// Writes captions, when there are any, and then rows, separated by semicolons, with CRLF line ends
// and in UTF-8.
void writeCsv(const ReportDocument& document, const QString& fileName)
{
    const ReportRows rows = CollectReportRows(document);
    const auto cell = [](const QString& text) -> QString {
        if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
            return text;
        // Cells holding a semicolon, quote or line feed are quoted and their quotes doubled: 5"
        // pipe;red becomes "5"" pipe;red".
        return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QString out;
    const auto line = [&](const QList<ReportRowCell>& cells) {
        QStringList texts;
        for (const ReportRowCell& c : cells)
            texts << cell(c.text);
        out += texts.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    if (!rows.captions.isEmpty())
        line(rows.captions);
    for (const QList<ReportRowCell>& r : rows.rows)
        line(r);
    QSaveFile file(fileName);
    // The steps run in order and stop at the first that fails; as the commit comes last, an
    // existing file is replaced only by a complete one.
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit())
        throw Exception(ReceiptTemplate::tr("Unable to write to %1").arg(fileName));
}

// Each page as a picture: the file chosen for the first page, name-2.ext, name-3.ext, ... after it.
void writeImages(const ReportDocument& document, const QString& fileName, const QByteArray& format)
{
    // Which formats can be written depends on the image plugins installed, so this is asked before
    // a file is touched.
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw Exception(ReceiptTemplate::tr("Pictures of type %1 cannot be written here.").arg(QString::fromLatin1(format).toUpper()));
    const ReportPageRenderer renderer(document);
    const QFileInfo info(fileName);
    for (int page = 0; page < document.pageCount(); ++page) {
        // completeBaseName keeps inner dots: for shop.may.gif the second page goes to
        // shop.may-2.gif.
        const QString name = page == 0 ? fileName
                                       : info.path() + QLatin1Char('/') + info.completeBaseName()
                                             + QStringLiteral("-%1.").arg(page + 1) + info.suffix();
        QImage image = renderer.pageImage(page, 150);
        // Drops the alpha channel for these two formats.
        if (format == "gif" || format == "bmp")
            image = image.convertToFormat(QImage::Format_RGB32);
        // Each page is committed by itself, so when page 3 fails the files of pages 1 and 2
        // remain.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(ReceiptTemplate::tr("Unable to write to %1").arg(name));
        QImageWriter writer(&file, format);
        if (!writer.write(image) || !file.commit())
            throw Exception(ReceiptTemplate::tr("Unable to write to %1").arg(name));
    }
}

}  // namespace

// Prepares the pages when there are none yet, then hands them to the writer for the format. An
// Exception from a writer ends as false with its message in m_error, without the template name
// that fail() would add.
bool ReceiptTemplate::exportTo(TemplateExport format, const QString& fileName)
{
    if (!m_document && !prepare())
        return false;
    m_error.clear();
    try {
        switch (format) {
        case TemplateExport::Pdf: ExportPdf(*m_document, fileName); break;
        case TemplateExport::Csv: writeCsv(*m_document, fileName); break;
        case TemplateExport::Html: ExportHtml(*m_document, fileName); break;
        // Excel and Xml share one writer, so both give the same content under the chosen file
        // name.
        case TemplateExport::Excel:
        case TemplateExport::Xml: ExportExcel(*m_document, fileName); break;
        case TemplateExport::Rtf: ExportRtf(*m_document, fileName); break;
        case TemplateExport::Text: ExportText(*m_document, fileName); break;
        case TemplateExport::Bmp: writeImages(*m_document, fileName, "bmp"); break;
        case TemplateExport::Jpeg: writeImages(*m_document, fileName, "jpeg"); break;
        case TemplateExport::Tiff: writeImages(*m_document, fileName, "tiff"); break;
        case TemplateExport::Gif: writeImages(*m_document, fileName, "gif"); break;
        }
    } catch (const Exception& e) {
        m_error = e.message();
        return false;
    }
    return true;
}

QString TemplateFileName(const QString& programFolder, const QString& formSetting)
{
    // The parts are joined as they are, so programFolder has to end with its separator: "/kvel/"
    // and "Receipt" give "/kvel/Receipt.fr3".
    return programFolder + formSetting + QStringLiteral(".fr3");
}
