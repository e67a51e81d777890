// A workstation of its own for the quick entry's process test: it opens the SQLite data folder given
// and saves new items through the quick entry, one after the other, telling each on its standard output.
//
//   quickentry_child sqlite <data folder> <round>
//   quickentry_child pg <host> <port> <database> <round>
#include "ProgramSettings.h"
#include "QuickItemEntry.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    ConnectionSpec spec;
    if (args.size() == 3 && args.first() == QLatin1String("sqlite")) {
        spec = ConnectionSpec::embedded(args.at(1));
        args = args.mid(2);
    } else if (args.size() == 5 && args.first() == QLatin1String("pg")) {
        spec = ConnectionSpec::server(args.at(1), quint16(args.at(2).toUInt()), args.at(3));
        args = args.mid(4);
    } else {
        return 2;
    }
    QTextStream out(stdout);
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    try {
        TData data;
        data.connect(spec);
        data.DefFile->open();
        data.DefFile->first();
        data.UsrFile->open();
        data.UsrFile->first();
        out << "ready" << Qt::endl;
        for (int i = 1;; ++i) {
            QuickItemEntry entry(data, {.userName = QStringLiteral("Child"), .itmAdd = true});
            entry.FormCreate();
            const QString code = QStringLiteral("Q%1-%2").arg(args.at(0)).arg(i, 4, 10, QLatin1Char('0'));
            entry.values.code = code;
            entry.values.description1 = code;
            entry.values.description2 = code;
            entry.values.regPrice = Currency::fromCents(100 + i);
            if (!entry.BtnOkClick())
                return 3;
            out << "saved " << code << Qt::endl;
        }
    } catch (const Exception& e) {
        out << "failed " << e.message() << Qt::endl;
        return 1;
    }
}
