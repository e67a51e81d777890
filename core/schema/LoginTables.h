// Which tables the log-in verifies against their dictionaries in each program variant, in the order
// it checks them, with the caption it shows in its questions, the table component of the data
// module that stands for the table, and whether the table is opened after the check.
//
// Verification rules:
//  (1) variant 5 and variant 7 each run a short verification of their own; every other variant
//      runs the full one;
//  (2) in the full verification the sale, client, layaway, purchase-order, repair, time-sheet,
//      tracker and the client, supplier and repair label-format tables are checked only when the
//      variant is not 4, and the invoice tables only in variant 3;
//  (3) the earlier layouts "KvelSal01" and "KvelSld01" are never checked.
#pragma once

#include <QList>
#include <array>
#include <string_view>

enum class LoginVerification {
    Full,      // every variant but 5 and 7
    Variant5,
    Variant7,
};

enum class VariantCondition {
    Always,
    NotVariant4,
    Variant3Only,
};

struct LoginTableCheck {
    LoginVerification verification = LoginVerification::Full;
    VariantCondition condition = VariantCondition::Always;
    std::string_view tableName = {};
    std::string_view caption = {};
    std::string_view component = {};
    bool opened = true;
};

// Every check of the three verifications, each verification's checks in the order they run.
extern const std::array<LoginTableCheck, 31> LoginTableChecks;

LoginVerification loginVerification(int programVariant);

// The checks that the log-in runs in programVariant, in order.
QList<LoginTableCheck> loginTableChecks(int programVariant);
