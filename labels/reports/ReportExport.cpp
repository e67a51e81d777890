// The report exports: each reads the finished pages and writes one file format.
#include "ReportExport.h"

#include "BiffRecords.h"
#include "CodePages.h"
#include "Exceptions.h"
#include "ReportFile.h"
#include "ReportPageRenderer.h"
#include "ReportUnits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The descriptions are only marked for translation here; SaveTypeFilter() translates them when
// asked, under the same "Kvel" context. ReportSaveTypes() hands out a view of this table, which
// lives as long as the program.
constexpr ReportSaveType SaveTypes[] = {
    {.format = ReportFormat::ReportFile, .description = QT_TRANSLATE_NOOP("Kvel", "Report file"), .extension = "QRP"},
    {.format = ReportFormat::Pdf, .description = QT_TRANSLATE_NOOP("Kvel", "PDF document"), .extension = "pdf"},
    {.format = ReportFormat::Csv, .description = QT_TRANSLATE_NOOP("Kvel", "Comma separated values"), .extension = "csv"},
    {.format = ReportFormat::Html, .description = QT_TRANSLATE_NOOP("Kvel", "HTML document"), .extension = "html"},
    {.format = ReportFormat::Excel, .description = QT_TRANSLATE_NOOP("Kvel", "Excel worksheet"), .extension = "xls"},
    {.format = ReportFormat::Rtf, .description = QT_TRANSLATE_NOOP("Kvel", "Rich text"), .extension = "rtf"},
    {.format = ReportFormat::Svg, .description = QT_TRANSLATE_NOOP("Kvel", "SVG pictures"), .extension = "svg"},
    {.format = ReportFormat::Text, .description = QT_TRANSLATE_NOOP("Kvel", "Text file"), .extension = "txt"},
};

// The character grid of the text and RTF exports: 12 characters to the inch, 6 lines to the inch.
constexpr double GridColumnMm = MmPerInch / 12.0;
constexpr double GridRowMm = MmPerInch / 6.0;

// PDF pages are written at this resolution; texts and lines are vectors either way.
constexpr int PdfDotsPerInch = 1200;

Exception unableToWrite(const QString& fileName)
{
    return Exception(QCoreApplication::translate("Kvel", "Unable to write to %1").arg(fileName));
}

void openForWriting(QSaveFile& file)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an export
    // that fails midway leaves an earlier file of that name as it was.
    if (!file.open(QIODevice::WriteOnly))
        throw unableToWrite(file.fileName());
}

void writeAll(QSaveFile& file, const QByteArray& bytes)
{
    // A short write counts as a failure too. Cancelling makes sure the partial file can never take
    // the place of the target.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw unableToWrite(file.fileName());
    }
}

void commit(QSaveFile& file)
{
    if (!file.commit())
        throw unableToWrite(file.fileName());
}

void saveBytes(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    openForWriting(file);
    writeAll(file, bytes);
    commit(file);
}

