// A settings file as python's configparser reads it, an independent reader of the files the program
// writes ("Kvel.ini" and the like).
#pragma once

#include <QJsonObject>
#include <QString>

// {section: {key: value}}, names as written (no case folding), duplicate sections or keys refused.
// Empty, with python's complaint as a warning, when python cannot read the file.
QJsonObject configParserRead(const QString& path);
