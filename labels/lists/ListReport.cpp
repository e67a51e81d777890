// The page furniture of the list reports.
#include "ListReport.h"

#include "Database.h"
#include "EditMask.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "Table.h"

#include <QCoreApplication>

namespace {

// Lays out what all list reports share: a page header, column captions, a detail band, a footer
// and a summary with the limits. The constructor adds the bands, and a concrete report then fills
// them through addCaption, addField and setLimits. Tables passed to keep live as long as the
// report, so field functions may refer to them. The shading state m_nextGrey restarts with each
// run and flips with each call of shadeDetail. Positions are in millimetres.
constexpr double Indent = 1.5; // texts stand this far inside the frame
constexpr double CaptionLineMm = 4.6;

// What a range runs over in each sort order a list report's limits dialog offers (the tables' indexes).
struct RangeCaptionOf {
    const char* indexName;
    const char* caption;
};
// The captions are only marked for translation here; RangeCaption translates the one it picks, so
// the language in force at that moment counts.
constexpr RangeCaptionOf RangeCaptions[] = {
    {.indexName = KvelItm::ByItemCode, .caption = QT_TRANSLATE_NOOP("Kvel", "Item Code:")},
    {.indexName = KvelItm::ByItemDescription, .caption = QT_TRANSLATE_NOOP("Kvel", "Description:")},
    {.indexName = KvelItm::ByBarcode, .caption = QT_TRANSLATE_NOOP("Kvel", "Barcode:")},
    {.indexName = KvelItm::ByStore, .caption = QT_TRANSLATE_NOOP("Kvel", "Store No:")},
    {.indexName = KvelCat::ByCategoryCode, .caption = QT_TRANSLATE_NOOP("Kvel", "Category:")},
    {.indexName = KvelCat::ByCategoryDescription, .caption = QT_TRANSLATE_NOOP("Kvel", "Description:")},
    {.indexName = KvelDes::ByCategory, .caption = QT_TRANSLATE_NOOP("Kvel", "Category:")},
    {.indexName = KvelDes::BySubCategory, .caption = QT_TRANSLATE_NOOP("Kvel", "Sub-Category:")},
    {.indexName = KvelSup::BySupplierCode, .caption = QT_TRANSLATE_NOOP("Kvel", "Supplier:")},
    {.indexName = KvelSup::BySupplierName, .caption = QT_TRANSLATE_NOOP("Kvel", "Supplier Name:")},
};

} // namespace

// Gathers the settings into a plain value, so a report needs no access to the global ones. The
// location keeps its default when the company table is not active or has no record.
ListReportSettings CurrentListReportSettings(Database& db)
{
    ListReportSettings s;
    s.printFrames = Settings().printFrames;
    s.printShades = Settings().printShades;
    s.printLines = Settings().printLines;
    s.programVariant = ProgramVariant;
    s.companyName = CompanyDisplayName;
    auto company = OpenTable(db, QString::fromLatin1(KvelCmp::TableName), QString(), true);
    if (company->active()) {
        company->first();
        if (!company->eof())
            s.location = company->fieldByName(QString::fromLatin1(KvelCmp::Location)).asString();
    }
    return s;
}

