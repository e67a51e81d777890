// The symbology list: name, digits-only rule, ratio range and drawing kind of each type number.
#include "BarcodeTypes.h"

namespace {

// Symbology list, by type number.
constexpr SymbologyInfo Symbologies[BarcodeTypeCount] = {
    {.name = "2_5_interleaved", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = false},
    {.name = "2_5_industrial", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = false},
    {.name = "2_5_matrix", .digitsOnly = true, .ratioMin = 2.25, .ratioMax = 3.0, .moduleBased = false},
    {.name = "Code39", .digitsOnly = false, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = false},
    {.name = "Code39 Extended", .digitsOnly = false, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = false},
    {.name = "Code128A", .digitsOnly = false, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
    {.name = "Code128B", .digitsOnly = false, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
    {.name = "Code128C", .digitsOnly = true, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
    {.name = "Code93", .digitsOnly = false, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
    {.name = "Code93 Extended", .digitsOnly = false, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
    {.name = "MSI", .digitsOnly = true, .ratioMin = 0, .ratioMax = 0, .moduleBased = false},
    {.name = "PostNet", .digitsOnly = true, .ratioMin = 0, .ratioMax = 0, .moduleBased = false},
    {.name = "Codebar", .digitsOnly = false, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = false},
    {.name = "EAN8", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = true},
    {.name = "EAN13", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = true},
    {.name = "UPC_A", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = true},
    {.name = "UPC_E0", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = true},
    {.name = "UPC_E1", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = true},
    {.name = "UPC Supp2", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = true},
    {.name = "UPC Supp5", .digitsOnly = true, .ratioMin = 2.0, .ratioMax = 3.0, .moduleBased = true},
    {.name = "EAN128A", .digitsOnly = false, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
    {.name = "EAN128B", .digitsOnly = false, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
    {.name = "EAN128C", .digitsOnly = true, .ratioMin = 0, .ratioMax = 0, .moduleBased = true},
};

} // namespace

// The type number is used directly as the position in Symbologies, so the rows must stay in the
// order of the TBarcodeType values; a row moved or inserted in the middle would silently give
// later types another type's name, ratio range and drawing kind. The pointer refers to a constant
// table that lives as long as the program, so callers may keep it and must not delete it.
const SymbologyInfo* symbologyInfo(TBarcodeType type)
{
    // The enum's underlying type is int, so a cast can put a number without an enumerator into it;
    // as a signed int, a negative one stays negative for the test below.
    const int n = int(type);
    // Both bounds are tested before the address is formed: 14 gives the EAN13 row, 22 the last
    // row, and -1 or 23 nullptr. A new type needs its row and a higher BarcodeTypeCount together,
    // since a raised count alone leaves a zeroed row whose name is null.
    return n >= 0 && n < BarcodeTypeCount ? &Symbologies[n] : nullptr;
}
