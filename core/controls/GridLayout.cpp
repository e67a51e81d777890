// Grid column layouts in "KvelGrid.ini" (rules in the header).
#include "GridLayout.h"

#include "IniFile.h"

#include <QStringList>

namespace {

const QString LockKey = QStringLiteral("LockGrid");
const QString ColumnsKey = QStringLiteral("Columns");
const QString WidthKey = QStringLiteral("Width");
const QString VisibleKey = QStringLiteral("Visible");

QString columnSection(const QString& gridName, const QString& column)
{
    return gridName + QLatin1Char('/') + column;
}

// Names are compared without regard to case here, so saving, loading and merging all agree on
// which column is meant. Returns -1 when there is no match.
int indexOfColumn(const QList<ColumnLayout>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

void SaveGridLayout(IniFile& ini, const QString& gridName, const GridLayout& layout)
{
    // Sections of columns the grid no longer has would only grow the file.
    const QString prefix = gridName + QLatin1Char('/');
    // The '/' in the prefix keeps the grid's own section and those of a grid such as
    // "ItemForm.Grid2" out of the match. What follows the prefix is the column's name:
    // "ItemForm.Grid/Price" gives "Price".
    for (const QString& section : ini.sections())
        if (section.startsWith(prefix, Qt::CaseInsensitive)
            && indexOfColumn(layout.columns, section.mid(prefix.size())) < 0)
            ini.eraseSection(section);

    QStringList names;
    for (const ColumnLayout& column : layout.columns)
        names << column.name;
    ini.writeBool(gridName, LockKey, layout.locked);
    // The names are split at ';' again on loading, so a column name must not contain one.
    ini.writeString(gridName, ColumnsKey, names.join(QLatin1Char(';')));
    for (const ColumnLayout& column : layout.columns) {
        const QString section = columnSection(gridName, column.name);
        ini.writeInteger(section, WidthKey, column.width);
        ini.writeBool(section, VisibleKey, column.visible);
    }
}

std::optional<GridLayout> LoadGridLayout(const IniFile& ini, const QString& gridName)
{
    if (!ini.sectionExists(gridName))
        return std::nullopt;
    GridLayout layout;
    layout.locked = ini.readBool(gridName, LockKey, false);
    const QStringList names = ini.readString(gridName, ColumnsKey).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        // The first of two equal names wins, so "Price;;price" loads as one column.
        // MergeGridLayout relies on this, as it does not look for duplicates in the stored
        // columns.
        if (name.isEmpty() || indexOfColumn(layout.columns, name) >= 0)
            continue;
        const QString section = columnSection(gridName, name);
        // A missing width reads as 0, which the merge takes as no stored width; a missing
        // visibility reads as shown.
        layout.columns << ColumnLayout { .name = name,
            .width = ini.readInteger(section, WidthKey, 0),
            .visible = ini.readBool(section, VisibleKey, true) };
    }
    return layout;
}

// Works in two passes: the stored columns that still exist, in stored order, then the grid's new
// ones. With C, A stored and A, B, C in the grid, the first pass gives C, A and the second puts B
// after A: C, A, B.
GridLayout MergeGridLayout(const GridLayout& stored, const GridLayout& current)
{
    GridLayout merged { .columns = {}, .locked = stored.locked };
    for (const ColumnLayout& s : stored.columns) {
        const int at = indexOfColumn(current.columns, s.name);
        if (at < 0)
            continue;
        // Starting from the grid's own column keeps its spelling of the name and its width when
        // none is stored.
        ColumnLayout column = current.columns.at(at);
        if (s.width > 0)
            column.width = s.width;
        column.visible = s.visible;
        merged.columns << column;
    }
    // Columns new to the stored layout follow the column they follow in the grid's own order.
    for (int i = 0; i < current.columns.size(); ++i) {
        const ColumnLayout& column = current.columns.at(i);
        if (indexOfColumn(merged.columns, column.name) >= 0)
            continue;
        // Earlier columns are already in merged by now, either stored or just inserted, so the
        // nearest one is found at once and only the grid's first column goes to place 0.
        // Neighbouring new columns therefore keep their order.
        int at = 0;
        for (int j = i - 1; j >= 0; --j) {
            const int prev = indexOfColumn(merged.columns, current.columns.at(j).name);
            if (prev >= 0) {
                at = prev + 1;
                break;
            }
        }
        merged.columns.insert(at, column);
    }
    return merged;
}
