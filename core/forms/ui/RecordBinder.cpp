// Editors bound to the fields of an edited record.
#include "RecordBinder.h"

#include "Dialogs.h"
#include "TMaskEdit.h"
#include "dUtils06.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

// Keeps a list of bindings between widgets and record fields and moves values both ways. A record
// signal leads to loadOne, which fills the widget with m_loading set so that the widget's own
// signals are not taken for typing. A user's change goes through userChange, which marks that
// binding in m_typing so a full reload passes it by, and then to the record editor. Line edits on
// some field types only mark their text as pending; it is read when the box is left or by
// commitPending.
RecordBinder::RecordBinder(RecordEditor& editor, QObject* parent)
    : QObject(parent)
    , m_editor(editor)
{
    connect(&m_editor, &RecordEditor::valuesChanged, this, &RecordBinder::load);
    // A change of one field leaves alone an editor that has the focus or holds unread text, so
    // typing is not overwritten.
    connect(&m_editor, &RecordEditor::valueChanged, this, [this](const QString& field) {
        for (Binding& b : m_bindings)
            if (b.field.compare(field, Qt::CaseInsensitive) == 0 && !b.pending && !(b.widget && b.widget->hasFocus()))
                loadOne(b);
    });
}

RecordBinder::~RecordBinder() = default;

bool RecordBinder::readsOnLeave(const QString& field) const
{
    const FieldDef* def = m_editor.table().dictionary().field(field);
    if (!def)
        return false;
    // Short strings and memos are read at each change. Other types wait until the box is left, so
    // that a half-typed value is not offered to the record. A field missing from the dictionary is
    // read at each change too.
    switch (def->type) {
    case FieldType::ShortString:
    case FieldType::BlobMemo:
        return false;
    default:
        return true;
    }
}

void RecordBinder::limitLength(QLineEdit* edit, const QString& field) const
{
    const FieldDef* def = m_editor.table().dictionary().field(field);
    if (!edit || !def || def->type != FieldType::ShortString || def->size <= 0)
        return;
    if (auto* masked = qobject_cast<TMaskEdit*>(edit)) {
        // A masked box takes what its places hold; a plain one the field's size.
        if (masked->editMask().isEmpty() && masked->maxLength() > def->size)
            masked->setMaxValueLength(def->size);
        return;
    }
    if (edit->maxLength() > def->size)
        edit->setMaxLength(def->size);
}

void RecordBinder::bind(QLineEdit* edit, const QString& field, DisplayFormat display)
{
    limitLength(edit, field);
    m_bindings.append({.widget = edit, .field = field, .display = std::move(display)});
    // The handlers hold the position in the list, not a reference, since later bindings can move
    // the list's elements in memory. Positions stay right as long as bindings are only added.
    const int index = int(m_bindings.size()) - 1;
    auto typed = [this, index] {
        if (m_loading)
            return;
        userChange(index, [this, index] {
            Binding& b = m_bindings[index];
            if (readsOnLeave(b.field)) {
                // Marked before edit() is called, because beginning the edit can send
                // valueChanged, whose handler passes over pending bindings.
                b.pending = true;
                m_editor.edit();
                return;
            }
            readLine(b, false);
        });
    };
    if (auto* masked = qobject_cast<TMaskEdit*>(edit)) {
        connect(masked, &TMaskEdit::valueChanged, this, typed);
    } else {
        // Every change of the text but our own loading: what is typed, a suggestion of the box's
        // completer chosen, or a text the window puts in (a name capitalised).
        connect(edit, &QLineEdit::textChanged, this, [this, index, typed](const QString& text) {
            // Text equal to the record's is no change, unless something is pending: typing back to
            // the old text must still be handled.
            const Binding& b = m_bindings[index];
            if (!m_loading && (b.pending || text != m_editor.text(b.field)))
                typed();
        });
    }
    // Sent when the box is left or Enter is pressed in it. Text that was read while typing is not
    // pending and needs nothing more.
    connect(edit, &QLineEdit::editingFinished, this, [this, index] {
        Binding& b = m_bindings[index];
        if (b.pending)
            readLine(b, true);
    });
    loadOne(m_bindings.last());
}

