// Puts the entry dialogs behind the item window's "Transactions" commands, and the transaction details
// behind the Transactions rows of the item and supplier windows.
#pragma once

void RegisterTransactionEntries();
