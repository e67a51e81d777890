// The about box "About KVEL": to whom the product is registered (the company name), the version and the
// program's edition. A modal dialog, created and freed by the main window.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner = nullptr);

    // What the box shows each time it is activated.
    void FormActivate();

    QLabel* CompLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* lbBuild = nullptr;
    QLabel* ProgramType = nullptr;
    QPushButton* BtnOk = nullptr;

protected:
    bool event(QEvent* event) override;
};

// Puts the about box behind the Help menu.
void RegisterAboutForm();
