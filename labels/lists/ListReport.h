// What the shop's list reports share: the page furniture (company name and second line, title, date and
// page number, column captions, "Prepared by KVEL  ", the report limits with the count), frames, lines
// and shades by the print settings, and the tables a report reads, which the report owns.
//
// Furniture rules:
//  (1) the page header is light grey with "Print Shades", white without;
//  (2) detail bands alternate grey and white over the bands printed, grey first, with "Print Shades";
//  (3) "Print Lines" draws the bottom line of each detail band; "Print Frames" frames every page;
//  (4) the summary holds "Report Limits:" with the limits, one line each, and the count where the report
//      has one.
#pragma once

#include "Report.h"
#include "ReportLimits.h"

#include <QFont>
#include <QString>

#include <memory>
#include <vector>

class Database;
class Table;

// What a list report takes from the program's settings and values, as a plain value so that tests and
// the benchmark build reports without them.
struct ListReportSettings {
    bool printFrames = true;
    bool printShades = true;
    bool printLines = true;
    int programVariant = 4;
    QString companyName;
    QString location; // the company record's Location: the header's second line
    QSizeF paperMm = QSizeF(215.9, 279.4); // portrait
};

// The settings of the running program: "Print Frames", "Print Shades", "Print Lines", the variant, the
// company's name and the Location of the company record of db.
ListReportSettings CurrentListReportSettings(Database& db);

// The light grey of shaded bands.
inline const QColor ShadeColour = QColor(0xE0, 0xE0, 0xE0);

class ListReport : public Report {
    Q_OBJECT
public:
    // jobTitle names the print job and the mail ("KVEL Item List"); pageTitle stands on every page.
    ListReport(const QString& jobTitle, const QString& pageTitle, const ListReportSettings& settings);
    ~ListReport() override;

    const ListReportSettings& settings() const { return m_settings; }

    // Fonts of the layouts.
    static QFont font(double points = 9.0, bool bold = false);

    // The header's second line (the company's location unless a report says otherwise).
    void setSecondLine(const QString& text) { m_secondLine->setText(text); }

    ReportBand& pageHeader() { return *band(BandKind::PageHeader); }
    ReportBand& columns() { return *band(BandKind::ColumnHeader); }
    ReportBand& detail() { return *band(BandKind::Detail); }
    ReportBand& summary() { return *band(BandKind::Summary); }

    // A column caption at x (mm, within the band) of the given width, on caption line 0 or 1.
    void addCaption(double xMm, double widthMm, const QString& text, Qt::Alignment alignment = Qt::AlignLeft, int line = 0);
    // A text of the detail band read from a field of `table` through `text` when the band prints.
    ReportText& addField(ReportBand& band, const QRectF& rectMm, std::function<QString()> text,
        Qt::Alignment alignment = Qt::AlignLeft, double points = 9.0);

    // The summary's limits ("Report Limits:" and one line per limit, topMm below the summary's top) and,
    // when countCaption is not empty, the count of printed detail bands beside it.
    void setLimits(const QStringList& lines, const QString& countCaption, double topMm = 3.0);

    // Runs before each detail band that prints: shades it as rule 2 says. The report's own hook decides
    // first whether the record prints and then calls this.
    void shadeDetail();
    void shadeBand(ReportBand& band, bool grey);

    // Keeps a table the report reads for the report's life.
    Table& keep(std::unique_ptr<Table> table);

    // Runs at the start of every run, after the furniture's own reset (several may be added).
    void onRunStart(std::function<void()> hook) { m_runStarts.push_back(std::move(hook)); }

private:
    ListReportSettings m_settings;
    ReportText* m_secondLine = nullptr;
    ReportMemo* m_limits = nullptr;
    bool m_nextGrey = true;
    std::vector<std::unique_ptr<Table>> m_tables;
    std::vector<std::function<void()>> m_runStarts;
};

// The first line of the limits: "Item Code: from: A - to: Z".
QString LimitsLine(const QString& name, const QString& start, const QString& end);
// The caption of the range a sort order limits ("Description:" for "By Item Description"), translated;
// `fallback` for an order without one of its own.
QString RangeCaption(const QString& indexName, const QString& fallback);

// Texts of the list reports.
namespace ListText {
// The mask telephone, cell and fax numbers are shown with; an empty number shows nothing.
inline constexpr char TelephoneMask[] = "!\\(999\\) 999-9999;0; ";
QString telephone(const QString& stored);
QString yesNo(bool value);
// Texts joined by single blanks, empty ones left out.
QString joined(const QStringList& parts);
} // namespace ListText
