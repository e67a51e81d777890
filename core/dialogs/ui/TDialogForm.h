// The dialog window of ShowDialog, ShowInfo and InputDialog, built in code for each question: the text
// beside its icon, an input box for InputDialog, and a row of buttons at the right. exec() answers the
// number of the button pressed (1, 2, ... from the left); the close box and Escape answer 2.
#pragma once

#include "DialogLayout.h"
#include "DialogSeam.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

class TDialogForm : public QDialog {
    Q_OBJECT

public:
    explicit TDialogForm(const DialogRequest& request, QWidget* parent = nullptr);

    const DialogLayout& dialogLayout() const { return m_layout; }
    QLabel* textLabel() const { return m_label; }
    QLabel* iconImage() const { return m_icon; }
    QLineEdit* inputBox() const { return m_input; }
    const QList<QPushButton*>& buttons() const { return m_buttons; }
    // The input box's text (empty without one).
    QString value() const;

    // Centres the dialog over the main window, or over the screen while there is none.
    void centre();

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandleEnterKey();

    DialogLayout m_layout;
    QLabel* m_label = nullptr;
    QLabel* m_icon = nullptr;
    QLineEdit* m_input = nullptr;
    QList<QPushButton*> m_buttons;
};
