// Item code proposal and internal barcode numbering (rules in the header).
#include "ItemCodeProposal.h"

#include "ItemRules.h"
#include "Schema.h"
#include "Table.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <limits>

namespace {

// Only so many characters of the highest code count.
constexpr int CodeCharactersRead = 20;

// A text of the program's catalogue.
using Kvel::tr;

// Accepts the plain digits 0 to 9 only, not the digits of other scripts. An empty text passes,
// which GenerateItemCode relies on when the highest code is the prefix itself.
bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

std::unique_ptr<Table> openCursor(Database& db, const char* table, const char* index)
{
    return OpenTable(db, QLatin1String(table), QLatin1String(index), true);
}

} // namespace

QString ZeroPadNumber(qint64 value, int width)
{
    // A width below 0, as when the prefix is already longer than the item length, counts as 0: 13
    // gives "0013" at width 4 and "13" at width -2.
    return QString::number(value).rightJustified(qMax(width, 0), QLatin1Char('0'));
}

// Takes the highest code that begins with the prefix, reads the rest of it as a number and adds
// one. With prefix "AB", item length 6 and highest code "AB0012", the width is 4 and the proposal
// "AB0013"; with no such code it is "AB0001".
ItemCodeProposal GenerateItemCode(Database& db, const QString& prefix, int catLength, int itemLength,
    ItemCodeSearch search)
{
    ItemCodeProposal result;
    if (catLength > 0) {
        // The category is looked up first, so it is returned even when the code itself is refused.
        auto categories = openCursor(db, KvelCat::TableName, KvelCat::ByCategoryCode);
        const QString part = prefix.left(catLength);
        if (categories->findKey({ part }))
            result.category = categories->value(QLatin1String(KvelCat::Code)).toString();
    }

    const int width = itemLength - int(prefix.size());
    auto items = openCursor(db, KvelItm::TableName, KvelItm::ByItemCode);
    // The upper bound closes the range behind the codes that continue the prefix with digits, so
    // the last record is the highest of them.
    items->setRange({ prefix }, { QString(prefix + QStringLiteral("zzzz")) });
    items->last();
    qint64 number = 1;
    if (items->isEmpty()) {
        result.rangeWasEmpty = true;
    } else {
        const QString highest = items->value(QLatin1String(KvelItm::Code)).toString().left(CodeCharactersRead);
        const QString tail = highest.mid(prefix.size());
        if (!allDigits(tail)) {
            result.refusal = tr("An alpha character does not allow arithmetic calculations.");
            return result;
        }
        // An empty tail (the highest code is the prefix itself) counts as 0.
        bool ok = true;
        const qint64 last = tail.isEmpty() ? 0 : tail.toLongLong(&ok);
        // Too many digits for a qint64 make ok false; the limit keeps the addition below from
        // overflowing.
        if (!ok || last >= std::numeric_limits<qint64>::max() - 1) {
            result.refusal = tr("The next item code would be longer than %1 characters.").arg(ItemCodeLength);
            return result;
        }
        number = last + 1;
    }
    // The range served to find the highest code; the search below is for whole codes.
    items->cancelRange();

    // Built anew at each call from the current number, so the loop below tests a new code after
    // each step.
    const auto proposal = [&]() -> QString { return prefix + ZeroPadNumber(number, width); };
    if (!result.rangeWasEmpty && search == ItemCodeSearch::SkipExisting) {
        // The length test ends the search even if code after code is taken, since a growing number
        // in the end makes the code too long.
        while (proposal().size() <= ItemCodeLength && items->findKey({ proposal() }))
            ++number;
    }
    if (proposal().size() > ItemCodeLength) {
        result.refusal = tr("The next item code would be longer than %1 characters.").arg(ItemCodeLength);
        return result;
    }
    result.code = proposal();
    return result;
}

// Both cursors are opened here and kept, so one object can number several items.
BarcodeNumbering::BarcodeNumbering(Database& db)
    : m_db(db)
    , m_defaults(openCursor(db, KvelDef::TableName, SequentialAccessIndex))
    , m_byBarcode(openCursor(db, KvelItm::TableName, KvelItm::ByBarcode))
{
}

BarcodeNumbering::~BarcodeNumbering() = default;

qint64 BarcodeNumbering::next()
{
    // Inside the transaction, Edit reads the defaults record again and, on the server, locks it until
    // the commit, so the counter read is the one last committed.
    m_defaults->first();
    m_defaults->edit();
    // With 41 stored and 42 and 43 already carried by items, the number given out is 44, and 44 is
    // stored.
    qint64 number = m_defaults->value(QLatin1String(KvelDef::LastBarcodeNo)).toLongLong() + 1;
    while (number <= LargestBarcodeNumber && m_byBarcode->findKey({ QString::number(number) }))
        ++number;
    if (number > LargestBarcodeNumber) {
        // Leaves edit mode before raising, so the counter stays as it was.
        m_defaults->cancel();
        throw Exception(tr("No internal barcode number is left: they end at %1.").arg(LargestBarcodeNumber));
    }
    m_defaults->setValue(QLatin1String(KvelDef::LastBarcodeNo), number);
    m_defaults->post();
    return number;
}
