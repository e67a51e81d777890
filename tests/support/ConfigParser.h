// A settings file as python's configparser reads it, an independent reader of the files the program
// writes ("Kvel.ini" and the like).
#pragma once

#include <QJsonObject>
#include <QString>

// {section: {key: value}}, names as written (no case folding), duplicate sections or keys refused.
// Empty, and the running test failed with python's complaint, when python cannot read the file.
QJsonObject configParserRead(const QString& path);
