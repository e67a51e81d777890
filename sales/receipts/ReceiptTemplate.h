// Receipt and repair templates: page layouts of the shop's own (".fr3" files, XML) that the receipt,
// the repair ticket and other till documents are printed through. A template names its paper, margins
// and bands; the band items show texts with placeholders, memos, a picture of a graphic field, lines,
// boxes and the page number. The file format is described in docs/receipt-templates.md.
//
// Template rules:
//  (1) datasets and functions are given before the file is loaded; loading checks every placeholder
//      against them, and an unknown dataset, field or function refuses the whole file;
//  (2) a dataset is a Table read through its cursor, so its range and filter hold; the rows are read
//      when the report is prepared, and the table's cursor is left where it was;
//  (3) a detail band prints once per record of its dataset; any other band reads the current record
//      of each dataset it names;
//  (4) preparing runs the report twice, so that "page n of m" knows m;
//  (5) a template that cannot be read or prepared prints nothing: errorText() names the file and the
//      reason;
//  (6) printing needs no dialog: a printer name starting with '/' is a PDF file (as the receipt
//      printer's file names are), the pages repeated for each copy; any other name is a print queue
//      (empty: the default one) given the number of copies.
#pragma once

#include "Currency.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class Report;
class ReportDocument;
class Table;
struct TemplateState;
struct TemplateLayout;

// What a template's export writes.
enum class TemplateExport { Pdf, Csv, Html, Excel, Xml, Rtf, Text, Bmp, Jpeg, Tiff, Gif };

class ReceiptTemplate {
    Q_DECLARE_TR_FUNCTIONS(ReceiptTemplate)
public:
    // A function a template may call as NAME(n); it answers the text shown.
    using Function = std::function<QString(int)>;

    ReceiptTemplate();
    ~ReceiptTemplate();
    ReceiptTemplate(const ReceiptTemplate&) = delete;
    ReceiptTemplate& operator=(const ReceiptTemplate&) = delete;

    // The table stays the caller's and must outlive prepare().
    void setDataset(const QString& name, Table& table);
    void registerFunction(const QString& name, Function function);

    // Reads and checks the file; false with errorText() when it is missing, damaged or names what
    // does not exist.
    bool load(const QString& fileName);
    const QString& fileName() const { return m_fileName; }

    int copies() const { return m_copies; }
    void setCopies(int copies) { m_copies = copies < 1 ? 1 : copies; }
    const QString& printerName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name; }
    // The report's name: the template's own until set.
    QString reportName() const;
    void setReportName(const QString& name) { m_reportName = name; }
    // The first line of the template's description.
    QString description() const;

    // Lays the pages out; false with errorText() when a value cannot be read or shown.
    bool prepare();
    // The pages of the last prepare().
    std::shared_ptr<ReportDocument> document() const;
    // A report of its own over the rows read by the last prepare(), for the preview window, which takes
    // it over and may outlive this template.
    std::unique_ptr<Report> makeReport() const;

    // Prints the prepared pages without a dialog (rule 6); false with errorText().
    bool print();
    // Writes the prepared pages as format; false with errorText().
    bool exportTo(TemplateExport format, const QString& fileName);

    const QString& errorText() const { return m_error; }

private:
    bool fail(const QString& reason);
    bool checkPlaceholders();
    bool printToFile(const QString& fileName);

    QString m_fileName;
    QString m_reportName;
    QString m_printerName;
    int m_copies = 1;
    QString m_error;
    std::shared_ptr<TemplateState> m_state;
    std::shared_ptr<TemplateLayout> m_layout;
    std::shared_ptr<ReportDocument> m_document;
    struct Source {
        QString name;
        Table* table;
    };
    QList<Source> m_sources;
};

// The file of a form setting: the program's folder, the setting and ".fr3".
QString TemplateFileName(const QString& programFolder, const QString& formSetting);
