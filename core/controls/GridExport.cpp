// The grid's text, HTML and Excel exports (rules in the header).
#include "GridExport.h"

#include "BiffRecords.h"
#include "CellText.h"
#include "Currency.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace {

// Writes a grid's records to a text, HTML or Excel file, reading the source in pages and passing
// each row through a GridRowReader for its column values. Text and HTML have the records pushed to
// them by forEachRecord, while the Excel writer pulls them one at a time, so that it can be
// replaced. The output goes through OutputFile, which must be committed last for the file to
// appear under its name.
constexpr int PageRows = 1000;

Exception unableToWrite(const QString& fileName)
{
    return Exception(QCoreApplication::translate("Kvel", "Unable to write to %1").arg(fileName));
}

// Calls each(record) with the columns' values of every record of the source, a page at a time.
template <typename Each> void forEachRecord(const CursorSource& source, const GridRowReader& reader, Each each)
{
    // The count is taken once, and the last page is cut to it: 2500 records are read as 1000, 1000
    // and 500.
    const qint64 count = source.recordCount();
    for (qint64 first = 0; first < count; first += PageRows) {
        const QList<QVariantList> page
            = source.readRows(first, int(std::min<qint64>(PageRows, count - first)), reader.fields());
        // An empty page ends the run early, for a source that now gives fewer rows than it
        // counted.
        if (page.isEmpty())
            break;
        for (const QVariantList& record : page)
            each(reader.values(record));
    }
}

// Wraps a QSaveFile so that a failed open, write or commit raises the same exception. Destroyed
// without a commit, as when an exception passes through, it drops the temporary file and leaves an
// earlier file of that name as it was.
class OutputFile {
public:
    explicit OutputFile(const QString& fileName)
        : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw unableToWrite(fileName);
    }
    void write(const QByteArray& bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            throw unableToWrite(m_file.fileName());
    }
    void commit()
    {
        if (!m_file.commit())
            throw unableToWrite(m_file.fileName());
    }

private:
    QSaveFile m_file;
};

// AutoInc values are numeric but go into the sheet as text cells.
bool isExcelNumber(FieldType type)
{
    return IsNumericField(type) && type != FieldType::AutoInc;
}

// A null counts as 0 here, so an empty numeric field becomes a 0 cell in the sheet.
double numberOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    return v.isNull() ? 0.0 : v.toDouble();
}

void writeBiffSheet(const QString& fileName, const QList<GridExportColumn>& columns,
    const std::function<bool(QVariantList&)>& nextRecord)
{
    OutputFile file(fileName);
    QByteArray out;
    Biff::appendBof(out);
    // The texts are Windows-1252 bytes: said so, so that readers do not take them for ASCII.
    Biff::appendCodePage(out, 1252);
    for (int c = 0; c < columns.size(); ++c)
        Biff::appendLabel(out, 0, c, columns.at(c).caption);
    QVariantList record;
    // Row 0 holds the captions, so records start at row 1. The limit is tested before the pull, so
    // no record is fetched that would not be written.
    for (qint64 row = 1; row <= ExcelRecordLimit && nextRecord(record); ++row) {
        for (int c = 0; c < columns.size() && c < record.size(); ++c) {
            // Number cells take the bare value; a column's own display form is used only for the
            // text cells.
            if (isExcelNumber(columns.at(c).type))
                Biff::appendNumber(out, int(row), c, numberOf(record.at(c)));
            else
                Biff::appendLabel(out, int(row), c, ColumnText(columns.at(c), record.at(c)));
        }
        // Flushing once the buffer passes 1 MiB keeps memory use level however many records there
        // are.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    Biff::appendEof(out);
    file.write(out);
    file.commit();
}

GridExcelWriter& excelWriter()
{
    // Created on first use and returned by reference, so that SetGridExcelWriter can assign to it.
    static GridExcelWriter writer = writeBiffSheet;
    return writer;
}

} // namespace

QString ExportFileName(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    // Only the last suffix is replaced: "stock.list.csv" with "txt" gives "stock.list.txt".
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + QLatin1Char('.') + extension;
}

