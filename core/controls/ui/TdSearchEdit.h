// The incremental search box of the list windows: the text typed is looked up on the table's current
// index a moment after the last keystroke (KeyDelay), and the box completes it with the key found.
//
// Box rules:
//  (1) a timer of KeyDelay milliseconds runs the search when the text was changed since the last one;
//  (2) each key released restarts the timer while AutoSearch is on and the text differs from the last
//      text that matched, so the search runs KeyDelay after the last keystroke;
//  (3) leaving the box searches at once when the text was changed;
//  (4) the box is disabled while the table is being edited.
#pragma once

#include "CursorSource.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class TdBaseISE : public QLineEdit {
    Q_OBJECT
public:
    explicit TdBaseISE(QWidget* parent = nullptr);

    bool AutoSearch() const { return m_autoSearch; }
    void setAutoSearch(bool on) { m_autoSearch = on; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool on) { m_caseSensitive = on; }
    int KeyDelay() const { return m_keyDelay; }
    // A negative delay, or the delay in force, changes nothing.
    void setKeyDelay(int milliseconds);
    const QString& KeyValue() const { return m_keyValue; }
    void setKeyValue(const QString& value) { m_keyValue = value; }
    bool ShowResults() const { return m_showResults; }
    void setShowResults(bool on) { m_showResults = on; }

    virtual void Search() = 0;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The text as compared with the last match: upper-cased unless case-sensitive.
    QString comparedText() const;

    QTimer m_timer;
    bool m_modified = false;
    QString m_lastMatch;

private:
    void tick();
    // The timer's and the exit's search: a failure is shown to the user there.
    void searchShowingErrors();

    bool m_autoSearch = true;
    bool m_caseSensitive = false;
    int m_keyDelay = 1000;
    QString m_keyValue;
    bool m_showResults = true;
};

class TdSearchEdit : public TdBaseISE {
    Q_OBJECT
public:
    explicit TdSearchEdit(QWidget* parent = nullptr);

    CursorSource* DataSource() const { return m_source; }
    void setDataSource(CursorSource* source);

    void Search() override;

private:
    void sourceStateChanged();

    QPointer<CursorSource> m_source;
};
