// A workstation of its own for the item file's process tests: it opens the database given and saves or
// deletes items through the item file's rules, telling what it did on its standard output.
//
//   itemfile_child sqlite <data folder> <work...>
//   itemfile_child pg <host> <port> <database> <work...>
// work:
//   loop <round>            new items, changed items and deleted items, one after the other, until killed
//   insert <prefix> <count> new items <prefix>0001 ...
//   change <code> <text>    Description1 of the item set to text and saved (confirmed)
#include "Dialogs.h"
#include "ItemFileLogic.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QTextStream out(stdout);

void tell(const QString& line)
{
    out << line << Qt::endl;
}

bool saveNew(ItemFileLogic& file, const QString& code, const QString& text)
{
    if (!file.insertItem())
        return false;
    file.setFieldValue(QStringLiteral("Code"), code);
    file.setFieldValue(QStringLiteral("Description1"), text);
    file.setFieldValue(QStringLiteral("Description2"), text);
    return file.save(SaveOrigin::PostButton) == MasterFile::SaveOutcome::Saved;
}

bool change(ItemFileLogic& file, const QString& code, const QString& text)
{
    if (!file.locateItem(code, 0))
        return false;
    file.setFieldValue(QStringLiteral("Description1"), text);
    file.setFieldValue(QStringLiteral("Description2"), text);
    return file.save(SaveOrigin::PostButton) == MasterFile::SaveOutcome::Saved;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    ConnectionSpec spec;
    if (args.first() == QLatin1String("sqlite")) {
        spec = ConnectionSpec::embedded(args.at(1));
        args = args.mid(2);
    } else {
        spec = ConnectionSpec::server(args.at(1), quint16(args.at(2).toUInt()), args.at(3));
        args = args.mid(4);
    }
    // Every question is answered with its first button; messages are acknowledged.
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    try {
        TData data;
        data.connect(spec);
        data.DefFile->open();
        data.UsrFile->open();
        ItemFileLogic file(data, { .variant = 4, .rights = ItemUserRights::all(), .userName = QStringLiteral("Child") });
        file.open();
        const QString work = args.value(0);
        if (work == QLatin1String("loop")) {
            const QString round = args.value(1);
            tell(QStringLiteral("ready"));
            for (int i = 1;; ++i) {
                const QString code = QStringLiteral("K%1-%2").arg(round).arg(i, 4, 10, QLatin1Char('0'));
                if (!saveNew(file, code, QStringLiteral("new %1").arg(i)))
                    return 3;
                tell(QStringLiteral("saved ") + code);
                const QString changed = QStringLiteral("A%1").arg(i % 10 + 1, 4, 10, QLatin1Char('0'));
                if (!change(file, changed, QStringLiteral("round %1 pass %2").arg(round).arg(i)))
                    return 4;
                tell(QStringLiteral("changed ") + changed);
                // The next item with transactions that is still there goes.
                Table& items = file.itmFile();
                items.findNearest({ QStringLiteral("D") });
                if (!items.eof() && items.value(QStringLiteral("Code")).toString().startsWith(u'D')) {
                    const QString gone = items.value(QStringLiteral("Code")).toString();
                    if (!file.deleteItem())
                        return 5;
                    tell(QStringLiteral("deleted ") + gone);
                }
            }
        }
        if (work == QLatin1String("insert")) {
            const QString prefix = args.value(1);
            const int count = args.value(2).toInt();
            for (int i = 1; i <= count; ++i)
                if (!saveNew(file, prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("x")))
                    return 3;
            tell(QStringLiteral("done"));
            return 0;
        }
        if (work == QLatin1String("change")) {
            if (!change(file, args.value(1), args.value(2)))
                return 4;
            tell(QStringLiteral("done"));
            return 0;
        }
    } catch (const Exception& e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 2;
}