bool isRowBand(BandKind kind)
{
    // These bands become rows of the CSV and Excel exports. Titles, page headers and page footers
    // are left out, and column headers are taken separately as captions.
    return kind == BandKind::Detail || kind == BandKind::GroupHeader || kind == BandKind::GroupFooter
        || kind == BandKind::Summary;
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Quotes inside the field are doubled before the outer ones go on: 5" x 3" becomes "5"" x
    // 3""".
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QList<ReportRowCell>& cells)
{
    QStringList fields;
    for (const ReportRowCell& cell : cells)
        fields.append(csvField(cell.text));
    return fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString mm(double value)
{
    // QString::number writes a decimal point whatever the locale, as CSS needs: 215.9 becomes
    // 215.90mm.
    return QString::number(value, 'f', 2) + QLatin1String("mm");
}

QString rtfEscaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u < 0x80) {
            out += c;
        } else if (const QByteArray byte = CodePage::toWindows1252(QStringView(&c, 1));
                   byte.size() == 1 && CodePage::fromWindows1252(byte) == QString(c)) {
            // A character of the document's code page by its byte.
            out += QStringLiteral("\\'%1").arg(quint8(byte.at(0)), 2, 16, QLatin1Char('0'));
        } else {
            // Any other by its Unicode number (signed 16 bits), '?' for readers that do not know it.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

// "report.svg", page 3 -> "report-3.svg".
QString svgPageFileName(const QString& fileName, int page)
{
    // The first page keeps the name the caller gave, so a report of one page gives exactly that
    // file.
    if (page == 0)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // Cutting the full name rather than taking a base name keeps the folder. For "report.svg" 10 -
    // 3 - 1 = 6 characters stay, "report"; a name without a suffix just gets "-2", "-3" and so on.
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return stem + QLatin1Char('-') + QString::number(page + 1) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

} // namespace

std::span<const ReportSaveType> ReportSaveTypes()
{
    return SaveTypes;
}

QString SaveTypeFilter(const ReportSaveType& type)
{
    return QCoreApplication::translate("Kvel", type.description) + QLatin1String(" (*.")
        + QLatin1String(type.extension) + QLatin1Char(')');
}

QString SaveReportAs(const ReportDocument& document, ReportFormat format, const QString& fileName)
{
    // The answer is a note about an export that succeeded but left something out, which only the
    // Excel export gives; empty means there is nothing to tell. The list of files from ExportSvg()
    // is dropped here.
    switch (format) {
    case ReportFormat::ReportFile:
        SaveReportFile(document, fileName);
        return {};
    case ReportFormat::Pdf:
        ExportPdf(document, fileName);
        return {};
    case ReportFormat::Csv:
        ExportCsv(document, fileName);
        return {};
    case ReportFormat::Html:
        ExportHtml(document, fileName);
        return {};
    case ReportFormat::Excel:
        return ExportExcel(document, fileName);
    case ReportFormat::Rtf:
        ExportRtf(document, fileName);
        return {};
    case ReportFormat::Svg:
        ExportSvg(document, fileName);
        return {};
    case ReportFormat::Text:
        ExportText(document, fileName);
        return {};
    }
    return {};
}

void ExportPdf(const ReportDocument& document, const QString& fileName)
{
    QSaveFile file(fileName);
    openForWriting(file);
    {
        // The writer and painter have a block of their own so that both are finished with the file
        // before commit() puts it in place.
        QPdfWriter writer(&file);
        writer.setResolution(PdfDotsPerInch);
        // The layout has to be set before the painter begins, since that opens the first page. It
        // has no margins, so page coordinates count from the corner of the paper.
        writer.setPageLayout(document.pageLayout());
        writer.setTitle(document.title());
        writer.setCreator(QStringLiteral("KVEL"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            throw unableToWrite(fileName);
        }
        const ReportPageRenderer renderer(document);
        for (int page = 0; page < document.pageCount(); ++page) {
            // painter.begin() has already opened the first page; a newPage() for it would put a
            // blank page in front.
            if (page > 0)
                writer.newPage();
            painter.setTransform(ReportPageRenderer::pageTransform(PdfDotsPerInch));
            renderer.paintPage(painter, page);
        }
        // Ending the painter writes the closing part of the PDF, so it must come before commit().
        painter.end();
    }
    commit(file);
}

ReportRows CollectReportRows(const ReportDocument& document)
{
    // Rebuilds rows from the text runs alone: runs with the same band instance make one row, and
    // those with the same item number within it make one cell. It relies on the runs of a band
    // following each other in the page lists.
    ReportRows result;
    bool captionsTaken = false;
    qint32 captionInstance = -1;
    // The cells of the band being read, by item number.
    std::map<quint16, ReportRowCell> cells;
    // -1 means that no band has been read yet, so the first flush() adds no row.
    qint32 current = -1;
    bool currentIsRow = false;
    auto flush = [&] {
        if (current >= 0 && currentIsRow) {
            QList<ReportRowCell> row;
            // The map gives the cells in item number order, whatever their place on the page.
            // Items without a text run have no cell, so the cells after them move up.
            for (auto& [item, cell] : cells)
                row.append(cell);
            result.rows.append(row);
        }
        cells.clear();
    };
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const PageItem& item : document.page(p).items) {
            const auto* run = std::get_if<TextRun>(&item);
            if (!run)
                continue;
            const BandRef& band = run->band;
            if (band.kind == BandKind::ColumnHeader) {
                // The first column header met supplies the captions. Its repeats on later pages
                // have other instance numbers and are passed over, so a report of three pages
                // still gives one caption line.
                if (!captionsTaken) {
                    captionsTaken = true;
                    captionInstance = band.instance;
                }
                if (band.instance == captionInstance)
                    result.captions.append({.text = run->whole.isEmpty() ? run->text : run->whole});
                continue;
            }
            // Band numbers run through the whole report, so two detail bands in a row differ here
            // although their kind is the same.
            if (band.instance != current) {
                flush();
                current = band.instance;
                currentIsRow = isRowBand(band.kind);
            }
            if (!currentIsRow)
                continue;
            // The first run of an item makes its cell and later ones are joined to it: lines "red"
            // and "green" give "red green". A joined cell is no longer a number, even if its first
            // line was one.
            auto [it, inserted] = cells.try_emplace(band.item);
            ReportRowCell& cell = it->second;
            // Rows keep whole values, not what fitted in the column.
            const QString& value = run->whole.isEmpty() ? run->text : run->whole;
            if (inserted) {
                cell.text = value;
                cell.hasNumber = run->hasNumber;
                cell.number = run->number;
            } else {
                cell.text += QLatin1Char(' ') + value; // the next line of a memo
                cell.hasNumber = false;
            }
        }
    }
    // Rows are otherwise added when the next band begins, so the last one has to be added here.
    flush();
    return result;
}

