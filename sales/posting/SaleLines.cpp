// The layout of the sale screen's memory table of lines.
#include "SaleLines.h"

// Builds a fresh description on each call, so a caller may change its own. The field names are the
// constants that copyLineFields reads, and a line table lacking one of them cannot be posted.
TableDictionary SaleLines::dictionary()
{
    TableDictionary d;
    // LinesCopy takes over a table's dictionary but replaces this name with a temporary one.
    d.tableName = QStringLiteral("SaleLines");
    d.fields = {
        FieldDef{.name = Code, .type = FieldType::ShortString, .size = 15},
        FieldDef{.name = Description, .type = FieldType::ShortString, .size = 40},
        FieldDef{.name = RetailPrice, .type = FieldType::Currency, .size = 16},
        FieldDef{.name = MaxDiscount, .type = FieldType::Double},
        FieldDef{.name = Commission, .type = FieldType::Boolean, .defaultValue = false},
        FieldDef{.name = Quantity, .type = FieldType::Double},
        FieldDef{.name = DiscountRate, .type = FieldType::Double},
        FieldDef{.name = Price, .type = FieldType::Currency, .size = 16},
        FieldDef{.name = AddDiscount, .type = FieldType::Currency, .size = 16},
        FieldDef{.name = GSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
        FieldDef{.name = PSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    };
    return d;
}
