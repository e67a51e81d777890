// The till's two templates and the mailed report.
#include "TemplateForms.h"

#include "Dialogs.h"
#include "PreviewRules.h"
#include "EditMask.h"
#include "ReceiptTemplate.h"
#include "Report.h"
#include "ReportPresenter.h"
#include "TMAPIMail.h"
#include "Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace TemplateForms {

namespace {

// The functions here are free functions with no class of their own, so the translation context is
// named by hand. A text looked up in another context would come back untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("TemplateForms", text);
}

// A folder with the template's name does not count, and neither does a name that leads nowhere.
bool exists(const QString& fileName)
{
    return QFileInfo(fileName).isFile();
}

// Printing and previewing both bind through here, so one template file works for either. The names
// must match those in the template's placeholders letter for letter.
void useReceiptDatasets(ReceiptTemplate& form, Table& lines, Table& receiptRecord)
{
    form.setDataset(QStringLiteral("frxDBDataset1"), lines);
    form.setDataset(QStringLiteral("frxDBDataset2"), receiptRecord);
}

// Shows the template's own error text and gives the outcome in one step, so a failing load,
// prepare or print ends in one message and a plain return.
Outcome failed(const ReceiptTemplate& form)
{
    ShowMessage(form.errorText());
    return Outcome::Failed;
}

}  // namespace

QString RepairInfoText(const RepairInfo& info, int code)
{
    switch (code) {
    case 0:
        return info.companyDisplayName;
    case 1:
        return info.clientName;
    case 11:
        // A repair without a supplier gives nothing, rather than a line of blanks and mask literals.
        if (info.supplierName.isEmpty() && info.supplierAddress1.isEmpty() && info.supplierAddress2.isEmpty()
            && info.supplierCity.isEmpty() && info.supplierProvince.isEmpty() && info.supplierPostCode.isEmpty()
            && info.supplierTelephone.isEmpty() && info.supplierEmail.isEmpty())
            return {};
        // The name stands on its own line and the rest follows on one line, joined by blanks.
        // Empty parts are not dropped: "12 King St", "" and "Toronto" give two blanks between
        // street and city. The mask adds the punctuation to the bare digits, so 5550123456 is
        // shown as (555) 012-3456.
        return info.supplierName + QStringLiteral("\r\n")
            + QStringList{info.supplierAddress1, info.supplierAddress2, info.supplierCity, info.supplierProvince,
                          info.supplierPostCode,
                          FormatMaskText(QStringLiteral("!\\(999\\) 999-9999;0; "), info.supplierTelephone),
                          info.supplierEmail}
                  .join(QLatin1Char(' '));
    case 19:
        return info.supplierNotes;
    default:
        return {};
    }
}

Outcome PrintReceiptForm(const QString& programFolder, const QString& formSetting, Table& lines, Table& receiptRecord,
                         int copies, const QString& printerName)
{
    const QString fileName = TemplateFileName(programFolder, formSetting);
    // Checked before a template is built, so a missing file gets the message with the setting and
    // its own outcome, apart from a file that exists but fails to load.
    if (!exists(fileName)) {
        ShowMessage(tr("Specified Receipt Form Not Available - ") + formSetting);
        return Outcome::Missing;
    }
    ReceiptTemplate form;
    useReceiptDatasets(form, lines, receiptRecord);
    if (!form.load(fileName))
        return failed(form);
    form.setCopies(copies);
    form.setPrinterName(printerName);
    // The short circuit keeps a report that could not be prepared from reaching the printer;
    // either failure leaves its reason in errorText().
    if (!form.prepare() || !form.print())
        return failed(form);
    return Outcome::Printed;
}

Outcome PreviewReceiptForm(const QString& programFolder, const QString& formSetting, Table& lines, Table& receiptRecord)
{
    const QString fileName = TemplateFileName(programFolder, formSetting);
    if (!exists(fileName)) {
        ShowMessage(tr("Specified Receipt Form Not Available - ") + formSetting);
        return Outcome::Missing;
    }
    ReceiptTemplate form;
    useReceiptDatasets(form, lines, receiptRecord);
    if (!form.load(fileName))
        return failed(form);
    form.setCopies(1);
    if (!form.prepare())
        return failed(form);
    // The result of the preview is not looked at: Shown means that the report was prepared and
    // handed over.
    PreviewReport(form.makeReport());
    return Outcome::Shown;
}

Outcome PreviewRepairForm(const QString& programFolder, const QString& formSetting, Table& repairs, int repairNo,
                          int storeNo, Table& company, Table& defaults, const RepairInfo& info)
{
    const QString fileName = TemplateFileName(programFolder, formSetting);
    if (!exists(fileName)) {
        ShowMessage(tr("Specified Repair Form Not Available - ") + formSetting);
        return Outcome::Missing;
    }
    ReceiptTemplate form;
    form.setDataset(QStringLiteral("frxDBRep"), repairs);
    form.setDataset(QStringLiteral("frxDBCmp"), company);
    form.setDataset(QStringLiteral("frxDBDef"), defaults);
    // The lambda holds its own copy of info, so it does not depend on the caller's object.
    form.registerFunction(QStringLiteral("REPAIRINFO"), [info](int code) { return RepairInfoText(info, code); });
    if (!form.load(fileName))
        return failed(form);
    form.setCopies(1);
    form.setReportName(tr("Repair No") + QLatin1Char(' ') + QString::number(repairNo));
    // Both ends of the range are the same pair, which leaves just this repair of this store for
    // the template to read.
    repairs.setRange({repairNo, storeNo}, {repairNo, storeNo});
    // Set directly after the range, so a failing prepare and a normal end both give the caller its
    // full table back. It runs when the function returns, after the preview call.
    const auto unrange = qScopeGuard([&] { repairs.cancelRange(); });
    repairs.first();
    if (!form.prepare())
        return failed(form);
    PreviewReport(form.makeReport());
    return Outcome::Shown;
}

bool MailTemplateReport(ReceiptTemplate& report, const QString& temporaryFolder)
{
    const QString name = report.reportName();
    // The name cannot lead out of the temporary folder: characters a file name cannot hold become '_'.
    const QString fileName = QDir(temporaryFolder).filePath(PreviewRules::MailFileName(name, false));
    // Set before the export, so a half-written file is removed as well. On success it runs after
    // Send() has returned, because the attachment must exist until then.
    const auto remove = qScopeGuard([&] { QFile::remove(fileName); });
    if (!report.exportTo(TemplateExport::Pdf, fileName)) {
        ShowMessage(report.errorText());
        return false;
    }
    TMAPIMail mail;
    const QString description = report.description();
    // The description makes the better subject when the template has one; the body names the
    // report by its name in either case.
    mail.Subject = description.isEmpty() ? name : description;
    mail.Body = tr("Attached find ") + name + QStringLiteral("\n\n")
        + tr("To download the latest version of Adobe Acrobat reader, please follow the link:")
        + QStringLiteral("\n") + QString::fromLatin1(PdfReaderAddress);
    mail.Attachments = {fileName};
    mail.EditDialog = true;
    if (!mail.Send()) {
        ShowMessage(TMAPIMail::ErrorText(mail.LastError()));
        return false;
    }
    return true;
}

}  // namespace TemplateForms