void ExportCsv(const ReportDocument& document, const QString& fileName)
{
    const ReportRows rows = CollectReportRows(document);
    QString text;
    if (!rows.captions.isEmpty())
        text += csvLine(rows.captions);
    for (const auto& row : rows.rows)
        text += csvLine(row);
    saveBytes(fileName, text.toUtf8());
}

QString ExportExcel(const ReportDocument& document, const QString& fileName)
{
    const ReportRows rows = CollectReportRows(document);
    QByteArray sheet;
    // The sheet is one stream of records: the BOF record must come first and the EOF record last,
    // with the cells between them. The code page record tells readers how the label bytes are to
    // be read.
    Biff::appendBof(sheet);
    Biff::appendCodePage(sheet, 1252);
    // Captions take row 0 when there are any and push the records down to row 1; otherwise the
    // records begin at row 0.
    int row = 0;
    if (!rows.captions.isEmpty()) {
        for (int c = 0; c < rows.captions.size(); ++c)
            Biff::appendLabel(sheet, row, c, rows.captions.at(c).text);
        ++row;
    }
    qsizetype leftOut = 0;
    for (const auto& cells : rows.rows) {
        // The loop goes on past the last row a sheet can take, so that the message can give the
        // full number of rows left out.
        if (row > Biff::LastRecordRow) {
            ++leftOut;
            continue;
        }
        for (int c = 0; c < cells.size(); ++c) {
            const ReportRowCell& cell = cells.at(c);
            // A numeric field goes in as the value behind its text, so the sheet can calculate
            // with it and no digits are lost to the printed format.
            if (cell.hasNumber)
                Biff::appendNumber(sheet, row, c, cell.number);
            else
                Biff::appendLabel(sheet, row, c, cell.text);
        }
        ++row;
    }
    Biff::appendEof(sheet);
    saveBytes(fileName, sheet);
    // The file is already written at this point; the text only tells what it lacks.
    if (leftOut == 0)
        return {};
    return QCoreApplication::translate("Kvel", "An Excel sheet holds at most %1 rows: %2 rows of the report were left out.")
        .arg(Biff::LastRecordRow)
        .arg(leftOut);
}

