// Reading and writing one window's placement in the store's INI file.
#include "FormStore.h"

#include "IniFile.h"

#include <limits>

namespace {

// These are the key names in the stored file; renaming one would make placements saved earlier
// read as absent.
const QString Left = QStringLiteral("Left");
const QString Top = QStringLiteral("Top");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString WindowState = QStringLiteral("WindowState");

// The smallest int serves as the default that marks a missing key, so that 0 and negative
// positions remain valid values.
std::optional<int> readInt(const IniFile& ini, const QString& section, const QString& key)
{
    constexpr int Missing = std::numeric_limits<int>::min();
    const int v = ini.readInteger(section, key, Missing);
    return v == Missing ? std::nullopt : std::optional<int>(v);
}

} // namespace

// Each value is read on its own, so a section with only some of the keys gives a partly filled
// placement. Callers must test each optional before using it.
FormPlacement FormStore::read(const QString& formName, const QString& extraKey) const
{
    FormPlacement p;
    if (m_iniFileName.isEmpty())
        return p;
    const IniFile ini(m_iniFileName);
    p.left = readInt(ini, formName, Left);
    p.top = readInt(ini, formName, Top);
    p.width = readInt(ini, formName, Width);
    p.height = readInt(ini, formName, Height);
    p.windowState = readInt(ini, formName, WindowState);
    // Testing for the key first keeps a stored empty text apart from a key that is absent.
    if (!extraKey.isEmpty() && ini.valueExists(formName, extraKey))
        p.extra = ini.readString(formName, extraKey);
    return p;
}

void FormStore::write(const QString& formName, const FormPlacement& placement, const QString& extraKey) const
{
    if (m_iniFileName.isEmpty())
        return;
    IniFile ini(m_iniFileName);
    // An unset optional skips its key instead of writing a zero over what is stored.
    const auto put = [&](const QString& key, const std::optional<int>& v) {
        if (v)
            ini.writeInteger(formName, key, *v);
    };
    put(Left, placement.left);
    put(Top, placement.top);
    put(Width, placement.width);
    put(Height, placement.height);
    put(WindowState, placement.windowState);
    if (!extraKey.isEmpty() && placement.extra)
        ini.writeString(formName, extraKey, *placement.extra);
    // The writes above go to the IniFile object; updateFile is called only when they left it
    // modified.
    if (ini.isModified())
        ini.updateFile();
}
