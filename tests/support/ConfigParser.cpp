// Runs python3's configparser on a settings file and reads its answer back as JSON.
#include "ConfigParser.h"

#include <QDebug>
#include <QJsonDocument>
#include <QProcess>

QJsonObject configParserRead(const QString& path)
{
    const char* script = "import configparser, json, sys\n"
                         "p = configparser.RawConfigParser(strict=True)\n"
                         "p.optionxform = str\n"
                         "p.read(sys.argv[1], encoding='utf-8')\n"
                         "print(json.dumps({s: dict(p.items(s)) for s in p.sections()}))\n";
    QProcess py;
    py.start(QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromLatin1(script), path });
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}
