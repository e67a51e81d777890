// The price rule of the item-file revision: a new price from a base price, a factor, a rounding step
// and an amount taken off, reckoned exactly (no binary fractions), so that a product that should land
// on a whole step never falls one step short.
//
// Price rule:
//  (1) B x F is rounded to the ten-thousandth, an exact half to the even one;
//  (2) it is divided by the step R, 0.5 is added and the result is cut toward zero to a whole number of
//      steps;
//  (3) that many steps, less the amount removed, is the price (exact in ten-thousandths).
#pragma once

#include "Currency.h"

// The new price (rules 1 to 3). The factor is read as the shortest decimal that gives it back (1.1 is
// eleven tenths). Raises EConvertError for a step that is not above zero or a result too large.
Currency revisePrice(Currency base, double factor, Currency roundTo, Currency remove);
