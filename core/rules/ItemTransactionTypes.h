// The kinds of item transaction ("Type" of "KvelItr") and their names, as the transaction viewer, the
// item window's transactions tab and the reports show them.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace ItemTransactionType {
inline constexpr int Correction = 0;
inline constexpr int Purchase = 1;
inline constexpr int Sale = 2;
inline constexpr int Adjustment = 3;
inline constexpr int PhysicalInventory = 4;
inline constexpr int Production = 5;
inline constexpr int Transfer = 6;
} // namespace ItemTransactionType

// The seven names in English, by type; each at most 20 characters.
inline constexpr std::array<const char*, 7> ItemTransactionTypeNames = {
    "Correction", "Purchase", "Sale", "Adjustment", "Phy. Inv.", "Production", "Transfer",
};

// The name of a type in the language in force; an empty text for a number that is no type.
QString ItemTransactionTypeName(int type);
// The seven names in the language in force, by type.
QStringList ItemTransactionTypeNameList();
