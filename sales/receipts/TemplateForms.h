// The receipt and repair templates as the till uses them: the file a form setting names, the datasets
// each template sees, the repair's REPAIRINFO function, printing the receipt at posting, showing either
// in the preview, and mailing a template's report as a PDF.
//
// Form rules:
//  (1) the file is the program's folder + the setting + ".fr3"; a missing file is told with
//      "Specified Receipt Form Not Available - " (or "... Repair Form ...") and the setting;
//  (2) the receipt template sees "frxDBDataset1" (the sale lines) and "frxDBDataset2" (the one receipt
//      record); the repair template "frxDBRep" (ranged to the repair), "frxDBCmp" and "frxDBDef";
//  (3) a template that cannot be read, prepared or printed is told with its file and reason; the caller
//      goes on (a posted sale stays posted);
//  (4) a mailed report is written as "<report name>.pdf" (or "Report.pdf") in the temporary folder,
//      and that file is removed whatever happens.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class ReceiptTemplate;
class Table;

namespace TemplateForms {


// The address of the PDF reader's download page, named in every mailed report.
inline constexpr char PdfReaderAddress[] = "https://get.adobe.com/reader/";

enum class Outcome { Printed, Shown, Missing, Failed };

// The values REPAIRINFO answers from the repair window.
struct RepairInfo {
    QString companyDisplayName;  // 0
    QString clientName;          // 1
    QString supplierName, supplierAddress1, supplierAddress2, supplierCity, supplierProvince, supplierPostCode;
    QString supplierTelephone, supplierEmail;  // 11 (the telephone as stored: ten digits)
    QString supplierNotes;                     // 19
};

// REPAIRINFO(info): 0 the company, 1 the client, 11 the supplier's name and address block, 19 the
// supplier's notes, any other nothing.
QString RepairInfoText(const RepairInfo& info, int code);

// After a posting: the receipt template printed copies times on printerName without a dialog. A
// missing or failing template is told (rules 1, 3).
Outcome PrintReceiptForm(const QString& programFolder, const QString& formSetting, Table& lines, Table& receiptRecord,
                         int copies, const QString& printerName);
// The receipt template in the preview, one copy.
Outcome PreviewReceiptForm(const QString& programFolder, const QString& formSetting, Table& lines, Table& receiptRecord);
// The repair template in the preview: repairs ranged to repairNo and storeNo while it is prepared,
// the report named "Repair No" and the number, REPAIRINFO answered from info.
Outcome PreviewRepairForm(const QString& programFolder, const QString& formSetting, Table& repairs, int repairNo,
                          int storeNo, Table& company, Table& defaults, const RepairInfo& info);

// Mails the prepared report as a PDF (rule 4); false with the message shown when it could not be sent.
bool MailTemplateReport(ReceiptTemplate& report, const QString& temporaryFolder);

}  // namespace TemplateForms
