// Runs python3's configparser on a settings file and reads its answer back as JSON.
#include "ConfigParser.h"

#include "TestTools.h"

#include <QJsonDocument>

// Hands the file to a short Python script and turns the JSON it prints into a Qt object, one
// nested object per section.
QJsonObject configParserRead(const QString& path)
{
    const char* script = "import configparser, json, sys\n"
                         "p = configparser.RawConfigParser(strict=True)\n"
                         "p.optionxform = str\n"
                         "p.read(sys.argv[1], encoding='utf-8')\n"
                         "print(json.dumps({s: dict(p.items(s)) for s in p.sections()}))\n";
    const TestTools::ToolRun python = TestTools::python(QString::fromLatin1(script), {path});
    if (!python.ok) {
        // Calling qFail directly records the failure while still allowing a value to be returned,
        // which QFAIL would not.
        QTest::qFail(qPrintable(python.failure), __FILE__, __LINE__);
        return {};
    }
    return QJsonDocument::fromJson(python.out).object();
}