void ExportHtml(const ReportDocument& document, const QString& fileName)
{
    // Each page is a box of the paper's size with position relative, so the absolute positions of
    // its texts count from its corner in millimetres, just as the page items do. Only texts are
    // written, not lines, fills, pictures or barcodes.
    const QSizeF page = document.pageSizeMm();
    QString html;
    html += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    html += htmlEscaped(document.title());
    html += QLatin1String("</title>\n<style>\n"
                          "div.page { position: relative; margin: 0 auto 8mm auto; border: 1px solid #808080; "
                          "background: #ffffff; width: ")
        + mm(page.width()) + QLatin1String("; height: ") + mm(page.height())
        + QLatin1String("; }\n"
                        "div.page span { position: absolute; white-space: pre; overflow: visible; }\n"
                        "</style>\n</head>\n<body>\n");
    for (int p = 0; p < document.pageCount(); ++p) {
        html += QLatin1String("<div class=\"page\">\n");
        for (const PageItem& item : document.page(p).items) {
            const auto* run = std::get_if<TextRun>(&item);
            if (!run)
                continue;
            const QFont& font = document.font(run->font);
            // The width is there for the alignment, which needs a box to work in. The text is the
            // printed one, cut where the page cuts it, as this export shows the page rather than
            // its values.
            QString style = QLatin1String("left: ") + mm(run->rect.left()) + QLatin1String("; top: ")
                + mm(run->rect.top()) + QLatin1String("; width: ") + mm(run->rect.width())
                + QLatin1String("; font-family: '") + htmlEscaped(font.family()) + QLatin1String("'; font-size: ")
                + QString::number(font.pointSizeF(), 'f', 1) + QLatin1String("pt;");
            if (font.bold())
                style += QLatin1String(" font-weight: bold;");
            if (font.italic())
                style += QLatin1String(" font-style: italic;");
            if (run->alignment & Qt::AlignRight)
                style += QLatin1String(" text-align: right;");
            else if (run->alignment & Qt::AlignHCenter)
                style += QLatin1String(" text-align: center;");
            html += QLatin1String("<span style=\"") + style + QLatin1String("\">") + htmlEscaped(run->text)
                + QLatin1String("</span>\n");
        }
        html += QLatin1String("</div>\n");
    }
    html += QLatin1String("</body>\n</html>\n");
    saveBytes(fileName, html.toUtf8());
}

QList<QStringList> ReportTextPages(const ReportDocument& document)
{
    QList<QStringList> pages;
    for (int p = 0; p < document.pageCount(); ++p) {
        // Texts by row, in the order they stand on the page from the left.
        std::map<int, std::vector<const TextRun*>> rows;
        for (const PageItem& item : document.page(p).items) {
            // Tops are rounded to the nearest grid row, so texts at slightly different heights
            // share a line: a top of 20 mm is 20 / 4.23 = 4.7, row 5.
            if (const auto* run = std::get_if<TextRun>(&item))
                rows[int(std::lround(run->rect.top() / GridRowMm))].push_back(run);
        }
        QStringList lines;
        for (auto& [row, runs] : rows) {
            // The line is built by appending only, so its texts have to come from left to right.
            // The stable sort keeps texts with the same left edge in list order.
            std::stable_sort(runs.begin(), runs.end(),
                [](const TextRun* a, const TextRun* b) { return a->rect.left() < b->rect.left(); });
            // Rows without texts get empty lines, which keeps the vertical gaps: texts in rows 0
            // and 5 alone give six lines.
            while (lines.size() <= row)
                lines.append(QString());
            QString& line = lines[row];
            for (const TextRun* run : runs) {
                // The column is where the text starts, so right-aligned and centred texts step
                // back by their length. With a right edge at 100 mm, column 47, a value of five
                // characters starts at 42 and ends flush with the edge.
                int column = int(std::lround(run->rect.left() / GridColumnMm));
                if (run->alignment & Qt::AlignRight)
                    column = int(std::lround(run->rect.right() / GridColumnMm)) - int(run->text.size());
                else if (run->alignment & Qt::AlignHCenter)
                    column = int(std::lround(run->rect.center().x() / GridColumnMm)) - int(run->text.size()) / 2;
                // Never over a text already there: at least one blank after it.
                const int used = int(line.trimmed().isEmpty() ? 0 : line.size() + 1);
                // If the line is 10 characters long and the next text wants column 8, it starts at
                // 11, after one blank. The 0 catches a right-aligned or centred text longer than
                // the room to its left, whose column would be negative.
                column = std::max({column, used, 0});
                if (line.size() < column)
                    line += QString(column - line.size(), QLatin1Char(' '));
                line += run->text;
            }
        }
        for (QString& line : lines) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
        }
        pages.append(lines);
    }
    return pages;
}

