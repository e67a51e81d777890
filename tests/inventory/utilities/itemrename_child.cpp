// A process that renames an item and reports its progress on standard output, for the test that kills
// it in the middle: "bar <detail> <percent>" after every chunk, "done" once committed.
//
// Usage: itemrename_child sqlite <data folder> <old> <new>
//        itemrename_child pg <host> <port> <database> <old> <new>
#include "Database.h"
#include "Exceptions.h"
#include "ItemCodeRenamer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    try {
        ConnectionSpec spec;
        QString oldCode;
        QString newCode;
        if (a.size() == 5 && a[1] == QLatin1String("sqlite")) {
            spec = ConnectionSpec::embedded(a[2]);
            oldCode = a[3];
            newCode = a[4];
        } else if (a.size() == 7 && a[1] == QLatin1String("pg")) {
            spec = ConnectionSpec::server(a[2], quint16(a[3].toUInt()), a[4]);
            oldCode = a[5];
            newCode = a[6];
        } else {
            std::fprintf(stderr, "usage: itemrename_child sqlite DIR OLD NEW | pg HOST PORT DB OLD NEW\n");
            return 2;
        }
        Database db(spec);
        ItemCodeRenamer(db).rename(oldCode, newCode, 0, [](RenameDetail detail, int percent) {
            std::printf("bar %d %d\n", int(detail), percent);
            std::fflush(stdout);
            return true;
        });
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
