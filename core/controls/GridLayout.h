// Column layouts of the grids, kept in "KvelGrid.ini" between runs: each column's place, width and
// visibility by the column's name, and the grid's lock.
//
// Layout rules:
//  (1) one section per grid, named by the window ("ItemForm.Grid"), holds "LockGrid" and the column
//      names in their order ("Columns", separated by ';'); one section per column, the grid's name,
//      '/' and the column's name, holds "Width" and "Visible";
//  (2) a stored layout is matched to the grid's columns by name: a stored column the grid no longer has
//      is passed over, and a column the stored layout does not know keeps its own width and takes its
//      place after the column it follows in the grid's own order; so a program that adds or drops
//      columns keeps the user's layout of the others;
//  (3) a width below 1 read from the file is passed over (the column keeps its width).
#pragma once

#include <QList>
#include <QString>
#include <optional>

class IniFile;

struct ColumnLayout {
    QString name = {};
    int width = 0;
    bool visible = true;

    bool operator==(const ColumnLayout&) const = default;
};

struct GridLayout {
    QList<ColumnLayout> columns = {}; // in the order shown
    bool locked = false;

    bool operator==(const GridLayout&) const = default;
};

void SaveGridLayout(IniFile& ini, const QString& gridName, const GridLayout& layout);
// Nothing when the file holds no layout of that grid.
std::optional<GridLayout> LoadGridLayout(const IniFile& ini, const QString& gridName);
// The stored layout applied to the grid's current columns (rule 2).
GridLayout MergeGridLayout(const GridLayout& stored, const GridLayout& current);
