// The folder picker.
#include "BrowseForFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

// Runs Qt's own folder dialog modally over the owner. It opens in the parent of the given folder
// with that folder selected, or in the home folder when path is empty or no existing folder. Only
// an accepted, non-empty selection is written to path, with native separators.
bool BrowseForFolder(QWidget* owner, QString& path)
{
    QFileDialog dialog(owner, QCoreApplication::translate("Kvel", "Browse for Folder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        dialog.setDirectory(info.isDir() ? info.absolutePath() : QDir::homePath());
        if (info.isDir())
            dialog.selectFile(info.absoluteFilePath());
    } else {
        dialog.setDirectory(QDir::homePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}
