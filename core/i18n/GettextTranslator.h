// Run-time translation from GNU gettext catalogues (.mo files of the text domain "Kvel"). The English
// text is the key, whatever the context, so one catalogue serves every window and routine; a text with
// no translation stays English. Installing another translator switches the language at run time.
#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

class GettextTranslator : public QTranslator {
public:
    // Reads <folder>/<language>/LC_MESSAGES/<domain>.mo; false when there is none or it is damaged.
    bool loadCatalogue(const QString& folder, const QString& language, const QString& domain = QStringLiteral("Kvel"));
    // Reads one .mo file.
    bool loadFile(const QString& path);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString catalogueLanguage() const { return m_language; }

private:
    QHash<QByteArray, QString> m_texts;
    QString m_language;
};
