// The find dialog's record scan (rules in the header).
#include "RecordFinder.h"

#include "CellText.h"

// Walks the rows in pages from the current one, comparing upper-cased cell texts with the
// upper-cased needle. The cursor itself moves only to a match, or to row 0 when the scan runs out
// or the needle is empty. m_lastMatched carries over between calls, so the matched row is skipped
// once.
FindOutcome RecordFinder::find(const QString& text, bool down, const std::function<bool()>& keepGoing)
{
    if (m_source.eof()) {
        m_source.moveToRow(0);
        m_lastMatched = false;
    }
    QStringList fields;
    QList<FieldType> types;
    for (const QString& name : m_source.fieldNames()) {
        const FieldType type = m_source.fieldType(name);
        if (type == FieldType::BlobGraphic)
            continue;
        fields << name;
        types << type;
    }
    const QString needle = text.toUpper();
    const qint64 count = m_source.recordCount();
    qint64 row = std::max<qint64>(m_source.currentRow(), 0);
    if (m_lastMatched)
        row += down ? 1 : -1;
    m_lastMatched = false;

    while (!needle.isEmpty() && (down ? row < count : row >= 0)) {
        if (keepGoing && !keepGoing())
            return FindOutcome::Stopped;
        // Upward, the page ends at row: from row 300 it covers 45 to 300, and the next one covers
        // 0 to 44.
        const qint64 first = down ? row : std::max<qint64>(0, row - PageRows + 1);
        const int size = int(down ? std::min<qint64>(PageRows, count - row) : row - first + 1);
        const QList<QVariantList> page = m_source.readRows(first, size, fields);
        if (page.isEmpty())
            break;
        for (int k = 0; k < page.size(); ++k) {
            // An upward page still arrives in ascending order, so it is walked from its end.
            const int i = down ? k : int(page.size()) - 1 - k;
            const QVariantList& values = page.at(i);
            for (int f = 0; f < values.size() && f < types.size(); ++f) {
                if (CellText(values.at(f), types.at(f)).toUpper().contains(needle)) {
                    m_source.moveToRow(first + i);
                    m_lastMatched = true;
                    if (m_autoEdit)
                        m_source.edit();
                    return FindOutcome::Found;
                }
            }
        }
        row = down ? first + page.size() : first - 1;
    }
    m_source.moveToRow(0);
    return down ? FindOutcome::ReachedEnd : FindOutcome::ReachedStart;
}
