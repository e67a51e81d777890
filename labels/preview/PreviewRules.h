// The rules of the report preview that need no window: the page a "go to page" answer means, when the
// progress panel changes, the zoom steps, the thumbnail sizes and the name a mailed report gets.
#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>

namespace PreviewRules {

inline constexpr int MinZoom = 10;
inline constexpr int MaxZoom = 300;
inline constexpr int ZoomStep = 10;

// The page typed into "go to page": a whole number from 1 to pageCount, else page 1.
int PageFromInput(const QString& text, int pageCount);

// The progress panel: a percentage is shown once it has grown by at least 5 since the one shown last;
// 0 and 100 clear the panel.
class ProgressPanel {
public:
    // Answers whether the panel changes; text() is then what it shows.
    bool update(int percent);
    const QString& text() const { return m_text; }

private:
    int m_shown = 0;
    QString m_text;
};

// The thumbnail of a page in a cell of the thumbnail column: the column is the grid's width less 4, the
// picture the column less 20, its height in proportion to the page (swapped for landscape) less the
// height of a "P" in the grid's font.
QSize ThumbnailSize(int gridWidth, QSizeF pageSizeMm, bool landscape, int letterHeight);

// The attachment name of a mailed report: its title (a loaded file's base name, since a loaded report's
// title is its path) with the characters a file name cannot hold made "_", then ".pdf"; "Report.pdf"
// without a title.
QString MailFileName(const QString& title, bool titleIsFile);
// The title of the mail: the report's title, or a loaded file's base name.
QString MailSubject(const QString& title, bool titleIsFile);

} // namespace PreviewRules
