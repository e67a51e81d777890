// "Select Report output": a title and the choice to view or print a report.
#pragma once

#include "ReportLimits.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TPrintDialog00 : public QDialog {
    Q_OBJECT
public:
    explicit TPrintDialog00(QWidget* owner = nullptr);
    ~TPrintDialog00() override;

    // Shows the title (bold, centred) and answers 'b' for "&View", 'c' for "&Print", a null character
    // for Cancel.
    QChar Execute(const QString& Title);

    void setUp(const QString& title);

    QLabel* titleLabel() const { return m_title; }
    QPushButton* viewButton() const { return m_view; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_title = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
};
