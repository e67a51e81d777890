// Where a report's detail band gets its records: a table cursor within its range and filter, or a
// plain count of rows for a report that walks a list of its own.
#pragma once

#include <QtGlobal>

#include <optional>

class Table;

class ReportDataSource {
public:
    virtual ~ReportDataSource();
    // Moves to the first record; false when there is none.
    virtual bool first() = 0;
    // Moves to the next record; false after the last.
    virtual bool next() = 0;
    // How many records there are, for the percentage done.
    virtual qint64 count() = 0;
    // The percentage done, for a source that knows it better than records read against count()
    // (a source walking the lines of several masters); nothing by default.
    virtual std::optional<int> percentDone() const { return std::nullopt; }
};

// The records a table cursor sees, in the order of its index. The table stays the caller's.
class TableDataSource : public ReportDataSource {
public:
    explicit TableDataSource(Table& table) : m_table(table) {}
    bool first() override;
    bool next() override;
    qint64 count() override;

private:
    Table& m_table;
};

// Rows 0 to count - 1; row() is the current one.
class ListDataSource : public ReportDataSource {
public:
    explicit ListDataSource(qint64 count) : m_count(count) {}
    bool first() override;
    bool next() override;
    qint64 count() override { return m_count; }
    qint64 row() const { return m_row; }

private:
    qint64 m_count;
    qint64 m_row = 0;
};