void ExportText(const ReportDocument& document, const QString& fileName)
{
    QString text;
    const QList<QStringList> pages = ReportTextPages(document);
    for (int p = 0; p < pages.size(); ++p) {
        // The form feed stands between pages, not after the last.
        if (p > 0)
            text += QLatin1Char('\f');
        for (const QString& line : pages.at(p))
            text += line + QLatin1Char('\n');
    }
    saveBytes(fileName, text.toUtf8());
}

void ExportRtf(const ReportDocument& document, const QString& fileName)
{
    // RTF measures paper in twips, 1440 to the inch: Letter's 215.9 by 279.4 mm becomes 12240 by
    // 15840. The margins of 567 twips are 10 mm, and fs16 counts half points, so the type is 8
    // point. The fixed-width font is what keeps the columns of the character grid in line.
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\n"
                                 "\\paperw%1\\paperh%2\\margl567\\margr567\\margt567\\margb567\n\\f0\\fs16\n")
                      .arg(qRound(document.pageSizeMm().width() / MmPerInch * 1440))
                      .arg(qRound(document.pageSizeMm().height() / MmPerInch * 1440));
    const QList<QStringList> pages = ReportTextPages(document);
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            rtf += QLatin1String("\\page\n");
        for (const QString& line : pages.at(p))
            rtf += rtfEscaped(line) + QLatin1String("\\par\n");
    }
    rtf += QLatin1String("}\n");
    // Latin-1 loses nothing here, because rtfEscaped() leaves only ASCII characters in the lines.
    saveBytes(fileName, rtf.toLatin1());
}

QStringList ExportSvg(const ReportDocument& document, const QString& fileName)
{
    QStringList written;
    const QSizeF pagePx = document.pageSizeMm() / MmPerLayoutPixel;
    const ReportPageRenderer renderer(document);
    for (int page = 0; page < document.pageCount(); ++page) {
        // Each page is a file of its own, committed before the next is begun. If page 3 cannot be
        // written, the files of pages 1 and 2 stay.
        const QString name = svgPageFileName(fileName, page);
        QSaveFile file(name);
        openForWriting(file);
        {
            // The generator's block ends before commit(), as in ExportPdf(), so that the whole
            // picture is in the file by then.
            QSvgGenerator generator;
            generator.setOutputDevice(&file);
            generator.setResolution(int(LayoutPixelsPerInch));
            generator.setSize(pagePx.toSize());
            generator.setViewBox(QRectF(QPointF(0, 0), pagePx));
            generator.setTitle(document.title());
            QPainter painter;
            if (!painter.begin(&generator)) {
                file.cancelWriting();
                throw unableToWrite(name);
            }
            // The white paper is painted before the transform is set, because its rectangle is in
            // pixels while the page items are in millimetres.
            painter.fillRect(QRectF(QPointF(0, 0), pagePx), Qt::white);
            painter.setTransform(ReportPageRenderer::pageTransform(LayoutPixelsPerInch));
            renderer.paintPage(painter, page);
            painter.end();
        }
        commit(file);
        written.append(name);
    }
    return written;
}
