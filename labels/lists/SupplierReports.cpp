// The supplier reports.
#include "SupplierReports.h"

#include "Currency.h"
#include "DateText.h"
#include "DateTime.h"
#include "ItemRules.h"
#include "Schema.h"
#include "Table.h"
#include "KvelText.h"

#include <QCoreApplication>

namespace {

using Kvel::tr;

// Reads the record the table stands on at the moment of the call. The closures below rely on this:
// they are built once and give each band the values of its own record.
QString field(Table& table, const char* name)
{
    return table.fieldByName(QString::fromLatin1(name)).asString();
}

// An invalid date prints as nothing, so an unset field leaves its place blank.
QString shortDate(const QDate& date)
{
    return date.isValid() ? DateText::format(FormatSettings().shortDateFormat, DateTimeConv::fromDate(date)) : QString();
}

// For the limits, where 0 stands for no date: an end date of 0 leaves the text after "to:" empty.
QString shortDate(TDateTime value)
{
    return value == 0 ? QString() : DateText::format(FormatSettings().shortDateFormat, value);
}

// Built from five fields in a fixed order. With only a city and a postal code filled in, the
// result is those two with one blank between them, without gaps for the missing parts.
QString address(Table& t)
{
    return ListText::joined({field(t, KvelSup::Address1), field(t, KvelSup::Address2), field(t, KvelSup::City),
        field(t, KvelSup::Province), field(t, KvelSup::PostCode)});
}

// A telephone with its extension: "(514) 555-1234 Ext. 12".
QString telephoneWithExtension(Table& t, const char* number, const char* extension)
{
    // Both parts are trimmed, so an extension holding only blanks counts as none and the number
    // then stands alone, without "Ext.".
    const QString phone = ListText::telephone(field(t, number)).trimmed();
    const QString ext = field(t, extension).trimmed();
    if (ext.isEmpty())
        return phone;
    return phone + QLatin1Char(' ') + tr("Ext.") + QLatin1Char(' ') + ext;
}

// Lines of item transactions, supplier after supplier: for each supplier of the supplier table (in its
// order, within its range and filter), the transactions keyed on its code whose date lies within the
// limits.
class SupplierLineSource : public ReportDataSource {
public:
    // Both tables are held by reference, so their owner must outlive this source; the report keeps
    // them. An endDate of 0 leaves the period open at its end.
    SupplierLineSource(Table& suppliers, Table& lines, TDateTime startDate, TDateTime endDate)
        : m_suppliers(suppliers)
        , m_lines(lines)
        , m_start(startDate)
        , m_end(endDate)
    {
    }

    // Starts the whole walk again, so a report can be run more than once from the same source. The
    // supplier count is taken here once, as the fixed base of the percentage. With no supplier in
    // range it returns false before any line range is set.
    bool first() override
    {
        m_done = 0;
        m_total = m_suppliers.recordCount();
        m_suppliers.first();
        if (m_suppliers.eof())
            return false;
        // The first line of the supplier may lie outside the dates, or there may be no line at
        // all, so settle() tests the current position before anything is handed out.
        openLines();
        return settle();
    }
    // Leaves the line just delivered before settling. settle() accepts the current line when it
    // fits, so without this step the same line would come back forever.
    bool next() override
    {
        m_lines.next();
        return settle();
    }
    qint64 count() override { return m_suppliers.recordCount(); }
    std::optional<int> percentDone() const override
    {
        // Progress counts finished suppliers, not lines: 3 of 8 done gives 300 / 8 = 37 in whole
        // numbers. With no suppliers there is no percentage, which also avoids dividing by zero.
        return m_total > 0 ? std::optional<int>(int(m_done * 100 / m_total)) : std::nullopt;
    }

private:
    // Narrows the lines to the current supplier by using its code as both the lower and the upper
    // key. The supplier table must stand on a record, so callers test eof() first.
    void openLines()
    {
        const QString code = field(m_suppliers, KvelSup::Code);
        m_lines.setRange({code}, {code});
        m_lines.first();
    }
    bool inside()
    {
        // The field is read as a date and then converted, so both limits are compared with whole
        // days and both are inclusive. With limits 45000 and 45002, days 45000 to 45002 pass and
        // 45003 does not.
        const TDateTime day = DateTimeConv::fromDate(m_lines.fieldByName(QString::fromLatin1(KvelItr::Date)).asDate());
        return day >= m_start && (m_end == 0 || day <= m_end);
    }
    // Moves on to the next line within the dates, supplier after supplier; false after the last.
    bool settle()
    {
        // The outer loop takes suppliers, the inner one their lines. If supplier A has no line
        // within the dates and B has two, A is passed over without returning, and the caller first
        // sees B's first line. No group is therefore opened for A.
        for (;;) {
            while (!m_lines.eof()) {
                if (inside())
                    return true;
                m_lines.next();
            }
            // Counted only when the supplier's lines are used up, so the percentage never includes
            // the supplier being printed.
            ++m_done;
            m_suppliers.next();
            if (m_suppliers.eof())
                return false;
            openLines();
        }
    }

