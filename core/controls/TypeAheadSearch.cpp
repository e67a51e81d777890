// The grid's type-ahead key search (rules in the header).
#include "TypeAheadSearch.h"

#include "CellText.h"
#include "Currency.h"
#include "DateText.h"
#include "DateTime.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace {

// Collects typed characters in m_text and moves the source to the first key that begins with them.
// Each accepted character or backspace runs search(), which picks a text, date or number look-up
// by the key field's type. A miss drops the last character and restores the bookmark, so the text
// falls back to what it was before the key was typed.
double numberOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    return v.toDouble();
}

QVariant keyValue(FieldType type, qint64 n)
{
    switch (type) {
    case FieldType::Double:
        return double(n);
    case FieldType::Currency:
        return QVariant::fromValue(Currency::fromUnits(n));
    default:
        return n;
    }
}

} // namespace

void TypeAheadSearch::setSource(CursorSource* source)
{
    m_source = source;
    m_text.clear();
}

bool TypeAheadSearch::canSearch() const
{
    return m_source && m_source->isOpen() && !m_keyField.isEmpty()
        && m_source->indexName().compare(QLatin1String(SequentialAccessIndex), Qt::CaseInsensitive) != 0;
}

QString TypeAheadSearch::statusText() const
{
    if (m_text.isEmpty())
        return {};
    return QCoreApplication::translate("Kvel", "Search by: ") + m_text;
}

bool TypeAheadSearch::typeChar(QChar ch)
{
    if (!canSearch() || ch.unicode() <= 31 || ch.unicode() == 127)
        return false;
    const FieldType type = m_source->fieldType(m_keyField);
    if (IsNumericField(type) && !(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
        return false;
    // Kept in upper case, because searchText() compares it with an upper-cased key.
    m_text += ch.toUpper();
    search();
    // True means the key was used, even when search() has just taken the character off again.
    return true;
}

bool TypeAheadSearch::backspace()
{
    if (!canSearch() || m_text.isEmpty())
        return false;
    m_text.chop(1);
    search();
    return true;
}

void TypeAheadSearch::search()
{
    // Nothing is left to look up, so the cursor stays; the handler still runs.
    if (m_text.isEmpty()) {
        m_source->afterScroll();
        return;
    }
    const Bookmark before = m_source->bookmark();
    const FieldType type = m_source->fieldType(m_keyField);
    bool found;
    if (type == FieldType::Date || type == FieldType::DateTime)
        found = searchDate(m_text);
    else if (IsNumericField(type))
        found = searchNumber(m_text);
    else
        found = searchText(m_text);
    if (!found) {
        m_text.chop(1);
        m_source->gotoBookmark(before);
    }
    m_source->afterScroll();
}

bool TypeAheadSearch::searchText(const QString& text)
{
    if (m_allLoaded)
        return m_source->locatePrefix(m_keyField, text);
    m_source->findNearest({ text });
    // The nearest key only follows the text in order, so it must still be checked for beginning
    // with it.
    if (m_source->eof())
        return false;
    return m_source->value(m_keyField).toString().left(text.size()).toUpper() == text;
}

bool TypeAheadSearch::searchDate(const QString& text)
{
    // A text that is no date yet (a date being typed) keeps its characters and moves nothing.
    const auto date = DateText::parseDate(text);
    if (!date)
        return true;
    const QDate day = DateTimeConv::toDate(*date);
    if (m_source->fieldType(m_keyField) == FieldType::DateTime)
        m_source->findNearest({ QDateTime(day, QTime(0, 0)) });
    else
        m_source->findNearest({ day });
    return true;
}

bool TypeAheadSearch::searchNumber(const QString& text)
{
    const QVariant last = m_source->lastKeyValue(m_keyField);
    if (!last.isValid() || last.isNull())
        return false;
    const double highest = numberOf(last);
    const FieldType type = m_source->fieldType(m_keyField);
    // Up to this bound a multiplication by ten cannot overflow, so both ends of the range are
    // tested against it before they grow.
    constexpr qint64 Limit = std::numeric_limits<qint64>::max() / 10;

    // Only the key 0 itself begins with a 0.
    if (text.startsWith(QLatin1Char('0'))) {
        if (text.size() > 1)
            return false;
        m_source->findNearest({ keyValue(type, 0) });
        const double v = numberOf(m_source->value(m_keyField));
        // Below 1 is enough, so a key of 0.5 also answers a typed 0.
        return !m_source->eof() && v >= 0 && v < 1;
    }
    bool ok = false;
    const qint64 digits = text.toLongLong(&ok);
    if (!ok || digits > Limit)
        return false;
    // Keys beginning with the digits lie in ranges ten times larger at each step. For a typed 12
    // these are 12 to below 13, 120 to below 130, then 1200 to below 1300, where a key of 1250
    // matches.
    qint64 low = digits;
    qint64 high = digits + 1;
    // Once low passes the last key, no larger range can hold one.
    while (double(low) <= highest) {
        m_source->findNearest({ keyValue(type, low) });
        if (m_source->eof())
            return false;
        const double v = numberOf(m_source->value(m_keyField));
        if (v >= double(low) && v < double(high))
            return true;
        if (low > Limit || high > Limit)
            break;
        low *= 10;
        high *= 10;
    }
    return false;
}
