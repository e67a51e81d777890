// A program for the single-instance test: "first" keeps running with a hidden window captioned with the
// title and reports when it is brought forward; "check" asks once and ends. Each prints its answer.
#include "dUtils06.h"

#include <QApplication>
#include <QEvent>
#include <QTextStream>
#include <QWidget>
#include <cstdio>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class ShowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            say("brought forward");
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    const QString& mode = args[1];
    const QString& name = args[2];
    const QString& title = args[3];

    QWidget window;
    window.setWindowTitle(title.toUpper() + QStringLiteral(" - Store 1"));
    ShowWatcher watcher;
    window.installEventFilter(&watcher);

    const bool running = ApplicationIsRunning(name, title);
    say(running ? "answer true" : "answer false");
    if (mode == QLatin1String("check") || running)
        return 0;
    return app.exec();
}
