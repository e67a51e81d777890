// The find dialog's scan: record after record from the current one, up or down, for a text that occurs
// anywhere in any field, ignoring case.
//
// Scan rules:
//  (1) a table past its end starts again at its first record, forgetting the last match;
//  (2) after a match the next scan starts one record further, so a second Find continues;
//  (3) records are read a page at a time; between pages keepGoing() runs (the dialog lets window
//      messages run there), and a false answer stops the scan where it is;
//  (4) picture fields are not searched.
#pragma once

#include "CursorSource.h"

#include <functional>

enum class FindOutcome { Found, ReachedEnd, ReachedStart, Stopped };

class RecordFinder {
public:
    static constexpr int PageRows = 256;

    explicit RecordFinder(CursorSource& source)
        : m_source(source)
    {
    }

    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool lastMatched() const { return m_lastMatched; }
    void forgetMatch() { m_lastMatched = false; }

    FindOutcome find(const QString& text, bool down, const std::function<bool()>& keepGoing = {});

private:
    CursorSource& m_source;
    bool m_autoEdit = false;
    bool m_lastMatched = false;
};
