// Installing and swapping the catalogue translator, with Qt's own translation of its dialogs beside it.
#include "Translation.h"

#include "GettextTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcTranslation, "kvel.i18n")

std::unique_ptr<GettextTranslator>& installed()
{
    static std::unique_ptr<GettextTranslator> translator;
    return translator;
}

// Qt's translation of its own dialogs (print, page set-up, file choosers, standard buttons).
std::unique_ptr<QTranslator>& installedQt()
{
    static std::unique_ptr<QTranslator> translator;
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

QString QtCatalogueFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool SetupTranslation(const QString& language, const QString& folder)
{
    // Qt's catalogue goes in first, so that the program's own catalogue, asked before it, has the last
    // word on a text both hold. English needs none.
    auto& qt = installedQt();
    if (qt)
        QCoreApplication::removeTranslator(qt.get());
    qt.reset();
    if (language != QStringLiteral("en")) {
        auto qtNext = std::make_unique<QTranslator>();
        if (qtNext->load(QStringLiteral("qtbase_") + language, QtCatalogueFolder())) {
            QCoreApplication::installTranslator(qtNext.get());
            qt = std::move(qtNext);
        } else {
            qCWarning(lcTranslation) << "no Qt catalogue for" << language << "in" << QtCatalogueFolder();
        }
    }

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

QString TranslatedCaption(const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    const QByteArray key = stored.toUtf8();
    return QCoreApplication::translate("Kvel", key.constData());
}

QString FieldCaption(const QString& fieldName)
{
    // The program's catalogue itself, so that a name spelled alike in both languages counts as known.
    const auto known = [](const QString& name) -> QString {
        const auto& catalogue = installed();
        const QByteArray key = name.toUtf8();
        return catalogue ? catalogue->translate("Kvel", key.constData()) : QString();
    };
    if (const QString whole = known(fieldName); !whole.isEmpty())
        return whole;
    // The stem of a numbered run: the longest one the catalogue knows, fewest digits taken off first.
    qsizetype digits = 0;
    while (digits < fieldName.size() && fieldName.at(fieldName.size() - 1 - digits).isDigit())
        ++digits;
    for (qsizetype taken = 1; taken <= digits && taken < fieldName.size(); ++taken) {
        const QString caption = known(fieldName.left(fieldName.size() - taken));
        if (!caption.isEmpty())
            return caption + QLatin1Char(' ') + QString::number(fieldName.right(taken).toInt());
    }
    return fieldName;
}

DateNames ScreenDateNames()
{
    DateNames names;
    const bool french = currentLanguage() == QStringLiteral("fr");
    // English from the C locale of Qt's locale data, French from French (Canada); Qt numbers days from
    // Monday (1) to Sunday (7), the names here from Sunday.
    const QLocale locale = french ? QLocale(QLocale::French, QLocale::Canada) : QLocale::c();
    for (int month = 1; month <= 12; ++month) {
        names.shortMonths[size_t(month - 1)] = locale.monthName(month, QLocale::ShortFormat);
        names.longMonths[size_t(month - 1)] = locale.monthName(month, QLocale::LongFormat);
    }
    for (int day = 0; day < 7; ++day) {
        names.shortDays[size_t(day)] = locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat);
        names.longDays[size_t(day)] = locale.dayName(day == 0 ? 7 : day, QLocale::LongFormat);
    }
    if (!french) {
        names.am = FormatSettings().timeAMString;
        names.pm = FormatSettings().timePMString;
    }
    return names;
}
