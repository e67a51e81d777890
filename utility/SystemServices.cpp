// Services of the operating system: folders, names, the local address, program versions, the
// settings tree that stands for the registry, and the volume serial number.
#include "dUtils06.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

QString GetSpecialFolderPath(int folder)
{
    // Shell folder numbers and their counterparts here; the create flag (0x8000) is ignored.
    struct Mapping {
        int folder;
        QStandardPaths::StandardLocation location;
    };
    static constexpr Mapping Mappings[] = {
        {.folder = 0x00, .location = QStandardPaths::DesktopLocation},       // desktop
        {.folder = 0x02, .location = QStandardPaths::ApplicationsLocation},  // programs
        {.folder = 0x05, .location = QStandardPaths::DocumentsLocation},     // personal
        {.folder = 0x0B, .location = QStandardPaths::ApplicationsLocation},  // start menu
        {.folder = 0x0D, .location = QStandardPaths::MusicLocation},         // my music
        {.folder = 0x0E, .location = QStandardPaths::MoviesLocation},        // my video
        {.folder = 0x10, .location = QStandardPaths::DesktopLocation},       // desktop folder
        {.folder = 0x14, .location = QStandardPaths::FontsLocation},         // fonts
        {.folder = 0x1A, .location = QStandardPaths::GenericDataLocation},   // application data
        {.folder = 0x1C, .location = QStandardPaths::GenericDataLocation},   // local application data
        {.folder = 0x20, .location = QStandardPaths::GenericCacheLocation},  // internet cache
        {.folder = 0x27, .location = QStandardPaths::PicturesLocation},      // my pictures
        {.folder = 0x28, .location = QStandardPaths::HomeLocation},          // profile
    };
    const int id = folder & 0xFF;
    for (const Mapping& m : Mappings)
        if (m.folder == id)
            return QStandardPaths::writableLocation(m.location);
    if (id == 0x23) {  // common application data: the system-wide data folder
        const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        return dirs.size() > 1 ? dirs.at(1) : QString();
    }
    return QString();
}

QString GetTempDirectory()
{
    return QDir::tempPath() + QLatin1Char('/');
}

QString TmpFileName()
{
    return QStringLiteral("<TmpFile")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"))
           + QLatin1Char('>');
}

QString ComputerName()
{
    // The host name without its domain, at most 15 characters as the tracker has always stored it.
    const QString name = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(15);
    return name.isEmpty() ? QStringLiteral("Not Available") : name;
}

QString SysUserName()
{
    QString name;
    if (const passwd* pw = getpwuid(geteuid()))
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(15);
}

QString GetLocalIP()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    QString last;
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            last = a.toString();
    return last;
}

QStringList ReadReg(TRegistryRoot rootKey, const QString& key)
{
    // "Software\Maker\Program\Group\..." is the settings file of Maker/Program, group Group/...;
    // "Software\Maker" lists the programs that have settings under Maker.
    QSettings::Scope scope;
    if (rootKey == TRegistryRoot::CurrentUser)
        scope = QSettings::UserScope;
    else if (rootKey == TRegistryRoot::LocalMachine)
        scope = QSettings::SystemScope;
    else
        return {};
    QStringList parts = QString(key).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        return {};
    const QString maker = parts.takeFirst();
    if (parts.isEmpty()) {
        const QSettings probe(QSettings::IniFormat, scope, maker, QStringLiteral("probe"));
        const QDir dir = QFileInfo(probe.fileName()).dir();
        QStringList programs;
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.conf"), QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
            programs << f.completeBaseName();
        return programs;
    }
    const QString program = parts.takeFirst();
    QSettings settings(QSettings::IniFormat, scope, maker, program);
    if (!QFileInfo::exists(settings.fileName()))
        return {};
    if (!parts.isEmpty()) {
        const QString group = parts.join(QLatin1Char('/'));
        const QString parent = parts.size() > 1 ? parts.mid(0, parts.size() - 1).join(QLatin1Char('/')) : QString();
        settings.beginGroup(parent);
        const bool exists = settings.childGroups().contains(parts.back());
        settings.endGroup();
        if (!exists)
            return {};
        settings.beginGroup(group);
    }
    return settings.childGroups();
}

QString FindVolumeSerial(const QString& root)
{
    struct statvfs st {};
    const QByteArray path = QFile::encodeName(root.isEmpty() ? QStringLiteral(".") : root);
    if (statvfs(path.constData(), &st) != 0)
        return QString();
    // The file system id stands for the serial number; a 64-bit id is folded to 32 bits.
    const quint64 fsid = quint64(st.f_fsid);
    const quint32 serial = quint32(fsid ^ (fsid >> 32));
    return QStringLiteral("%1 - %2")
        .arg(serial >> 16, 4, 16, QLatin1Char('0'))
        .arg(serial & 0xFFFF, 4, 16, QLatin1Char('0'))
        .toUpper();
}