bool RecordBinder::readLine(Binding& b, bool showError)
{
    auto* edit = qobject_cast<QLineEdit*>(b.widget.data());
    // A deleted or unsuitable widget has nothing to read and counts as done, so it does not hold
    // up commitPending.
    if (!edit)
        return true;
    const auto* masked = qobject_cast<TMaskEdit*>(edit);
    const QString text = masked ? masked->value() : edit->text();
    try {
        m_editor.setValue(b.field, text);
        b.pending = false;
        b.refused.clear();
        return true;
    } catch (const EAbort&) {
        loadOne(b); // the edit was not allowed to begin; the rules said why
        return false;
    } catch (const Exception& e) {
        // Also set for fields read at each change: a refusal while typing stays quiet, and the
        // text is tried again, this time with the message, when the box is left.
        b.pending = true;
        if (showError) {
            // The refused text is noted before the dialog opens. Should the same text be tried
            // again, the focus returns to the box without a second message; a different text is
            // reported afresh.
            const bool shown = b.refused == text;
            b.refused = text;
            edit->setFocus();
            if (shown)
                return false;
            ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), e.message(),
                QCoreApplication::translate("Kvel", "&Ok"));
        }
        return false;
    }
}

void RecordBinder::bind(QCheckBox* box, const QString& field)
{
    m_bindings.append({.widget = box, .field = field});
    const int index = int(m_bindings.size()) - 1;
    // clicked comes from the user only; setChecked during loading does not send it.
    connect(box, &QCheckBox::clicked, this, [this, index, field](bool on) {
        if (!m_loading)
            userChange(index, [&] { write(field, on); });
    });
    loadOne(m_bindings.last());
}

void RecordBinder::bind(QComboBox* box, const QString& field, bool byText)
{
    m_bindings.append({.widget = box, .field = field, .byText = byText});
    const int binding = int(m_bindings.size()) - 1;
    if (byText && box->isEditable())
        limitLength(box->lineEdit(), field);
    // activated is sent for the user's choice from the list, not when loading sets the index.
    connect(box, &QComboBox::activated, this, [this, binding, box, field, byText](int index) {
        if (!m_loading)
            userChange(binding, [&] { write(field, byText ? QVariant(box->itemText(index)) : QVariant(index)); });
    });
    if (box->isEditable())
        connect(box, &QComboBox::editTextChanged, this, [this, binding, box, field, byText](const QString& text) {
            // Text that changes while the box is without the focus is not taken as typed.
            if (!m_loading && byText && box->hasFocus())
                userChange(binding, [&] { write(field, text); });
        });
    loadOne(m_bindings.last());
}

void RecordBinder::bind(QPlainTextEdit* memo, const QString& field)
{
    m_bindings.append({.widget = memo, .field = field});
    const int index = int(m_bindings.size()) - 1;
    // textChanged is also sent by setPlainText, so without the m_loading test loading a record
    // would write it back.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, index, memo, field] {
        if (!m_loading)
            userChange(index, [&] { write(field, memo->toPlainText()); });
    });
    loadOne(m_bindings.last());
}

void RecordBinder::bind(QDoubleSpinBox* box, const QString& field)
{
    m_bindings.append({.widget = box, .field = field});
    const int index = int(m_bindings.size()) - 1;
    // valueChanged also follows setValue, hence the same test.
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, index, field](double value) {
        if (!m_loading)
            userChange(index, [&] { write(field, value); });
    });
    loadOne(m_bindings.last());
}

void RecordBinder::bind(QSpinBox* box, const QString& field)
{
    m_bindings.append({.widget = box, .field = field});
    const int index = int(m_bindings.size()) - 1;
    connect(box, &QSpinBox::valueChanged, this, [this, index, field](int value) {
        if (!m_loading)
            userChange(index, [&] { write(field, value); });
    });
    loadOne(m_bindings.last());
}

void RecordBinder::bindChoice(QComboBox* box, const QString& field, Choice choice)
{
    m_bindings.append({.widget = box, .field = field, .choice = choice});
    const int binding = int(m_bindings.size()) - 1;
    if (choice == Choice::ByData && box->isEditable())
        limitLength(box->lineEdit(), field);
    // Unlike activated, these two signals also come when the program changes the box, so a choice
    // set by the window's code is written as well. An index of -1, nothing selected, is not
    // written.
    if (choice == Choice::ByIndex) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, binding, field](int index) {
            if (!m_loading && index >= 0)
                userChange(binding, [&] { write(field, index); });
        });
    } else {
        connect(box, &QComboBox::currentTextChanged, this, [this, binding, box, field](const QString& text) {
            if (m_loading)
                return;
            // The caption of a listed field stands for its name; any other text is kept as typed.
            const int listed = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            const QVariant data = listed >= 0 ? box->itemData(listed) : QVariant();
            userChange(binding, [&] { write(field, data.isValid() ? data.toString() : text); });
        });
    }
    loadOne(m_bindings.last());
}

