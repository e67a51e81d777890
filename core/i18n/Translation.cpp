// Installing and swapping the catalogue translator.
#include "Translation.h"

#include "GettextTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcTranslation, "kvel.i18n")

std::unique_ptr<GettextTranslator>& installed()
{
    static std::unique_ptr<GettextTranslator> translator;
    return translator;
}

QString& currentLanguage()
{
    static QString language = QStringLiteral("en");
    return language;
}

} // namespace

QString LanguageForSetting(int languageSetting)
{
    return languageSetting == 2 ? QStringLiteral("fr") : QStringLiteral("en");
}

QString CatalogueFolder(const QString& programFolder)
{
    const QString own = QDir(programFolder).filePath(QStringLiteral("locale"));
    if (QFileInfo::exists(own + QStringLiteral("/en/LC_MESSAGES/Kvel.mo")))
        return own;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/locale");
}

bool SetupTranslation(const QString& language, const QString& folder)
{
    auto next = std::make_unique<GettextTranslator>();
    const bool loaded = next->loadCatalogue(folder, language);
    if (!loaded)
        qCWarning(lcTranslation) << "no catalogue for" << language << "in" << folder;
    auto& current = installed();
    if (current)
        QCoreApplication::removeTranslator(current.get());
    current = std::move(next);
    if (loaded)
        QCoreApplication::installTranslator(current.get());
    currentLanguage() = language;
    return loaded;
}

QString CurrentLanguage()
{
    return currentLanguage();
}
