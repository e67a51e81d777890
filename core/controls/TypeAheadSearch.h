// The grid's type-ahead search: the characters typed over the grid look up the key of its first column,
// so that typing "SH" moves to the first item code beginning with "SH".
//
// Search rules:
//  (1) the search works only when the source's current index is not "Sequential Access Index";
//  (2) the search text is upper-case; a numeric key column takes digits only;
//  (3) a character after which no key matches is not kept: the search text and the current record stay
//      as they were before it;
//  (4) a text key is looked up by the index's nearest-key search, or, with every record loaded, as the
//      first record from the top whose key text begins with the search text; a date key only when the
//      search text reads as a date in the short date format;
//  (5) a numeric key lands on the smallest key whose digits begin with the search text: the keys
//      beginning with digits d of length L lie in [d x 10^k, (d+1) x 10^k) for k = 0, 1, ..., tried in
//      that order up to the highest key, so the look-up ends after at most 19 searches.
#pragma once

#include "CursorSource.h"

#include <QPointer>
#include <QString>

class TypeAheadSearch {
public:
    explicit TypeAheadSearch(CursorSource* source = nullptr)
        : m_source(source)
    {
    }

    void setSource(CursorSource* source);
    // The field of the grid's first column, whose key is searched.
    void setKeyField(const QString& field) { m_keyField = field; }
    const QString& keyField() const { return m_keyField; }
    // With every record loaded the text search runs over the grid's order instead of the index.
    void setAllLoaded(bool on) { m_allLoaded = on; }

    bool canSearch() const;
    const QString& searchText() const { return m_text; }
    // "Search by: " and the search text, or empty.
    QString statusText() const;

    // A typed character: true when the search took it (it changed the search text).
    bool typeChar(QChar ch);
    // Backspace: true when the search took it.
    bool backspace();
    // Navigation ended the search.
    void clear() { m_text.clear(); }

private:
    void search();
    bool searchText(const QString& text);
    bool searchDate(const QString& text);
    bool searchNumber(const QString& text);

    QPointer<CursorSource> m_source;
    QString m_keyField;
    QString m_text;
    bool m_allLoaded = false;
};
