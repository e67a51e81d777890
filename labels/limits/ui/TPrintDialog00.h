// "Select Report output": a title and the choice to view or print a report.
#pragma once

#include "TLimitsDialog.h"

class QLabel;

class TPrintDialog00 : public TLimitsDialog {
    Q_OBJECT
public:
    explicit TPrintDialog00(QWidget* owner = nullptr);
    ~TPrintDialog00() override;

    // Shows the title (bold, centred) and answers 'b' for "&View", 'c' for "&Print", a null character
    // for Cancel.
    QChar Execute(const QString& Title);

    void setUp(const QString& title);

    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title = nullptr;
};
