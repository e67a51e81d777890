/*
 * Looks up one repair by its number and store and sends its ticket to the receipt printer line by
 * line. The key texts are parsed and the record is found before the first printer call, so a bad
 * number or an unknown repair ends the run with nothing begun on the printer. The company, client
 * and supplier tables are each opened in a block of their own just for the lines that need them,
 * while the repair table stays open to the end.
 */
#include "RepairTicket.h"

#include "Database.h"
#include "DateText.h"
#include "DateTime.h"
#include "EditMask.h"
#include "KvelText.h"
#include "ProgramSettings.h"
#include "ReceiptPrinter.h"
#include "SaleReceipt.h"
#include "Schema.h"
#include "Table.h"
#include "dUtils06.h"

namespace {

QString f(const char* name)
{
    return QString::fromLatin1(name);
}

// A stored date (or date and time) as the program writes it; empty when it is not set.
QString dateText(const QVariant& value)
{
    // A null value returns before the conversions, so DateStr is not handed a date that was not
    // set.
    if (value.isNull())
        return {};
    // The type held in the variant picks the conversion: a plain QDate goes through fromDate, and
    // other values are read as a date with a time.
    if (value.metaType().id() == QMetaType::QDate)
        return DateStr(DateTimeConv::fromDate(value.toDate()));
    return DateStr(DateTimeConv::fromDateTime(value.toDateTime()));
}

}  // namespace

void PrintRepairTicket(ReceiptPrinter& printer, int printerWidth, Database& db, const QString& repairNo,
                       const QString& storeNo, bool withSupplier)
{
    bool numberOk = false;
    bool storeOk = false;
    const int number = repairNo.trimmed().toInt(&numberOk);
    // A blank store counts as store 0 and leaves storeOk false, which is why the next test looks
    // at storeOk only when the store has text. " 12 " with "" gives repair 12 of store 0; "12"
    // with "A" returns.
    const int store = storeNo.trimmed().isEmpty() ? 0 : storeNo.trimmed().toInt(&storeOk);
    if (!numberOk || (!storeNo.trimmed().isEmpty() && !storeOk))
        return;
    // 1: the repair, by name, freed on every way out.
    auto repairs = OpenTable(db, f(KvelRep::TableName), f(KvelRep::ByRepairNo), true);
    if (!repairs->findKey({number, store}))
        return;
    const auto text = [&](const char* field) { return repairs->value(f(field)).toString(); };
    // A width of 40 gives 39 hyphens; qMax keeps the length at 0 when the width is 0 or less.
    const QString rule(qMax(printerWidth - 1, 0), QLatin1Char('-'));

    QString location;
    {
        // The location comes from the first row in sequential order; with an empty company table
        // it stays empty and the heading is printed without it.
        auto company = OpenTable(db, f(KvelCmp::TableName), f(SequentialAccessIndex), true);
        company->first();
        if (!company->eof())
            location = company->value(f(KvelCmp::Location)).toString();
    }
    printer.BeginReceipt(f(RepairTicketTitle), CompanyDisplayName, location);                    // 2
    printer.PrintDoubleLine(Kvel::tr("Repair # ") + QString::number(number));                   // 3
    printer.PrintReceiptLine(rule);                                                              // 4
    printer.PrintReceiptLine(QStringLiteral("DATE: ")
                             + DateText::format(FormatSettings().shortDateFormat, DateTimeConv::now()));
    printer.PrintReceiptLine(rule);
    printer.PrintReceiptLine(Kvel::tr("Estimation:") + QLatin1Char(' ')                          // 5
                             + ReceiptFormat::groupedMoney(repairs->fieldByName(f(KvelRep::Price)).asCurrency()));
    printer.PrintReceiptLine(Kvel::tr("Date Entered:") + QLatin1Char(' ') + dateText(repairs->value(f(KvelRep::DateEntered))));
    printer.PrintReceiptLine(Kvel::tr("Date Promised:") + QLatin1Char(' ')
                             + dateText(repairs->value(f(KvelRep::DatePromised))));
    const QString telephone = text(KvelRep::Telephone);
    // The mask only dresses the digits for print, so 5550123456 comes out as (555) 012-3456. The
    // client lookup below needs the stored text, not this one.
    printer.PrintReceiptLine(Kvel::tr("Telephone") + QStringLiteral(": ")
                             + FormatMaskText(QStringLiteral("!\\(999\\) 000-0000;0; "), telephone));
    {                                                                                            // 6
        auto clients = OpenTable(db, f(KvelCus::TableName), f(KvelCus::ByClientTelephone), true);
        if (clients->findKey({telephone, store}))
            printer.PrintReceiptLine(Kvel::tr("Client Name:") + QLatin1Char(' ') + clients->value(f(KvelCus::Name)).toString());
    }
    printer.PrintReceiptLine(rule);                                                              // 7
    printer.PrintReceiptLine(text(KvelRep::Description));
    printer.PrintReceiptLine(rule);
    if (withSupplier) {                                                                          // 8
        // The code is printed as stored even if no supplier has it; the name line is added only
        // when the lookup by code and store succeeds.
        const QString code = text(KvelRep::SuppCode);
        printer.PrintReceiptLine(Kvel::tr("Repaired By:") + QLatin1Char(' ') + code);
        auto suppliers = OpenTable(db, f(KvelSup::TableName), f(KvelSup::BySupplierCode), true);
        if (suppliers->findKey({code, store}))
            printer.PrintReceiptLine(QStringLiteral("  ") + suppliers->value(f(KvelSup::Name)).toString());
        printer.PrintReceiptLine(Kvel::tr("Date Sent:") + QLatin1Char(' ') + dateText(repairs->value(f(KvelRep::DateSent))));  // 9
        printer.PrintReceiptLine(Kvel::tr("Date Received:") + QLatin1Char(' ')
                                 + dateText(repairs->value(f(KvelRep::DateReceived))));
        printer.PrintReceiptLine(rule);
        printer.PrintReceiptLine(text(KvelRep::SuppNotes));
        printer.PrintReceiptLine(rule);
    }
    // Ends what BeginReceipt started. The early returns all stand before BeginReceipt, so none of
    // them leaves a receipt half printed.
    printer.EndReceipt(false);                                                                   // 10
}
