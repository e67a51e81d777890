// The business rules and the tracker on the program's shared data components (TData): the company
// and defaults records of CmpFile and DefFile, the active user of UsrFile, the tracker VYRTrk and the
// connection dbKvel. Windows and the posting engine call these; the routines they rest on take their
// records as parameters (RecordRules.h, Tracker.h).
#pragma once

#include "RecordRules.h"
#include "Tracker.h"

// The taxes of a sale at the company's rates (ComputeSaleTaxes of SaleTaxes.h).
void ComputeSaleTaxes(Currency& gst, Currency& pst, bool gstTaxable, Currency gstBase, Currency pstBase,
    Currency linesTotal, Currency discount, Currency extraAmount, bool pstTaxable);
// The sale scaled to the total typed, at the company's rates (ComputeDiscountedTaxes of SaleTaxes.h).
void ComputeDiscountedTaxes(Currency& linesTotal, Currency& extraAmount, Currency& gst, Currency& pst,
    Currency discount, Currency targetTotal, Currency gstBase, Currency pstBase, bool gstTaxable, bool pstTaxable);

Currency ItemRetailPrice(Table& item);
QString FormatItemCode(const QString& code);
QString ItemCodeEditMask();
QString DescriptionLabel(int n, Table& item);
QString PaymentTypeName(int code);

// The movement of an item after a moment, on dbKvel. For an item that does not exist the user is told
// "Problem" and both results are 0.
void ItemMovementSince(const QString& code, int storeNo, double& qty, const QDateTime& after, Currency& amount);

// The tracker row of an event, by the active user, on VYRTrk.
void WriteTrackerEvent(const QString& reference, const QString& extra, int code);
