// The program's application object: the last guard of the message loop. An error that no window caught
// is shown to the user and the program goes on, instead of ending in the middle of the user's work.
#pragma once

#include <QApplication>

class ProgramApplication : public QApplication {
    Q_OBJECT
public:
    ProgramApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& message);

    bool m_reporting = false;
};
