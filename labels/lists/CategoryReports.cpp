// The category and description lists.
#include "CategoryReports.h"

#include "Schema.h"
#include "Table.h"
#include "KvelText.h"

#include <QCoreApplication>

namespace {

using Kvel::tr;

// Builds the category list and the description list, which differ only in their columns, widths
// and captions. Each maker hands its table to the report, makes it the data source, and passes a
// set of columns to addColumns, which places a caption and a field at the same x and width, in
// millimetres. The field texts are read from the table's current record while the report runs, not
// while it is built. The limits go in last, as plain text for the summary.
struct Column {
    double x;
    double w;
    const char* caption;
    const char* field;
};

// One detail line of fields under their captions, shaded in turn.
void addColumns(ListReport& report, Table& table, std::initializer_list<Column> columns)
{
    ReportBand& detail = report.detail();
    detail.setHeightMm(5.8);
    for (const Column& c : columns) {
        report.addCaption(c.x, c.w, tr(c.caption));
        const QString name = QString::fromLatin1(c.field);
        // The lambda refers to the table but copies the name: the report keeps the table alive,
        // while name ends with this loop turn.
        report.addField(detail, QRectF(c.x, 0.6, c.w, 4.6), [&table, name] { return table.fieldByName(name).asString(); });
    }
    ListReport* r = &report;
    // Runs before each detail line; answering true prints every record, since the table already
    // carries its range.
    detail.setBeforePrint([r] {
        r->shadeDetail();
        return true;
    });
}

} // namespace

std::unique_ptr<ListReport> MakeCategoryList(
    std::unique_ptr<Table> categories, const ReportKeyRange& range, const ListReportSettings& settings)
{
    auto report = std::make_unique<ListReport>(tr("KVEL Category List"), tr("Category List"), settings);
    // The report must own the table before anything refers to it, because categories is empty
    // after the move.
    Table& t = report->keep(std::move(categories));
    report->setDataSource(std::make_unique<TableDataSource>(t));
    const double width = report->bandWidthMm();
    addColumns(*report, t,
        {
            {1.5, 30, QT_TRANSLATE_NOOP("Kvel", "Category"), KvelCat::Code},
            {34, (width - 36) / 2, QT_TRANSLATE_NOOP("Kvel", "Description #1"), KvelCat::Description1},
            {35 + (width - 36) / 2, (width - 36) / 2, QT_TRANSLATE_NOOP("Kvel", "Description #2"), KvelCat::Description2},
        });
    report->setLimits({LimitsLine(RangeCaption(t.indexName(), tr("Category:")), range.Start, range.End)}, tr("Number of Categories: "));
    return report;
}

std::unique_ptr<ListReport> MakeDescriptionList(
    std::unique_ptr<Table> descriptions, const ReportKeyRange& range, const ListReportSettings& settings)
{
    auto report = std::make_unique<ListReport>(tr("KVEL Description List"), tr("Description List"), settings);
    Table& t = report->keep(std::move(descriptions));
    report->setDataSource(std::make_unique<TableDataSource>(t));
    const double width = report->bandWidthMm();
    // The two descriptions share what the code columns leave. With a band 196 mm wide, text is 70:
    // the first runs from 55 to 124 and the second from 125 to 194.
    const double text = (width - 56) / 2;
    addColumns(*report, t,
        {
            {1.5, 25, QT_TRANSLATE_NOOP("Kvel", "Main Category"), KvelDes::Category},
            {28, 26, QT_TRANSLATE_NOOP("Kvel", "Sub-Category"), KvelDes::SubCategory},
            {55, text - 1, QT_TRANSLATE_NOOP("Kvel", "Description #1"), KvelDes::Description1},
            {55 + text, text - 1, QT_TRANSLATE_NOOP("Kvel", "Description #2"), KvelDes::Description2},
        });
    report->setLimits({LimitsLine(RangeCaption(t.indexName(), tr("Description:")), range.Start, range.End)}, tr("Number of Categories: "));
    return report;
}
