// The incremental search box (rules in the header).
#include "TdSearchEdit.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "IncrementalSearch.h"

#include <QKeyEvent>

// Turns edits in the box into delayed lookups on the table's index. An edit by the user sets
// m_modified; the timer's tick or the loss of focus clears it and runs Search, which the derived
// class supplies. The result comes back as the remembered match and, with ShowResults on, as
// completed text. The completion does not count as an edit, since setText does not emit
// textEdited.
TdBaseISE::TdBaseISE(QWidget* parent)
    : QLineEdit(parent)
{
    m_timer.setInterval(m_keyDelay);
    connect(&m_timer, &QTimer::timeout, this, &TdBaseISE::tick);
    connect(this, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    m_timer.start();
}

void TdBaseISE::setKeyDelay(int milliseconds)
{
    if (milliseconds < 0 || milliseconds == m_keyDelay)
        return;
    m_keyDelay = milliseconds;
    m_timer.start(m_keyDelay);
}

QString TdBaseISE::comparedText() const
{
    return m_caseSensitive ? text() : text().toUpper();
}

void TdBaseISE::searchShowingErrors()
{
    try {
        Search();
    } catch (const EAbort&) {
        // the window kept its record; it said why
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), QString());
    }
}

void TdBaseISE::tick()
{
    if (!m_modified)
        return;
    // Cleared before the search, so that an edit made while it runs is kept for the next tick.
    m_modified = false;
    searchShowingErrors();
    m_timer.start(m_keyDelay);
}

void TdBaseISE::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (m_autoSearch && comparedText() != m_lastMatch)
        m_timer.start(m_keyDelay);
}

void TdBaseISE::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_modified) {
        m_modified = false;
        searchShowingErrors();
    }
}

TdSearchEdit::TdSearchEdit(QWidget* parent)
    : TdBaseISE(parent)
{
}

void TdSearchEdit::setDataSource(CursorSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &CursorSource::stateChanged, this, &TdSearchEdit::sourceStateChanged);
    sourceStateChanged();
}

void TdSearchEdit::sourceStateChanged()
{
    setEnabled(!m_source || !m_source->isEditing());
}

void TdSearchEdit::Search()
{
    if (!m_source)
        return;
    const QString typed = text();
    const auto result = RunIncrementalSearch(*m_source, typed, KeyValue(), CaseSensitive());
    if (!result)
        return;
    // Taken before setText below, so the text typed is remembered and not the completion; a
    // partial match forgets the earlier one.
    m_lastMatch = result->wholeTextMatched ? comparedText() : QString();
    if (ShowResults()) {
        const QSignalBlocker quiet(this);
        setText(result->fieldText);
        // Selects the completed part, so that the next key replaces it: a field text of 5
        // characters with 2 in common selects 3 from position 2.
        setSelection(result->commonLength, int(result->fieldText.size()) - result->commonLength);
    }
}