QString ExportGridToText(CursorSource& source, const QList<GridExportColumn>& columns, const QString& fileName)
{
    const QString target = ExportFileName(fileName, QStringLiteral("txt"));
    const GridRowReader reader(columns);
    QList<qsizetype> widths;
    for (const GridExportColumn& c : columns)
        widths << c.caption.size();
    // A first pass over all the records finds the column widths, since the caption line already
    // needs them; the second pass writes. The file is opened only in between, so a failure while
    // measuring creates nothing.
    forEachRecord(source, reader, [&](const QVariantList& record) {
        for (int c = 0; c < columns.size() && c < record.size(); ++c)
            widths[c] = std::max(widths[c], ColumnText(columns.at(c), record.at(c)).size());
    });

    OutputFile file(target);
    auto line = [&](const QStringList& texts) {
        QString text;
        for (int c = 0; c < texts.size(); ++c) {
            if (c > 0)
                text += QLatin1Char(' ');
            // The last column is not padded, so lines carry no trailing blanks from padding.
            text += c + 1 < texts.size() ? texts.at(c).leftJustified(widths.at(c)) : texts.at(c);
        }
        file.write((text + QLatin1String("\r\n")).toUtf8());
    };
    QStringList captions;
    for (const GridExportColumn& c : columns)
        captions << c.caption;
    line(captions);
    forEachRecord(source, reader, [&](const QVariantList& record) {
        QStringList texts;
        for (int c = 0; c < columns.size(); ++c)
            texts << (c < record.size() ? ColumnText(columns.at(c), record.at(c)) : QString());
        line(texts);
    });
    file.commit();
    return target;
}

QString ExportGridToHtml(CursorSource& source, const QList<GridExportColumn>& columns, const QString& fileName)
{
    const QString target = ExportFileName(fileName, QStringLiteral("html"));
    OutputFile file(target);
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + QFileInfo(target).completeBaseName().toHtmlEscaped()
        + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\">\n<tr>");
    for (const GridExportColumn& c : columns)
        head += QStringLiteral("<th>") + c.caption.toHtmlEscaped() + QStringLiteral("</th>");
    head += QStringLiteral("</tr>\n");
    file.write(head.toUtf8());
    QString chunk;
    forEachRecord(source, GridRowReader(columns), [&](const QVariantList& record) {
        chunk += QStringLiteral("<tr>");
        for (int c = 0; c < columns.size(); ++c) {
            const QString text = c < record.size() ? ColumnText(columns.at(c), record.at(c)) : QString();
            const bool right = IsNumericField(columns.at(c).type);
            chunk += (right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + text.toHtmlEscaped()
                + QStringLiteral("</td>");
        }
        chunk += QStringLiteral("</tr>\n");
        // Tested only after a whole row, so the conversion to UTF-8 never splits a character
        // between two chunks.
        if (chunk.size() > 65536) {
            file.write(chunk.toUtf8());
            chunk.clear();
        }
    });
    chunk += QStringLiteral("</table>\n</body>\n</html>\n");
    file.write(chunk.toUtf8());
    file.commit();
    return target;
}

QString ExportGridToExcel(CursorSource& source, const QList<GridExportColumn>& columns, const QString& fileName)
{
    const QString target = ExportFileName(fileName, QStringLiteral("xls"));
    const GridRowReader reader(columns);
    // Cuts the export at the sheet's limit without asking; putting the question is left to the
    // caller.
    const qint64 count = std::min(source.recordCount(), ExcelRecordLimit);
    QList<QVariantList> page;
    qint64 next = 0;
    int inPage = 0;
    excelWriter()(target, columns, [&](QVariantList& record) {
        // A new page is read only when the current one is used up. next counts the records handed
        // out, so it is also the row where the following page starts, even after a page shorter
        // than asked for.
        if (inPage >= page.size()) {
            if (next >= count)
                return false;
            page = source.readRows(next, int(std::min<qint64>(PageRows, count - next)), reader.fields());
            inPage = 0;
            if (page.isEmpty())
                return false;
        }
        record = reader.values(page.at(inPage++));
        ++next;
        return true;
    });
    return target;
}

// Only builds the question, with both numbers grouped in the default locale's way.
QString ExcelOverflowMessage(qint64 recordCount)
{
    const QLocale locale;
    return QCoreApplication::translate("Kvel", "The grid holds %1 records, but an Excel sheet holds at most %2.")
               .arg(locale.toString(recordCount), locale.toString(ExcelRecordLimit))
        + QLatin1Char('\n')
        + QCoreApplication::translate("Kvel", "Export only the first %1 records?")
              .arg(locale.toString(ExcelRecordLimit));
}

void SetGridExcelWriter(GridExcelWriter writer)
{
    // An empty writer brings the built-in one back.
    excelWriter() = writer ? std::move(writer) : GridExcelWriter(writeBiffSheet);
}