void RecordBinder::write(const QString& field, const QVariant& value)
{
    // Failures end here instead of travelling on through the widget's signal. The load afterwards
    // shows the record's values again in the editors other than the one being changed.
    try {
        m_editor.setValue(field, value);
    } catch (const EAbort&) {
        load();
    } catch (const Exception& e) {
        ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), e.message(),
            QCoreApplication::translate("Kvel", "&Ok"));
        load();
    }
}

void RecordBinder::bindDisplay(QLabel* label, const QString& field, DisplayFormat display)
{
    // Nothing is connected, so a label is filled from the record and never writes to it.
    m_bindings.append({.widget = label, .field = field, .display = std::move(display)});
    loadOne(m_bindings.last());
}

void RecordBinder::loadOne(Binding& b)
{
    if (!b.widget)
        return;
    // The earlier value is put back at the end instead of false, so a load started inside another
    // one does not end the outer one's protection.
    const bool wasLoading = std::exchange(m_loading, true);
    const QVariant v = m_editor.value(b.field);
    const QString text = b.display ? b.display(v) : (v.isValid() ? v.toString() : QString());
    // The order of these tests matters: a masked box is a line edit as well and must be caught
    // first, and a combo box with a choice must be caught before the plain combo box case further
    // down.
    if (auto* masked = qobject_cast<TMaskEdit*>(b.widget.data())) {
        masked->setValue(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(b.widget.data())) {
        // Setting equal text again would move the cursor and clear the undo history.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* box = qobject_cast<QCheckBox*>(b.widget.data())) {
        box->setChecked(v.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(b.widget.data()); combo && b.choice) {
        if (*b.choice == Choice::ByIndex) {
            // A null value selects nothing; toInt alone would give 0 and so show the first entry.
            combo->setCurrentIndex(v.isNull() || !v.isValid() ? -1 : v.toInt());
        } else {
            // Looks for the item whose data is the stored name. Empty text is not looked up, and a
            // text without an item is shown as it is where the box can be edited.
            const int listed = text.isEmpty() ? -1 : combo->findData(text);
            if (listed >= 0)
                combo->setCurrentIndex(listed);
            else
                combo->setCurrentText(text);
        }
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(b.widget.data())) {
        spin->setValue(v.toDouble());
    } else if (auto* count = qobject_cast<QSpinBox*>(b.widget.data())) {
        count->setValue(v.toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(b.widget.data())) {
        if (b.byText) {
            // This match ignores case, so a stored "abc" selects an item "ABC". Without a match an
            // editable box shows the text and a fixed list shows no selection.
            const int i = combo->findText(text, Qt::MatchFixedString);
            if (i >= 0)
                combo->setCurrentIndex(i);
            else if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(-1);
        } else {
            combo->setCurrentIndex(v.isValid() ? v.toInt() : -1);
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(b.widget.data())) {
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    } else if (auto* label = qobject_cast<QLabel*>(b.widget.data())) {
        label->setText(text);
    }
    // What the widget shows now comes from the record, so unread text and the memory of a refusal
    // are dropped.
    b.pending = false;
    b.refused.clear();
    m_loading = wasLoading;
}

void RecordBinder::load()
{
    for (int i = 0; i < m_bindings.size(); ++i)
        if (i != m_typing)
            loadOne(m_bindings[i]);
}

// The user's change may begin the edit, which shows the whole record again (a first store typed into
// an empty list begins a new record with its defaults); the editor being typed in keeps its text.
void RecordBinder::userChange(int index, const std::function<void()>& change)
{
    // The earlier index is kept and put back, also when the change throws. If a change in editor 2
    // sets off one in editor 5, m_typing goes from 2 to 5 and back to 2.
    const int was = std::exchange(m_typing, index);
    try {
        change();
    } catch (...) {
        m_typing = was;
        throw;
    }
    m_typing = was;
}

bool RecordBinder::commitPending()
{
    // Goes through the bindings in the order they were made and stops at the first refusal.
    // readLine has then put the focus on that editor, and later ones stay pending.
    for (Binding& b : m_bindings)
        if (b.pending && !readLine(b, true))
            return false;
    return true;
}

QWidget* RecordBinder::editorFor(const QString& field) const
{
    // Labels are passed over, since the caller wants a widget to put the focus in. Of several
    // editors on one field the first bound is returned.
    for (const Binding& b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0 && !qobject_cast<QLabel*>(b.widget.data()))
            return b.widget;
    return nullptr;
}
