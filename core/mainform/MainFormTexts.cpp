// Status-bar texts, help page addresses and the maker's addresses.
#include "MainFormTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QUrlQuery>
#include <array>

namespace {

// The contexts of the windows that have help: main window, items, clients, suppliers, purchase orders,
// sale, repairs, categories, descriptions, layaways, company, system settings, preferences, label formats.
constexpr std::array<int, 14> Contexts
    = { 100, 1000, 2000, 3000, 4100, 5000, 5500, 6000, 6100, 6300, 7000, 7100, 7200, 7300 };

// Addresses the shop can change here; the program has no setting for them.
constexpr const char* WebSite = "https://www.dalvenor.example/";
constexpr const char* SupportAddress = "support@dalvenor.example";
constexpr const char* SupportSubject = "KVEL4";

} // namespace

QString LockKeysText(const LockKeyStates& keys)
{
    QStringList on;
    if (keys.caps.value_or(false))
        on << QStringLiteral("CAPS");
    if (keys.num.value_or(false))
        on << QStringLiteral("NUM");
    if (keys.scroll.value_or(false))
        on << QStringLiteral("SCRL");
    on << (keys.insert ? QStringLiteral("INS") : QStringLiteral("OVR"));
    return on.join(u' ');
}

QString CompanyPanelText(const QString& companyDisplayName)
{
    return QCoreApplication::translate("Kvel", "Company Name:") + u' ' + companyDisplayName;
}

std::span<const int> HelpContexts()
{
    return Contexts;
}

QString HelpAnchor(int context)
{
    return QStringLiteral("context-") + QString::number(context);
}

QUrl HelpPageUrl(const QString& helpFolder, int context)
{
    QUrl url = QUrl::fromLocalFile(QDir(helpFolder).filePath(QStringLiteral("Kvel.html")));
    url.setFragment(HelpAnchor(context));
    return url;
}

QUrl MakerWebSiteUrl()
{
    return QUrl(QString::fromLatin1(WebSite));
}

QUrl MakerSupportMailUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(SupportAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(SupportSubject));
    url.setQuery(query);
    return url;
}