    // The report's texts read these same table objects. The position left here by first() and
    // next() is what the bands print, so nothing else may move either table during a run.
    Table& m_suppliers;
    Table& m_lines;
    TDateTime m_start;
    TDateTime m_end;
    // Suppliers finished in this run, including those passed over without a fitting line.
    qint64 m_done = 0;
    qint64 m_total = 0;
};

} // namespace

std::unique_ptr<Table> OpenSupplierTable(Database& db)
{
    auto table = OpenTable(db, QString::fromLatin1(KvelSup::TableName), QString::fromLatin1(KvelSup::BySupplierCode), true);
    // The filter stays on the table when a key range is set later, so the two work together: a
    // supplier must be active and lie within the range to be read.
    table->setFilter(QStringLiteral("Active=True"));
    table->setFiltered(true);
    return table;
}

// The table goes to the report first, and the data source and all text closures then use the
// reference t. They stay valid because the report owns the table as well as the bands holding the
// closures.
std::unique_ptr<ListReport> MakeSupplierList(
    std::unique_ptr<Table> suppliers, const ReportKeyRange& range, const ListReportSettings& settings)
{
    auto report = std::make_unique<ListReport>(tr("KVEL Supplier List"), tr("Supplier List - General"), settings);
    Table& t = report->keep(std::move(suppliers));
    report->setDataSource(std::make_unique<TableDataSource>(t));
    const double width = report->bandWidthMm();
    struct Column {
        double x;
        double w;
        const char* caption;
        const char* field;
    };
    // Captions and detail texts are both placed from this array, so a changed position moves the
    // two together. The captions are only marked for translation here; tr() looks them up when
    // they are added.
    const Column phones[] = {
        {53, 27, QT_TRANSLATE_NOOP("Kvel", "Telephone 1"), KvelSup::Telephone1},
        {81, 27, QT_TRANSLATE_NOOP("Kvel", "Telephone 2"), KvelSup::Telephone2},
        {109, 27, QT_TRANSLATE_NOOP("Kvel", "Fax Number"), KvelSup::FaxNumber},
        {137, 27, QT_TRANSLATE_NOOP("Kvel", "Cell Number"), KvelSup::CellNumber},
    };
    report->addCaption(1.5, 50, tr("Supplier Code and Name"));
    for (const Column& c : phones)
        report->addCaption(c.x, c.w, tr(c.caption));
    // The width is worked out to leave 1.5 mm free on the right: in a band of 200 mm the column is
    // 33.5 mm wide and ends at 198.5. The address below uses the same edge.
    report->addCaption(165, width - 166.5, tr("Contact"));
    report->addCaption(53, width - 54.5, tr("Supplier Address"), Qt::AlignLeft, 1);

    ReportBand& detail = report->detail();
    // Holds two text rows, from 0.7 to 5.2 mm and from 5.2 to 9.7 mm, with a little room below.
    detail.setHeightMm(10.5);
    report->addField(detail, QRectF(1.5, 0.7, 50, 4.5), [&t] { return field(t, KvelSup::Code); }, Qt::AlignLeft, 8.5)
        .setFont(ListReport::font(8.5, true));
    report->addField(detail, QRectF(1.5, 5.2, 50, 4.5), [&t] { return field(t, KvelSup::Name); }, Qt::AlignLeft, 8.5);
    for (const Column& c : phones) {
        // The pointer is copied out of c because the closure runs when the band prints, long after
        // the loop and the array are gone.
        const char* name = c.field;
        report->addField(detail, QRectF(c.x, 0.7, c.w, 4.5), [&t, name] { return ListText::telephone(field(t, name)); },
            Qt::AlignLeft, 8.5);
    }
    report->addField(detail, QRectF(165, 0.7, width - 166.5, 4.5), [&t] { return field(t, KvelSup::Contact); },
        Qt::AlignLeft, 8.5);
    auto& where = detail.add<ReportMemo>(QRectF(53, 5.2, width - 54.5, 4.5), QString(), ListReport::font(8.5));
    where.setValue([&t] { return address(t); });
    // The hook takes the plain pointer, since the unique_ptr is moved to the caller on return
    // while the report stays at its address. The report owns the band and so outlives the hook.
    ListReport* r = report.get();
    detail.setBeforePrint([r] {
        r->shadeDetail();
        return true;
    });
    // The caption follows the index the table has now, so the limits are named after the key they
    // apply to. The count of suppliers stands beside them.
    report->setLimits({LimitsLine(RangeCaption(t.indexName(), tr("Supplier:")), range.Start, range.End)}, tr("Number of Suppliers: "));
    return report;
}

