// The window-placement store, "KvelStore.ini": one section per window (named after the window), with the
// keys "Left", "Top", "Width", "Height", "WindowState" (0 normal, 1 minimised, 2 maximised) and, for a
// window that keeps one more property, "<component>.<property>" (a tool bar's "ToolBar1.Visible").
// Only the values a window stores are written; the others keep what the file holds.
#pragma once

#include <QString>
#include <optional>

struct FormPlacement {
    std::optional<int> left = std::nullopt;
    std::optional<int> top = std::nullopt;
    std::optional<int> width = std::nullopt;
    std::optional<int> height = std::nullopt;
    std::optional<int> windowState = std::nullopt;
    std::optional<QString> extra = std::nullopt; // the extra property's value as stored ("1"/"0" for a Boolean)
};

enum : int { WindowStateNormal = 0, WindowStateMinimized = 1, WindowStateMaximized = 2 };

class FormStore {
public:
    explicit FormStore(QString iniFileName = {})
        : m_iniFileName(std::move(iniFileName))
    {
    }

    // The store's file; without one nothing is read or written.
    void setIniFileName(const QString& fileName) { m_iniFileName = fileName; }
    const QString& iniFileName() const { return m_iniFileName; }

    FormPlacement read(const QString& formName, const QString& extraKey = {}) const;
    // Throws Exception "Unable to write to <file>" when the file cannot be written.
    void write(const QString& formName, const FormPlacement& placement, const QString& extraKey = {}) const;

private:
    QString m_iniFileName;
};
