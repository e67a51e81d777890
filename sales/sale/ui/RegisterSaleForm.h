// Puts the sale screen behind the till's links: a posted sale opened from the client, layaway, repair
// and transaction windows (the transaction details' "&Invoice" too), and the pickup sale of a repair.
#pragma once

#include <QString>

class QWidget;
class TSaleForm;

void RegisterSaleForm();

// A posted sale in view mode, or its window brought forward; false when it is not found.
bool OpenPostedSale(const QString& receiptNo, int storeNo);
// A new sale window after the sale log-in; nullptr when the log-in was refused.
TSaleForm* CreateSaleForm(QWidget* owner);
// Shows a new sale window as the program places it (an MDI child, else a window of its own).
void ShowSaleForm(TSaleForm* form);
