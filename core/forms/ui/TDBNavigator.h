// The record navigator of the master-file windows' tool bars: first, prior, next, last, insert, delete,
// post and cancel, over a NavigatorTarget.
//
// Navigator rules:
//  (1) every button first moves the focus away from the focused editor and back (BounceFocus), so
//      that what was typed there reaches the record before the button acts;
//  (2) a button stopped by the user's answer or by a rule ends quietly (the target said why); any
//      other failure is shown as "Error";
//  (3) post and cancel are enabled only while a record is edited; post while nothing is edited does
//      nothing;
//  (4) delete asks first, before the target's own rights and questions: "Delete record?" unless the
//      window set its own question (caption "Confirmation", "&Yes &No"; No stops).
#pragma once

#include <QWidget>
#include <array>

class NavigatorTarget;
class QToolButton;

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Post, Cancel };
    static constexpr int ButtonCount = 8;

    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    void setTarget(NavigatorTarget* target);
    NavigatorTarget* target() const { return m_target; }

    void setButtonVisible(Button button, bool visible);
    QToolButton* button(Button button) const;
    // The question asked before a delete (caption "Confirmation"); empty: "Delete record?".
    void setDeleteQuestion(const QString& text) { m_deleteQuestion = text; }
    QString deleteQuestion() const;

    // What a click on the button does; false when it was stopped or failed.
    bool click(Button button);
    // Captions and hints again in the language in force.
    void retranslate();

public Q_SLOTS:
    // Enables the buttons by the target's state.
    void updateButtons();

Q_SIGNALS:
    // The button acted (and was not stopped).
    void clicked(TDBNavigator::Button button);

private:
    NavigatorTarget* m_target = nullptr;
    QMetaObject::Connection m_stateConnection;
    std::array<QToolButton*, ButtonCount> m_buttons {};
    QString m_deleteQuestion;
};
