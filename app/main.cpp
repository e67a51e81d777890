// KvelLbl: program entry.
#include "GettextTranslator.h"
#include "dUtils06.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KvelLbl"));

    // Number and date conversions follow the program's own format settings from the start.
    FormatSettings() = TFormatSettings();

    GettextTranslator translator;
    if (translator.loadCatalogue(QCoreApplication::applicationDirPath() + QStringLiteral("/locale"),
                                 QStringLiteral("en")))
        QCoreApplication::installTranslator(&translator);

    QMainWindow window;
    window.setWindowTitle(QCoreApplication::translate("Kvel", "KVEL Labeling Version 4"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
