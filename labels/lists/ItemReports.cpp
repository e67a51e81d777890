// The item reports.
#include "ItemReports.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "ItemPicture.h"
#include "ItemRules.h"
#include "RecordRules.h"
#include "ReportUnits.h"
#include "Schema.h"
#include "TQRBarcode.h"
#include "Table.h"
#include "KvelText.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using Kvel::tr;

// Builds the item list, the worksheet and the price list as one class whose kind picks the layout.
// The constructor opens the defaults and store tables, then buildList or buildSheet places the
// items of the detail band once. While the report runs, the value functions read the current
// record of m_items, and the function called before each detail line drops records that fail
// ItemPassesLimits. In the sheet layouts prepareSheet also refits the picture, barcode and band
// height for each record. Barcodes that cannot be drawn are gathered during the run and named
// after it.
QString text(Table& t, const char* name)
{
    return t.fieldByName(QString::fromLatin1(name)).asString();
}

// Removes spaces at the end only; leading ones stay, which trimmed() would also drop. A text of
// spaces becomes empty.
QString chopped(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// The picture box and the band heights, in 96-dpi pixels.
constexpr int PictureBoxWidth = 90;
constexpr int PictureBoxHeight = 52;
// Holds the 52 pixel picture box with its 0.4 mm (about 1.5 pixel) top margin.
constexpr int TallBand = 55;
constexpr int ShortBand = 32;
constexpr int PriceListBand = 20;
constexpr int AddDescriptionsHeight = 15;
// Pictures are loaded at four times the box, enough for print.
const QSize PictureLoadBox(4 * PictureBoxWidth, 4 * PictureBoxHeight);
// Items named after a run, at most.
constexpr int NamedBarcodes = 20;

enum class ItemReportKind { List, Worksheet, PriceList };

// The tables are handed to the base class through keep, which is usable in the member initialisers
// because the base is built first. m_items can therefore be a reference for the report's whole
// life. The list kind leaves the picture, barcode and descriptions pointers null, so prepareSheet
// may run only after buildSheet.
class ItemReport : public ListReport {
public:
    ItemReport(Database& db, std::unique_ptr<Table> items, const ItemLimits& limits, const ListReportSettings& settings,
        ItemReportKind kind);

private:
    void buildList();
    void buildSheet();
    bool prepareSheet();
    void reportBadBarcodes();
    // Uses the category length read from the defaults, or 0 when there is no defaults record.
    QString code() { return chopped(FormatItemCode(text(m_items, KvelItm::Code), m_catLength)); }

    ItemReportKind m_kind;
    Table& m_items;
    Table* m_defaults = nullptr;
    ItemLimits m_limits;
    int m_catLength = 0;
    bool m_storeColumn = false;
    // Codes of the items whose barcode failed in the current run, in print order.
    QStringList m_badBarcodes;
    ReportImage* m_picture = nullptr;
    TQRBarcode* m_barcode = nullptr;
    ReportMemo* m_descriptions = nullptr;
};

// Answers the untranslated text, which QT_TRANSLATE_NOOP only marks for the translation files; the
// constructor passes it through tr.
const char* jobTitle(ItemReportKind kind)
{
    switch (kind) {
    case ItemReportKind::List:
        return QT_TRANSLATE_NOOP("Kvel", "KVEL Item List");
    case ItemReportKind::Worksheet:
        return QT_TRANSLATE_NOOP("Kvel", "KVEL Item Worksheet");
    case ItemReportKind::PriceList:
        return QT_TRANSLATE_NOOP("Kvel", "KVEL Item Price List");
    }
    return "";
}

const char* pageTitle(ItemReportKind kind)
{
    switch (kind) {
    case ItemReportKind::List:
        return QT_TRANSLATE_NOOP("Kvel", "Item List - Basic");
    case ItemReportKind::Worksheet:
        return QT_TRANSLATE_NOOP("Kvel", "Item Worksheet");
    case ItemReportKind::PriceList:
        return QT_TRANSLATE_NOOP("Kvel", "Item Price List");
    }
    return "";
}

ItemReport::ItemReport(Database& db, std::unique_ptr<Table> items, const ItemLimits& limits,
    const ListReportSettings& settings, ItemReportKind kind)
    : ListReport(tr(jobTitle(kind)), tr(pageTitle(kind)), settings)
    , m_kind(kind)
    , m_items(keep(std::move(items)))
    , m_limits(limits)
    , m_storeColumn(settings.programVariant == 3 && limits.AllStores)
{
    // Kept even when it is not active, because the description lines of the sheet layouts
    // dereference m_defaults for each record.
    m_defaults = &keep(OpenTable(db, QString::fromLatin1(KvelDef::TableName), QString(), true));
    if (m_defaults->active()) {
        m_defaults->first();
        if (!m_defaults->eof())
            m_catLength = int(m_defaults->fieldByName(QString::fromLatin1(KvelDef::CatLength)).asInteger());
    }
    if (settings.programVariant == 3 && !limits.AllStores) {
        // The numbered name is set before the lookup, so it remains when the store table does not
        // open or lacks the number; store 7 then reads "Store No 7".
        QString name = tr("Store No ") + QString::number(limits.StoreNo);
        auto stores = OpenTable(db, QString::fromLatin1(KvelStr::TableName), QString::fromLatin1(KvelStr::StoreNumber), true);
        if (stores->active() && stores->findKey({limits.StoreNo}))
            name = text(*stores, KvelStr::StoreName);
        setSecondLine(name);
    }
    // The table must already have its index and range here, as nothing in this class sets them.
    setDataSource(std::make_unique<TableDataSource>(m_items));
    if (kind == ItemReportKind::List)
        buildList();
    else
        buildSheet();
    setLimits(ItemLimitsLines(limits, m_items.indexName()), tr("Number of Items: "));
}

void ItemReport::buildList()
{
    const double width = bandWidthMm();
    ReportBand& detail = this->detail();
    detail.setHeightMm(5.8);
    // The descriptions share the space between the code and the store column. With a band 196 mm
    // wide each gets 70, less a 1 mm gap: 41 to 110 and 111 to 180, and the store column starts at
    // 183. That space is left free even when the column is not shown.
    const double descriptionWidth = (width - 42 - 14) / 2;
    addCaption(1.5, 38, tr("Item Code"));
    addCaption(41, descriptionWidth - 1, tr("Description #1"));
    addCaption(41 + descriptionWidth, descriptionWidth - 1, tr("Description #2"));
    addField(detail, QRectF(1.5, 0.6, 38, 4.6), [this] { return code(); });
    addField(detail, QRectF(41, 0.6, descriptionWidth - 1, 4.6), [this] { return text(m_items, KvelItm::Description1); });
    addField(detail, QRectF(41 + descriptionWidth, 0.6, descriptionWidth - 1, 4.6),
        [this] { return text(m_items, KvelItm::Description2); });
    if (m_storeColumn) {
        addCaption(width - 13, 11.5, tr("St."), Qt::AlignRight);
        addField(detail, QRectF(width - 13, 0.6, 11.5, 4.6), [this] { return text(m_items, KvelItm::StoreNo); }, Qt::AlignRight)
            .setNumber([this] { return std::optional<double>(m_items.fieldByName(QString::fromLatin1(KvelItm::StoreNo)).asInteger()); });
    }
    // A record that fails is dropped before shadeDetail, so skipped records do not disturb the
    // alternation of grey and white among the printed lines.
    detail.setBeforePrint([this] {
        if (!ItemPassesLimits(m_items, m_limits, settings().programVariant))
            return false;
        shadeDetail();
        return true;
    });
}

// Places the items shared by the worksheet and the price list, working leftwards from the picture:
// prices end 2 mm before it and the description gets the rest. Positions that depend on the record
// are only starting values, which prepareSheet replaces.
void ItemReport::buildSheet()
{
    const double width = bandWidthMm();
    ReportBand& detail = this->detail();
    const double pictureLeft = width - 1 - PxToMm(PictureBoxWidth);
    const bool priceList = m_kind == ItemReportKind::PriceList;
    // The price columns end just before the picture box.
    const double priceWidth = 21;
    // With a band 196 mm wide the picture starts near 171.2, so three prices start at 106.2 and a
    // single one at 141.2. The description is then about 60 or 95 mm wide.
    const double pricesLeft = pictureLeft - 2 - (priceList ? 3 * priceWidth : 28);
    const double descriptionWidth = pricesLeft - 44 - 2;

    addCaption(1.5, 40, tr("Item Code"));
    addCaption(44, descriptionWidth, tr("Description"));
    // One caption serves all three prices. It starts 20 mm before the first of them to have room,
    // and being right-aligned it still ends with the last column.
    if (priceList)
        addCaption(pricesLeft - 20, 3 * priceWidth + 20, tr("Regular/MSRP/Wholesale Price"), Qt::AlignRight);
    else
        addCaption(pricesLeft, 28, tr("Regular Price"), Qt::AlignRight);

    auto& code = detail.add<ReportText>(QRectF(1.5, 0.8, 40, 4.6), QString(), font(9, true));
    // The local variable code hides the method of that name, hence this->.
    code.setValue([this] { return this->code(); });
    detail.add<ReportText>(QRectF(44, 0.8, descriptionWidth, 4.6), QString(), font(9)).setValue([this] {
        return ListText::joined({text(m_items, KvelItm::Description1), text(m_items, KvelItm::Description2)});
    });
    // The next free height under the code line (0.8 + 4.6); the store line, when shown, moves the
    // additional descriptions down to 9.6.
    double below = 5.4;
    if (m_storeColumn) {
        detail.add<ReportText>(QRectF(44, below, descriptionWidth, 4.2), QString(), font(8)).setValue([this]() -> QString {
            return tr("(Store #: ") + text(m_items, KvelItm::StoreNo) + QLatin1Char(')');
        });
        below += 4.2;
    }
    m_descriptions = &detail.add<ReportMemo>(QRectF(44, below, descriptionWidth, 4.2), QString(), font(8));
    m_descriptions->setEnabled(m_limits.Detailed);
    // Empty labels are left out before joining, so unused descriptions leave no stray commas.
    m_descriptions->setValue([this] {
        QStringList lines;
        for (int n = 1; n <= AddDescriptionCount; ++n) {
            const QString line = DescriptionLabel(n, m_items, *m_defaults);
            if (!line.isEmpty())
                lines.append(line);
        }
        return lines.join(QStringLiteral(", "));
    });

    // Makes a function that reads the named price when it is called, so the same function serves
    // every record.
    auto money = [this](const char* name) {
        return [this, name] { return m_items.fieldByName(QString::fromLatin1(name)).asCurrency(); };
    };
    const std::vector<std::function<Currency()>> prices = priceList
        ? std::vector<std::function<Currency()>>{money(KvelItm::RegularPrice), money(KvelItm::MSRPrice), money(KvelItm::WholesalePrice)}
        : std::vector<std::function<Currency()>>{money(KvelItm::RegularPrice)};
    for (std::size_t i = 0; i < prices.size(); ++i) {
        // The lambdas below need their own copy, since the prices vector is gone when buildSheet
        // returns and they run much later.
        const auto price = prices[i];
        const double w = priceList ? priceWidth : 28;
        auto& item = detail.add<ReportText>(QRectF(pricesLeft + double(i) * w, 0.8, w, 4.6), QString(), font(9), Qt::AlignRight);
        item.setValue([price] { return FormatMoney(price()); });
        // The number goes beside the formatted text, so the item also carries the plain value.
        item.setNumber([price] { return std::optional<double>(price().toDouble()); });
    }

    m_picture = &detail.add<ReportImage>(QRectF(pictureLeft, 0.4, PxToMm(PictureBoxWidth), PxToMm(PictureBoxHeight)));
    // Ten narrow bars of quiet zone between the page frame and the first bar, as scanners need.
    m_barcode = &detail.add<TQRBarcode>(1.5 + PxToMm(12), 5.8);
    m_barcode->SetTyp(TBarcodeType::bcCode_2_5_interleaved);
    m_barcode->SetBarcodeHeight(20);
    m_barcode->SetModul(1);
    m_barcode->SetRatio(2.0);

    // A report can run more than once; without this the codes of an earlier run would be named
    // again.
    onRunStart([this] { m_badBarcodes.clear(); });
    detail.setBeforePrint([this] { return prepareSheet(); });
    setAfterRun([this] { reportBadBarcodes(); });
}

// Sets the shared items of the detail band for the current record and answers whether it prints.
// The same items serve every record, so each branch must set or clear them, or the previous
// record's picture or bars would appear again. The height comes last because it depends on what is
// shown.
bool ItemReport::prepareSheet()
{
    if (!ItemPassesLimits(m_items, m_limits, settings().programVariant))
        return false;
    const bool priceList = m_kind == ItemReportKind::PriceList;

    // The picture, fitted into its box at the right end of the band. Only its size is read now; the page
    // holds the file's name and the picture is decoded when the page is painted.
    const QString file = ItemPictureFile(m_items);
    const ItemPicture picture = file.isEmpty() ? ItemPicture() : ReadItemPictureSize(file, PictureLoadBox);
    // An empty size counts as no picture, since the fitting below needs a real width and height.
    const bool pictureShown = picture.shown() && !picture.pictureSize.isEmpty();
    if (pictureShown) {
        const QSize box = ItemPictureBox(picture.pictureSize);
        const double right = bandWidthMm() - 1;
        // The right edge stays fixed and the left one moves. A picture of 100 x 200 gets a box of
        // 26 x 52 pixels, so it starts 26 pixels before the right edge.
        m_picture->setRect(QRectF(right - PxToMm(box.width()), 0.4, PxToMm(box.width()), PxToMm(box.height())));
        // Scaling a very flat picture can round a side to 0: 4000 x 2 becomes 360 x 0, which
        // expandedTo raises to 360 x 1.
        m_picture->setPictureFile(file, picture.pictureSize.scaled(PictureLoadBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    } else {
        m_picture->clear();
    }

    // The barcode under the code.
    bool barcodeShown = false;
    if (m_limits.PrintBarcodes) {
        const QString barcode = text(m_items, KvelItm::Barcode).trimmed();
        if (!barcode.isEmpty()) {
            m_barcode->SetText(barcode);
            // The exception is caught here so that one bad barcode costs only its own bars; the
            // record still prints and the run goes on.
            try {
                m_barcode->FitSize();
                barcodeShown = true;
            } catch (const Exception&) {
                m_badBarcodes.append(code());
            }
        }
    }
    // Set for every record, so a record without a barcode does not show the bars of the one
    // before.
    m_barcode->setEnabled(barcodeShown);

    // A picture or barcode needs the tall band. Without either, the worksheet takes 32 pixels, and
    // so does a price list with a store column; a price list without that column takes 20, or 35
    // with additional descriptions.
    int height = TallBand;
    if (!pictureShown && !barcodeShown) {
        if (!priceList || (m_storeColumn))
            height = ShortBand;
        else
            height = PriceListBand + (m_limits.Detailed ? AddDescriptionsHeight : 0);
    }
    detail().setHeightMm(PxToMm(height));
    shadeDetail();
    return true;
}

// Shows one message for the whole run instead of one per record. With 23 bad barcodes it names the
// first 20 and ends with "and 3 more".
void ItemReport::reportBadBarcodes()
{
    if (m_badBarcodes.isEmpty())
        return;
    QStringList lines{tr("Barcode must be numeric")};
    lines += m_badBarcodes.mid(0, NamedBarcodes);
    if (m_badBarcodes.size() > NamedBarcodes)
        lines.append(tr("and %1 more").arg(m_badBarcodes.size() - NamedBarcodes));
    ShowDialog(title(), QStringLiteral("!"), lines.join(QLatin1Char('\n')), QString());
}

} // namespace

// Every test is skipped when its limit is switched off, and the first one that fails decides.
bool ItemPassesLimits(Table& item, const ItemLimits& limits, int programVariant)
{
    if (!limits.AllSubcategories && text(item, KvelItm::SubCategory) != limits.SubCategory)
        return false;
    if (!limits.AllLocations && text(item, KvelItm::Location) != limits.Location)
        return false;
    // Only the item's supplier is upper-cased, so limits.Supplier must already be in capitals to
    // match.
    if (!limits.AllSuppliers && text(item, KvelItm::Supplier).toUpper() != limits.Supplier)
        return false;
    // In the default rounding mode a quantity of 0.5 rounds to 0 and is left out, while 0.6 rounds
    // to 1 and passes.
    if (!limits.IncludeZeroQty && std::nearbyint(item.fieldByName(QString::fromLatin1(KvelItm::QtyOnHand)).asFloat()) == 0)
        return false;
    if (!limits.IncludeNonActive && !item.fieldByName(QString::fromLatin1(KvelItm::Active)).asBoolean())
        return false;
    if (!CheckStoreLimit(programVariant, int(item.fieldByName(QString::fromLatin1(KvelItm::StoreNo)).asInteger()),
            limits.AllStores, limits.AllStoresWithHeadOffice, limits.StoreNo))
        return false;
    // For the two categories an empty text means no limit; there is no separate flag.
    if (!limits.Category1.isEmpty() && text(item, KvelItm::Category1) != limits.Category1)
        return false;
    if (!limits.Category2.isEmpty() && text(item, KvelItm::Category2) != limits.Category2)
        return false;
    return true;
}

// Adds a line only for a limit that is switched on, so an unrestricted report shows just its
// range. The zero-quantity and non-active choices get no line.
QStringList ItemLimitsLines(const ItemLimits& limits, const QString& indexName)
{
    QStringList lines{LimitsLine(RangeCaption(indexName, tr("Item Code:")), limits.Start, limits.End)};
    if (!limits.AllSubcategories)
        lines.append(tr("Sub-Category: ") + limits.SubCategory);
    if (!limits.AllLocations)
        lines.append(tr("Location: ") + limits.Location);
    if (!limits.AllSuppliers)
        lines.append(tr("Supplier: ") + limits.Supplier);
    if (!limits.AllStores)
        lines.append(tr("Store No: ") + QString::number(limits.StoreNo));
    if (!limits.Category1.isEmpty())
        lines.append(tr("Category: ") + limits.Category1);
    if (!limits.Category2.isEmpty())
        lines.append(tr("Sub-Category: ") + limits.Category2);
    return lines;
}

// Compares the proportions by cross-multiplying in 64 bits, which avoids both division and
// overflow. For 200 x 100, 200 * 52 = 10400 exceeds 100 * 90 = 9000, so the width is 90 and the
// height 45. Each computed side is at least 1.
QSize ItemPictureBox(QSize pictureSize)
{
    // Also keeps a zero width or height out of the divisions below.
    if (pictureSize.isEmpty())
        return QSize(PictureBoxWidth, PictureBoxHeight);
    // Wider than the box: the box's width, a lower height; else the box's height, a smaller width.
    if (qint64(pictureSize.width()) * PictureBoxHeight > qint64(pictureSize.height()) * PictureBoxWidth)
        return QSize(PictureBoxWidth, std::max(1, int(std::lround(double(PictureBoxWidth) * pictureSize.height() / pictureSize.width()))));
    return QSize(std::max(1, int(std::lround(double(PictureBoxHeight) * pictureSize.width() / pictureSize.height()))), PictureBoxHeight);
}

// Takes over the items table; the report returned owns it from here on.
std::unique_ptr<ListReport> MakeItemList(
    Database& db, std::unique_ptr<Table> items, const ItemLimits& limits, const ListReportSettings& settings)
{
    return std::make_unique<ItemReport>(db, std::move(items), limits, settings, ItemReportKind::List);
}

std::unique_ptr<ListReport> MakeItemWorksheet(
    Database& db, std::unique_ptr<Table> items, const ItemLimits& limits, const ListReportSettings& settings)
{
    return std::make_unique<ItemReport>(db, std::move(items), limits, settings, ItemReportKind::Worksheet);
}

std::unique_ptr<ListReport> MakeItemPriceList(
    Database& db, std::unique_ptr<Table> items, const ItemLimits& limits, const ListReportSettings& settings)
{
    return std::make_unique<ItemReport>(db, std::move(items), limits, settings, ItemReportKind::PriceList);
}
