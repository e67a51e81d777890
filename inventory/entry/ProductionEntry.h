// The entry of a production ("Enter Production"): the product, the date, the reference and the quantity
// made, the component lines in a memory table with the cost each would take, and the unit cost of the
// product worked out from them.
//
// Production entry rules:
//  (1) a line names an active item other than the product; an empty code is refused with "You must
//      select an item code.", the product's own with "<code> is not a valid item.", and either way the
//      line is given up (RestartLine). A stored line whose code is no active item is deleted;
//  (2) a line's quantity is a whole number of 0 or more (a negative one becomes 0);
//  (3) a line's cost is the one its item's stored slots would give for its quantity on its own, oldest
//      lot first, the part the slots do not cover at the item's recent cost; 0 for an item not found;
//  (4) the unit cost is the lines' cost / the quantity made, to four decimals, and stays as it was for
//      a quantity of 0; the total is quantity x unit cost;
//  (5) posting a quantity of 0 asks first ("Warning"); the production then runs in one posting
//      frame (RunEntryPosting): its failure keeps the window and its lines.
#pragma once

#include "EntryPosting.h"

#include <functional>
#include <memory>

class TData;
class Table;

// The fields of the component lines.
namespace ProDataFields {
inline constexpr char RecID[] = "RecID";
inline constexpr char Item[] = "Item";               // the code chosen
inline constexpr char Code[] = "Code";               // the active item's code found for it
inline constexpr char Description[] = "Description"; // its Description1
inline constexpr char Quantity[] = "Quantity";
inline constexpr char TotalCost[] = "TotalCost";
} // namespace ProDataFields

class ProductionEntry {
public:
    explicit ProductionEntry(TData& data);
    ~ProductionEntry();
    ProductionEntry(const ProductionEntry&) = delete;
    ProductionEntry& operator=(const ProductionEntry&) = delete;

    // The product on which items stands, today; no lines.
    void enterProduction(Table& items);

    const QString& code() const { return m_code; }
    QString shownCode() const;
    QString description;
    QString dateText;
    QString reference;
    double quantity = 0;

    Currency unitCost() const { return m_unitCost; }
    Currency totalCost() const { return m_totalCost; }
    // Rule (4), after every change of the lines and when the quantity box is left.
    void calculateUnitCost();

    // The lines, and the active items they are chosen from (by item code).
    Table& ProData() { return *m_lines; }
    Table& ItmFile() { return *m_items; }

    // Entering the grid: a line is appended when there is none.
    void EnterLines();
    // Asked when a line is refused (rule 1); the window calls RestartLine once the post has unwound.
    std::function<void()> onRestartLine;
    void RestartLine();

    // The lines' quantities and costs, as the footer sums them.
    double linesQuantity() const;
    Currency linesCost() const;
    // Rule (3).
    Currency lineCost(const QString& itemCode, double qty) const;
    // The lines' costs read again (the items' slots may have moved since).
    void refreshLineCosts();

    // "Post Production": a pending line is stored first; Declined for No to a question.
    EntryPostResult post(const PostingNotice& notice);

private:
    void beforePost(Table& lines);

    enum class Refusal { None, Cancel, Drop };

    TData& m_data;
    EntryDefaults m_defaults;
    QString m_code;
    Currency m_unitCost;
    Currency m_totalCost;
    std::unique_ptr<Table> m_lines;
    std::unique_ptr<Table> m_items;
    std::unique_ptr<Table> m_costItems;
    Refusal m_refusal = Refusal::None;
};