QFont ListReport::font(double points, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

ListReport::ListReport(const QString& jobTitle, const QString& pageTitle, const ListReportSettings& settings)
    : m_settings(settings)
{
    setTitle(jobTitle);
    setPaper(settings.paperMm, QPageLayout::Portrait);
    setPageFrame(settings.printFrames);
    const double width = bandWidthMm();

    ReportBand& header = addBand(BandKind::PageHeader, 24);
    if (settings.printShades)
        header.setColor(ShadeColour);
    header.add<ReportText>(QRectF(Indent, 1.5, width * 0.6, 6), settings.companyName, font(12, true));
    // Starts with the company's location; the pointer is kept so that a report can put another
    // text there.
    m_secondLine = &header.add<ReportText>(QRectF(Indent, 8, width * 0.6, 5), settings.location, font(9));
    header.add<ReportText>(QRectF(0, 14.5, width, 7), pageTitle, font(13, true), Qt::AlignHCenter);
    header.add<ReportSysData>(QRectF(width - 62, 1.5, 60, 5), ReportSysData::Data::Date,
        QCoreApplication::translate("Kvel", "Date: "), font(9), Qt::AlignRight);
    header.add<ReportSysData>(QRectF(width - 62, 7, 60, 5), ReportSysData::Data::PageNumber,
        QCoreApplication::translate("Kvel", "Page: "), font(9), Qt::AlignRight);

    // High enough for one line of captions; addCaption raises it when a report uses more.
    ReportBand& columns = addBand(BandKind::ColumnHeader, CaptionLineMm + 1);
    columns.setFrameSides(BoxRun::Bottom);

    ReportBand& detail = addBand(BandKind::Detail, 6);
    if (settings.printLines)
        detail.setFrameSides(BoxRun::Bottom);

    ReportBand& footer = addBand(BandKind::PageFooter, 7);
    footer.add<ReportText>(QRectF(0, 1.5, width - Indent, 4.5), QCoreApplication::translate("Kvel", "Prepared by KVEL  "),
        font(8), Qt::AlignRight);

    addBand(BandKind::Summary, 12);
    // Without this reset a second run would start with whichever shade the first one ended on. The
    // hooks are looked up when the run starts, so those added after this constructor also run.
    setBeforeRun([this] {
        m_nextGrey = true;
        for (const auto& hook : m_runStarts)
            hook();
    });
}

ListReport::~ListReport() = default;

void ListReport::addCaption(double xMm, double widthMm, const QString& text, Qt::Alignment alignment, int line)
{
    ReportBand& band = columns();
    band.add<ReportText>(QRectF(xMm, 0.5 + line * CaptionLineMm, widthMm, CaptionLineMm), text, font(8.5, true), alignment);
    band.setHeightMm(std::max(band.heightMm(), (line + 1) * CaptionLineMm + 1));
}

// The text function is called while the report runs, so what it refers to must live as long as the
// report. The item is returned so that the caller can add a number to it.
ReportText& ListReport::addField(
    ReportBand& band, const QRectF& rectMm, std::function<QString()> text, Qt::Alignment alignment, double points)
{
    auto& item = band.add<ReportText>(rectMm, QString(), font(points), alignment);
    item.setValue(std::move(text));
    return item;
}

// The first call creates the summary items. Later calls replace only the lines and ignore
// countCaption and topMm, so the items are never added twice.
void ListReport::setLimits(const QStringList& lines, const QString& countCaption, double topMm)
{
    ReportBand& band = summary();
    const double width = bandWidthMm();
    if (!m_limits) {
        band.add<ReportText>(QRectF(Indent, topMm, 30, 5), QCoreApplication::translate("Kvel", "Report Limits:"), font(9, true));
        // With a band 196 mm wide the limits run from 32 to 130 and the count from 132 to 194, so
        // the two do not touch.
        m_limits = &band.add<ReportMemo>(QRectF(32, topMm, width - 32 - 66, 5), QString(), font(9));
        if (!countCaption.isEmpty())
            band.add<ReportSysData>(QRectF(width - 64, topMm, 62, 5), ReportSysData::Data::DetailCount, countCaption,
                font(9, true), Qt::AlignRight);
        band.setHeightMm(std::max(band.heightMm(), topMm + 7));
    }
    m_limits->setText(lines.join(QLatin1Char('\n')));
}

// Call it once for each line that really prints, as every call flips the shade; the first line of
// a run is grey.
void ListReport::shadeDetail()
{
    shadeBand(detail(), m_nextGrey);
    m_nextGrey = !m_nextGrey;
}

void ListReport::shadeBand(ReportBand& band, bool grey)
{
    // White is set outright because the band is reused and would otherwise stay grey from the line
    // before.
    if (m_settings.printShades)
        band.setColor(grey ? ShadeColour : QColor(Qt::white));
}

// The tables are held through pointers, so a reference answered here stays valid when more tables
// are added.
Table& ListReport::keep(std::unique_ptr<Table> table)
{
    m_tables.push_back(std::move(table));
    return *m_tables.back();
}

// Item Code: with A and M gives "Item Code: from: A - to: M"; the name brings its own colon.
QString LimitsLine(const QString& name, const QString& start, const QString& end)
{
    return name + QLatin1Char(' ') + QCoreApplication::translate("Kvel", "from:") + QLatin1Char(' ') + start
        + QStringLiteral(" - ") + QCoreApplication::translate("Kvel", "to:") + QLatin1Char(' ') + end;
}

// Index names are compared without regard to case, and an unlisted one gets the fallback, which
// the caller has already translated.
QString RangeCaption(const QString& indexName, const QString& fallback)
{
    for (const RangeCaptionOf& c : RangeCaptions)
        if (indexName.compare(QLatin1String(c.indexName), Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("Kvel", c.caption);
    return fallback;
}

namespace ListText {

QString telephone(const QString& stored)
{
    // No number prints nothing, not the mask's empty brackets.
    if (stored.trimmed().isEmpty())
        return QString();
    return FormatMaskText(QString::fromLatin1(TelephoneMask), stored);
}

QString yesNo(bool value)
{
    return value ? QCoreApplication::translate("Kvel", "Yes") : QCoreApplication::translate("Kvel", "No");
}

// Trims each part and drops the empty ones, so "Blue ", "" and " Cup" give "Blue Cup" with a
// single space.
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            kept.append(t);
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace ListText
