// The independent programs the report tests read their files back with, and the small report the
// engine and preview tests share.
#pragma once

#include "Report.h"
#include "ReportUnits.h"
#include "TQRBarcode.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace ReportTestTools {

struct Output {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString text() const { return QString::fromUtf8(out); }
};

// Runs an installed program (by name) to its end.
inline Output run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    Output result;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return result;
    QProcess process;
    process.start(path, arguments);
    result.started = process.waitForStarted(10000);
    process.waitForFinished(timeoutMs);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

inline bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A picture of three coloured blocks, 120 x 80 pixels.
inline QImage samplePicture()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x60, 0xc0));
    QPainter painter(&image);
    painter.fillRect(0, 0, 60, 40, QColor(0xe0, 0x30, 0x30));
    painter.fillRect(60, 40, 60, 40, QColor(0x30, 0xa0, 0x40));
    return image;
}

inline QFont reportFont(double points = 9, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A report of `records` items on Letter paper: a page header with a picture, the company name, the date
// and the page number; a title with an interleaved 2 of 5 barcode "12345670"; column captions; one detail
// band per item (code, description, amount as a number; grey and white in turn, a line under each); a
// page footer; a summary with the count and the sum of the amounts. Sixty items make three pages:
// 25 details on the first, 27 on the second, 8 and the summary on the third.
struct ItemReport {
    static constexpr int ThreePages = 60;

    std::unique_ptr<Report> report;

    static QString code(qint64 row) { return QStringLiteral("ITEM-%1").arg(row + 1, 4, 10, QLatin1Char('0')); }
    static QString description(qint64 row) { return QStringLiteral("Shelf article number %1").arg(row + 1); }
    // 0.10, 0.20, ... exact cents.
    static Currency amount(qint64 row) { return Currency::fromCents(10 * (row + 1)); }

    explicit ItemReport(qint64 records, const QImage& picture = samplePicture())
        : report(std::make_unique<Report>())
    {
        Report& r = *report;
        r.setTitle(QStringLiteral("KVEL Item List"));
        r.setPaper(QSizeF(215.9, 279.4), QPageLayout::Portrait);
        r.setMarginsMm(QMarginsF(10, 10, 10, 10));
        r.setPageFrame(true);
        const double width = r.bandWidthMm();

        ReportBand& header = r.addBand(BandKind::PageHeader, 25);
        header.setColor(QColor(0xE0, 0xE0, 0xE0));
        header.add<ReportImage>(QRectF(width - 30, 2, 30, 20)).setImage(QStringLiteral("logo.png"), picture);
        header.add<ReportText>(QRectF(0, 2, 120, 7), QStringLiteral("Corner Hardware Ltd"), reportFont(12, true));
        header.add<ReportSysData>(QRectF(0, 12, 60, 5), ReportSysData::Data::Date, QStringLiteral("Date: "), reportFont());
        header.add<ReportSysData>(QRectF(0, 18, 60, 5), ReportSysData::Data::PageNumber, QStringLiteral("Page: "), reportFont());

        ReportBand& title = r.addBand(BandKind::Title, 20);
        title.add<ReportText>(QRectF(0, 2, 80, 6), QStringLiteral("Item List - Basic"), reportFont(11, true));
        auto& barcode = title.add<TQRBarcode>(100, 2);
        barcode.SetTyp(TBarcodeType::bcCode_2_5_interleaved);
        barcode.SetModul(1);
        barcode.SetRatio(2.0);
        barcode.SetBarcodeHeight(40);
        barcode.SetText(QStringLiteral("12345670"));

        ReportBand& columns = r.addBand(BandKind::ColumnHeader, 6);
        columns.add<ReportText>(QRectF(0, 0, 30, 5), QStringLiteral("Item Code"), reportFont(9, true));
        columns.add<ReportText>(QRectF(35, 0, 100, 5), QStringLiteral("Description"), reportFont(9, true));
        columns.add<ReportText>(QRectF(150, 0, 40, 5), QStringLiteral("Amount"), reportFont(9, true), Qt::AlignRight);

        auto source = std::make_unique<ListDataSource>(records);
        const ListDataSource* rows = source.get();
        r.setDataSource(std::move(source));

        ReportBand& detail = r.addBand(BandKind::Detail, 8);
        detail.setFrameSides(BoxRun::Bottom);
        detail.add<ReportText>(QRectF(0, 1, 30, 5), QString(), reportFont()).setValue([rows] { return code(rows->row()); });
        detail.add<ReportText>(QRectF(35, 1, 100, 5), QString(), reportFont()).setValue([rows] { return description(rows->row()); });
        auto& amountText = detail.add<ReportText>(QRectF(150, 1, 40, 5), QString(), reportFont(), Qt::AlignRight);
        amountText.setValue([rows] { return FormatMoney(amount(rows->row())); });
        amountText.setNumber([rows] { return std::optional<double>(amount(rows->row()).toDouble()); });
        auto shade = std::make_shared<bool>(true);
        r.setBeforeRun([shade] { *shade = true; });
        detail.setBeforePrint([&detail, shade] {
            detail.setColor(*shade ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
            *shade = !*shade;
            return true;
        });

        ReportBand& footer = r.addBand(BandKind::PageFooter, 8);
        footer.add<ReportText>(QRectF(0, 1, width, 5), QStringLiteral("Prepared by KVEL  "), reportFont(8), Qt::AlignRight);

        ReportBand& summary = r.addBand(BandKind::Summary, 12);
        summary.add<ReportSysData>(QRectF(0, 2, 80, 5), ReportSysData::Data::DetailCount, QStringLiteral("Number of Items: "), reportFont());
        summary.add<ReportSum>(QRectF(150, 2, 40, 5), [rows] { return amount(rows->row()); }, reportFont());

    }
};

} // namespace ReportTestTools
