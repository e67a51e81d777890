// The rows of the "Remote" window's two grids, kept in memory tables (on the in-memory database) made
// by the window and dropped when it closes.
#pragma once

#include "Dictionary.h"
#include "GridModel.h"
#include "RemoteInquiry.h"

class Table;

// The colours of the rows that stand out.
inline const RowColours AvailableColours = {.text = QColor(255, 255, 255), .background = QColor(0, 128, 0)};
inline const RowColours NoAnswerColours = {.text = QColor(255, 255, 255), .background = QColor(255, 0, 0)};

namespace RemoteStockGrid {
inline constexpr char StoreName[] = "StoreName";
inline constexpr char IPAddress[] = "IPAddress";
inline constexpr char Telephone[] = "Telephone";
inline constexpr char RegPrice[] = "RegPrice";
inline constexpr char QtyOnHand[] = "QtyOnHand";
inline constexpr char QtyOrdered[] = "QtyOrdered";
inline constexpr char QtyLayaway[] = "QtyLayaway";
inline constexpr char Available[] = "Available";
inline constexpr char QtyAvailable[] = "QtyAvailable"; // not shown
TableDictionary dictionary(const QString& tableName);
void append(Table& table, const RemoteStockRow& row);
// A row that has the item on hand is white on green, one whose store did not answer white on red;
// the values are those of ColourFields.
inline const QStringList ColourFields = {QtyOnHand, Available};
std::optional<RowColours> rowColours(const QVariantList& values);
} // namespace RemoteStockGrid

namespace RemoteCreditGrid {
inline constexpr char StoreName[] = "StoreName";
inline constexpr char IPAddress[] = "IPAddress";
inline constexpr char Telephone[] = "Telephone";
inline constexpr char Date[] = "Date";
inline constexpr char Client[] = "Client";
inline constexpr char Received[] = "Received";
inline constexpr char Amount[] = "Amount";
inline constexpr char Status[] = "Status";
TableDictionary dictionary(const QString& tableName);
void append(Table& table, const RemoteCreditRow& row);
// An available credit note is white on green, a store that did not answer white on red.
inline const QStringList ColourFields = {Status};
std::optional<RowColours> rowColours(const QVariantList& values);
} // namespace RemoteCreditGrid
