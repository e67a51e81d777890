// The report preview's rules.
#include "PreviewRules.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace PreviewRules {

// Small calculations behind the preview window, none of which touches a widget. Input that makes
// no sense still gives a usable result, such as page 1, a size of at least 1 by 1 or the name
// Report.pdf. ProgressPanel alone keeps state between calls, and MailFileName builds on
// MailSubject.
int PageFromInput(const QString& text, int pageCount)
{
    bool ok = false;
    const int page = text.trimmed().toInt(&ok);
    return ok && page >= 1 && page <= pageCount ? page : 1;
}

bool ProgressPanel::update(int percent)
{
    if (percent <= 0 || percent >= 100) {
        m_shown = 0;
        const bool changed = !m_text.isEmpty();
        m_text.clear();
        return changed;
    }
    // After 7 is shown, 11 changes nothing and 12 is the next to show.
    if (percent - m_shown < 5)
        return false;
    m_shown = percent;
    m_text = QString::number(percent) + QLatin1Char('%');
    return true;
}

QSize ThumbnailSize(int gridWidth, QSizeF pageSizeMm, bool landscape, int letterHeight)
{
    const int column = gridWidth - 4;
    const int width = std::max(1, column - 20);
    QSizeF page = pageSizeMm;
    if (landscape && page.width() < page.height())
        page.transpose();
    // On a grid 124 wide with a 16-pixel letter, a 210 by 297 page gives a picture 100 wide and
    // 141 - 16 = 125 high.
    const int height = page.width() > 0 ? int(std::lround(width * page.height() / page.width())) - letterHeight : 0;
    return QSize(width, std::max(1, height));
}

QString MailSubject(const QString& title, bool titleIsFile)
{
    return titleIsFile ? QFileInfo(title).completeBaseName() : title;
}

QString MailFileName(const QString& title, bool titleIsFile)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = MailSubject(title, titleIsFile).trimmed();
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return name + QStringLiteral(".pdf");
}

} // namespace PreviewRules
