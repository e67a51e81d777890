#!/usr/bin/env python3
# Independent reckoning of the item revision's price rule with Python's decimal module.
# One case per line on standard input: base factor roundTo remove (decimal texts); one price per line
# on standard output, with four decimals.
#   price = Int(round4(base x factor) / roundTo + 0.5) x roundTo - remove
# where round4 rounds to the ten-thousandth with halves to even and Int cuts toward zero.
import sys
from decimal import Decimal, getcontext, ROUND_DOWN, ROUND_HALF_EVEN

getcontext().prec = 80
TEN_THOUSANDTH = Decimal("0.0001")

for line in sys.stdin:
    if not line.strip():
        continue
    base, factor, step, remove = (Decimal(t) for t in line.split())
    product = (base * factor).quantize(TEN_THOUSANDTH, rounding=ROUND_HALF_EVEN)
    steps = (product / step + Decimal("0.5")).to_integral_value(rounding=ROUND_DOWN)
    price = (steps * step - remove).quantize(TEN_THOUSANDTH, rounding=ROUND_HALF_EVEN)
    print(f"{price:.4f}")
