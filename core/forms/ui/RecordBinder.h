// Binds a window's editors to the fields of the record it edits (a RecordEditor): each editor shows its
// field of the record shown, and what the user types goes into the record at once, so that the first
// keystroke begins the edit. Texts typed for numbers and dates are read when the editor is left;
// one that is no value of its field is refused with the conversion's message and stays in its box. A
// line editor (or an editable list) bound to a text field takes at most the field's size in characters,
// so that nothing typed is cut off silently when it is saved.
#pragma once

#include "RecordEditor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

class RecordBinder : public QObject {
    Q_OBJECT
public:
    using DisplayFormat = std::function<QString(const QVariant& value)>;

    explicit RecordBinder(RecordEditor& editor, QObject* parent = nullptr);
    ~RecordBinder() override;

    // A line editor (a TMaskEdit by its value). display turns a stored value into the text shown.
    void bind(QLineEdit* edit, const QString& field, DisplayFormat display = {});
    void bind(QCheckBox* box, const QString& field);
    // A list whose item numbers are the field's values (0 "None", 1 "English", ...); with byText, the
    // item's text is the value (a list of codes).
    void bind(QComboBox* box, const QString& field, bool byText = false);
    void bind(QPlainTextEdit* memo, const QString& field);
    // A number box: every change of its value goes into the record.
    void bind(QDoubleSpinBox* box, const QString& field);
    void bind(QSpinBox* box, const QString& field);
    // A list of choices whose every change of choice goes into the record, made by the user or by the
    // window (never by the binder's own loading). ByIndex stores the item number; ByData the item's data
    // (a field name behind its caption), or the text itself when no item shows it (typed in an editable
    // list). A list being filled again is held with a QSignalBlocker and loaded afterwards.
    enum class Choice { ByIndex, ByData };
    void bindChoice(QComboBox* box, const QString& field, Choice choice);
    // A read-only caption of the field.
    void bindDisplay(QLabel* label, const QString& field, DisplayFormat display = {});

    // Shows the record's values in every editor.
    void load();
    // Reads every box whose text is still waiting (a number being typed); false, after showing the
    // message and focusing the box, when one holds no value of its field.
    bool commitPending();

    // True while a change the user made in a bound editor is being written (an edit it begins may
    // announce a new record meanwhile).
    bool takingUserChange() const { return m_typing >= 0; }

    // The editor bound to a field (the first one), or nullptr.
    QWidget* editorFor(const QString& field) const;

private:
    struct Binding {
        QPointer<QWidget> widget = {};
        QString field = {};
        DisplayFormat display = {};
        bool byText = false;
        std::optional<Choice> choice = {};
        bool pending = false; // a line editor's text not yet read into the record
        QString refused = {}; // the text whose refusal was shown last (shown once)
    };
    void loadOne(Binding& b);
    bool readLine(Binding& b, bool showError);
    bool readsOnLeave(const QString& field) const;
    // Keeps edit to the size of a text field (a tighter limit the window set stays).
    void limitLength(QLineEdit* edit, const QString& field) const;
    // Sets a value the user chose; a refused edit puts the record's values back.
    void write(const QString& field, const QVariant& value);
    void userChange(int index, const std::function<void()>& change);

    RecordEditor& m_editor;
    QList<Binding> m_bindings;
    bool m_loading = false;
    int m_typing = -1; // the binding whose user change is being taken
};