// Lays out one tall band per supplier from a table of rows, each with a caption on the left and a
// value on the right. The values are closures evaluated when the band prints.
std::unique_ptr<ListReport> MakeSupplierDetailReport(
    std::unique_ptr<Table> suppliers, const ReportKeyRange& range, const ListReportSettings& settings)
{
    auto report = std::make_unique<ListReport>(tr("KVEL Supplier Detail List"), tr("Supplier List - Detailed"), settings);
    Table& t = report->keep(std::move(suppliers));
    report->setDataSource(std::make_unique<TableDataSource>(t));
    // Each caption stands beside its value, so the column header has nothing to show.
    report->columns().setEnabled(false);
    const double width = report->bandWidthMm();
    ReportBand& detail = report->detail();
    detail.setForceNewPage(true);

    struct Row {
        const char* caption;
        std::function<QString()> value;
        int lines;
    };
    // For fields that a supplier table may lack: the row keeps its caption and place, with an
    // empty value. The test is made at printing time, and the name is copied into the closure.
    const auto optional = [&t](const char* name) {
        return [&t, name] { return t.hasField(QString::fromLatin1(name)) ? field(t, name) : QString(); };
    };
    const QList<Row> rows = {
        {QT_TRANSLATE_NOOP("Kvel", "Supplier Code:"), [&t] { return field(t, KvelSup::Code); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Supplier Name:"), [&t] { return field(t, KvelSup::Name); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Address:"), [&t] { return address(t); }, 3},
        {QT_TRANSLATE_NOOP("Kvel", "Telephone:"),
            [&t] {
                // Both telephones share one line; when the second is empty, the first stands there
                // without a trailing blank.
                return ListText::joined({telephoneWithExtension(t, KvelSup::Telephone1, KvelSup::TelExt1),
                    telephoneWithExtension(t, KvelSup::Telephone2, KvelSup::TelExt2)});
            },
            1},
        {QT_TRANSLATE_NOOP("Kvel", "Fax Number:"), [&t] { return ListText::telephone(field(t, KvelSup::FaxNumber)); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Cell Number:"), [&t] { return ListText::telephone(field(t, KvelSup::CellNumber)); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Payables Contact:"), optional("APContact"), 1},
        {QT_TRANSLATE_NOOP("Kvel", "Mailing Contact:"), optional("MailContact"), 1},
        {QT_TRANSLATE_NOOP("Kvel", "Email:"), [&t] { return field(t, KvelSup::Email); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Print Labels:"),
            [&t] { return ListText::yesNo(t.fieldByName(QString::fromLatin1(KvelSup::PrintLabels)).asBoolean()); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Active Supplier:"),
            [&t] { return ListText::yesNo(t.fieldByName(QString::fromLatin1(KvelSup::Active)).asBoolean()); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Date Entered:"),
            [&t] { return shortDate(t.fieldByName(QString::fromLatin1(KvelSup::DateEntered)).asDate()); }, 1},
        {QT_TRANSLATE_NOOP("Kvel", "Language:"),
            [&t] {
                // Only codes 1 and 2 have a text; any other number leaves the value empty.
                switch (t.fieldByName(QString::fromLatin1(KvelSup::Language)).asInteger()) {
                case 1:
                    return tr("English");
                case 2:
                    return tr("French");
                default:
                    return QString();
                }
            },
            1},
    };
    constexpr double RowMm = 6.5;
    double y = 3;
    for (const Row& row : rows) {
        detail.add<ReportText>(QRectF(1.5, y, 42, 5), tr(row.caption), ListReport::font(9, true));
        if (row.lines > 1) {
            auto& memo = detail.add<ReportMemo>(QRectF(45, y, width - 46.5, 5), QString(), ListReport::font(9));
            memo.setValue(row.value);
            memo.setMaxLines(row.lines); // the rows below stay where they are
        } else {
            report->addField(detail, QRectF(45, y, width - 46.5, 5), row.value);
        }
        // A row of several lines takes two steps. The address starts at y = 16 and the telephone
        // at 29, where single rows would be 6.5 mm apart.
        y += RowMm * (row.lines > 1 ? 2 : 1);
    }
    // Set after the loop, so added rows enlarge the band by themselves. The thirteen rows now end
    // at y = 94, which gives a height of 96 mm.
    detail.setHeightMm(y + 2);
    ListReport* r = report.get();
    detail.setBeforePrint([r] {
        r->shadeDetail();
        return true;
    });
    // The empty caption means that no count is printed.
    report->setLimits({LimitsLine(RangeCaption(t.indexName(), tr("Supplier:")), range.Start, range.End)}, QString());
    return report;
}

std::unique_ptr<ListReport> MakeSupplierHistTransactions(
    Database& db, std::unique_ptr<Table> suppliers, const SupplierLimits& limits, const ListReportSettings& settings)
{
    auto report = std::make_unique<ListReport>(
        tr("KVEL Supplier Transactions"), tr("Supplier Historical Transactions"), settings);
    Table& s = report->keep(std::move(suppliers));
    // Opened on the index whose leading key is the supplier's code, because the line source sets
    // its range by that code alone.
    Table& lines = report->keep(
        OpenTable(db, QString::fromLatin1(KvelItr::TableName), QString::fromLatin1(KvelItr::BySupCusCode), true));
    // Read once and copied into the item closure, so the defaults table is released right after
    // this statement. It stays 0 when that table is not active or holds no record.
    int catLength = 0;
    if (auto defaults = OpenTable(db, QString::fromLatin1(KvelDef::TableName), QString(), true); defaults->active()) {
        defaults->first();
        if (!defaults->eof())
            catLength = int(defaults->fieldByName(QString::fromLatin1(KvelDef::CatLength)).asInteger());
    }
    report->setDataSource(std::make_unique<SupplierLineSource>(s, lines, limits.StartDate, limits.EndDate));
    const double width = report->bandWidthMm();

    struct Column {
        double x;
        double w;
        const char* caption;
        Qt::Alignment align;
    };
    // Quantity, price and amount are placed from the right edge, and the description takes what is
    // left. In a band of 200 mm, amountX is 176.5, the amount ends at 198.5 and the description is
    // 85.5 mm wide, from 47 to 132.5.
    const double amountX = width - 23.5;
    const Column columns[] = {
        {1.5, 20, QT_TRANSLATE_NOOP("Kvel", "Date"), Qt::AlignLeft},
        {22, 24, QT_TRANSLATE_NOOP("Kvel", "Reference"), Qt::AlignLeft},
        {47, amountX - 47 - 44, QT_TRANSLATE_NOOP("Kvel", "Item Code and Description"), Qt::AlignLeft},
        {amountX - 43, 20, QT_TRANSLATE_NOOP("Kvel", "Quantity"), Qt::AlignRight},
        {amountX - 22, 21, QT_TRANSLATE_NOOP("Kvel", "Price"), Qt::AlignRight},
        {amountX, 22, QT_TRANSLATE_NOOP("Kvel", "Amount"), Qt::AlignRight},
    };
    report->addCaption(1.5, 100, tr("Supplier Code and Name"));
    for (const Column& c : columns)
        report->addCaption(c.x, c.w, tr(c.caption), c.align, 1);

    auto lineField = [&lines](const char* name) { return lines.fieldByName(QString::fromLatin1(name)); };
    // The detail texts and both levels of sums use this closure and the next, so the totals add up
    // the same values the lines show.
    auto quantity = [lineField] { return Currency::fromDouble(lineField(KvelItr::Quantity).asFloat()); };
    auto amount = [lineField] { return lineField(KvelItr::Amount).asCurrency(); };

    ReportBand& header = report->addBand(BandKind::GroupHeader, 6);
    // A change of this key starts a new group. The line source moves the supplier table on
    // together with the lines, so the key changes exactly when the first line of another supplier
    // comes.
    header.setGroupKey([&s] { return QVariant(field(s, KvelSup::Code)); });
    report->shadeBand(header, true);
    report->addField(header, QRectF(1.5, 0.7, 30, 4.6), [&s] { return field(s, KvelSup::Code); }).setFont(ListReport::font(9, true));
    report->addField(header, QRectF(32, 0.7, 120, 4.6), [&s] { return field(s, KvelSup::Name); }).setFont(ListReport::font(9, true));

    ReportBand& detail = report->detail();
    detail.setHeightMm(5.5);
    report->addField(detail, QRectF(columns[0].x, 0.5, columns[0].w, 4.5),
        [lineField] { return shortDate(lineField(KvelItr::Date).asDate()); }, Qt::AlignLeft, 8.5);
    report->addField(detail, QRectF(columns[1].x, 0.5, columns[1].w, 4.5),
        [lineField] { return lineField(KvelItr::Reference).asString(); }, Qt::AlignLeft, 8.5);
    report->addField(detail, QRectF(columns[2].x, 0.5, columns[2].w, 4.5),
        [lineField, catLength] {
            // The code is formatted with the category length and trimmed, so the description
            // follows after two blanks whatever the length of the code.
            QString shown = FormatItemCode(lineField(KvelItr::Code).asString(), catLength).trimmed();
            shown += QStringLiteral("  ");
            shown += lineField(KvelItr::Description).asString();
            return shown;
        },
        Qt::AlignLeft, 8.5);
    report->addField(detail, QRectF(columns[3].x, 0.5, columns[3].w, 4.5), [quantity] { return FormatAmount(quantity()); },
              Qt::AlignRight, 8.5)
        .setNumber([quantity] { return std::optional<double>(quantity().toDouble()); });
    report->addField(detail, QRectF(columns[4].x, 0.5, columns[4].w, 4.5),
              [lineField] { return FormatMoney(lineField(KvelItr::Price).asCurrency()); }, Qt::AlignRight, 8.5)
        .setNumber([lineField] { return std::optional<double>(lineField(KvelItr::Price).asCurrency().toDouble()); });
    report->addField(detail, QRectF(columns[5].x, 0.5, columns[5].w, 4.5), [amount] { return FormatMoney(amount()); },
              Qt::AlignRight, 8.5)
        .setNumber([amount] { return std::optional<double>(amount().toDouble()); });

    const bool oneSupplier = limits.Start == limits.End;
    ReportBand& footer = report->addBand(BandKind::GroupFooter, 6);
    footer.setEnabled(!oneSupplier);
    report->shadeBand(footer, true);
    footer.add<ReportText>(QRectF(columns[2].x, 0.7, 40, 4.6), tr("Supplier Total:"), ListReport::font(9, true));
    // The box starts 5 mm further left than its column but ends at the same edge, so longer totals
    // have room and still line up with the quantities above.
    auto& groupQuantity = footer.add<ReportSum>(QRectF(columns[3].x - 5, 0.7, columns[3].w + 5, 4.6), quantity,
        ListReport::font(9, true));
    groupQuantity.setFormat(FormatAmount);
    // Without the reset the next supplier would start from this sum: quantities 3 and 4 for one
    // supplier print 7, and a single 5 for the next must print 5, not 12.
    groupQuantity.setResetAfterPrint(true);
    footer.add<ReportSum>(QRectF(columns[5].x - 8, 0.7, columns[5].w + 8, 4.6), amount, ListReport::font(9, true))
        .setResetAfterPrint(true);

    ReportBand& summary = report->summary();
    summary.add<ReportText>(QRectF(columns[2].x, 1.5, 40, 4.6), tr("Grand Total:"), ListReport::font(9, true));
    // The grand totals are not reset, so they run through all suppliers.
    summary.add<ReportSum>(QRectF(columns[3].x - 5, 1.5, columns[3].w + 5, 4.6), quantity, ListReport::font(9, true))
        .setFormat(FormatAmount);
    summary.add<ReportSum>(QRectF(columns[5].x - 8, 1.5, columns[5].w + 8, 4.6), amount, ListReport::font(9, true));
    // The limits start 9 mm down because the grand total line takes the space from 1.5 to 6.1 mm;
    // the default of 3 mm would print over it.
    report->setLimits({LimitsLine(RangeCaption(s.indexName(), tr("Supplier:")), limits.Start, limits.End),
                          LimitsLine(tr("Date:"), shortDate(limits.StartDate), shortDate(limits.EndDate))},
        QString(), 9.0);
    return report;
}
