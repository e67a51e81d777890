// The search box's look-up (rules in the header).
#include "IncrementalSearch.h"

#include "CellText.h"
#include "Exceptions.h"

namespace {

// Looks a text up on the source's current index, reads the searched field where the look-up left
// the cursor, and only then stays or returns to the bookmark taken beforehand. The inner catch
// turns a look-up Exception into a plain miss, while the outer one restores the cursor for
// whatever else is thrown. The shared beginning is counted character by character up to the
// shorter length.
int commonBeginning(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    const int n = int(std::min(a.size(), b.size()));
    int i = 0;
    while (i < n && QString::compare(a.mid(i, 1), b.mid(i, 1), cs) == 0)
        ++i;
    return i;
}

} // namespace

std::optional<IncrementalSearchResult> RunIncrementalSearch(
    CursorSource& source, const QString& text, const QString& keyValue, bool caseSensitive)
{
    if (!source.isOpen())
        return std::nullopt;
    const QStringList fields = source.indexFields();
    if (fields.isEmpty())
        return std::nullopt;
    const QString field = (!keyValue.isEmpty() && fields.size() > 1) ? fields.at(1) : fields.at(0);
    const FieldType type = source.fieldType(field);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const Bookmark before = source.bookmark();

    IncrementalSearchResult result;
    try {
        try {
            source.findNearest(keyValue.isEmpty() ? QVariantList { text } : QVariantList { keyValue, text });
            result.found = !source.eof();
        } catch (const Exception&) {
            result.found = false;
        }
        // Read before the cursor goes back, since the nearest key's value can no longer be reached
        // afterwards.
        result.fieldText = CellText(source.value(field), type);
        if (result.found && IsTextField(type))
            result.found = result.fieldText.startsWith(text, cs);
        if (!result.found)
            source.gotoBookmark(before);
        // A text "Smx" with "Smith" nearest is not found, yet shares 2 characters.
        result.commonLength = commonBeginning(text, result.fieldText, cs);
        result.wholeTextMatched = result.found && result.commonLength == text.size();
    } catch (...) {
        source.gotoBookmark(before);
        source.afterScroll();
        throw;
    }
    source.afterScroll();
    return result;
}
