// A workstation of its own for the repairs' process test: it opens the SQLite data folder given and
// saves new repairs, each with a new client's telephone, one after the other, telling each on its
// standard output.
//
//   repair_child <data folder> <round>
#include "ProgramSettings.h"
#include "RepairFile.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    QTextStream out(stdout);
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    try {
        TData data;
        data.connect(ConnectionSpec::embedded(args.at(0)));
        for (Table* t : {data.DefFile, data.UsrFile, data.CmpFile})
            if (!t->active())
                t->open();
        data.DefFile->first();
        data.UsrFile->first();
        data.CmpFile->first();
        out << "ready" << Qt::endl;
        const int round = args.at(1).toInt();
        for (int i = 1;; ++i) {
            RepairFile repair(data, {});
            repair.NewRepair(0);
            repair.quietSave = true;
            repair.values.telephone = QStringLiteral("5%1%2").arg(round, 2, 10, QLatin1Char('0')).arg(i, 7, 10, QLatin1Char('0'));
            repair.values.description = repair.values.telephone;
            repair.client.name = repair.values.telephone;
            if (!repair.Save())
                return 3;
            out << "saved " << repair.values.repairNo << Qt::endl;
        }
    } catch (const Exception& e) {
        out << "failed " << e.message() << Qt::endl;
        return 1;
    }
}
