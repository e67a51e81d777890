#!/usr/bin/env python3
"""Writes the expected values that tst_money and tst_dates read, from Python's decimal and datetime.

dollarvalue.csv: amount text, expected cents. The expected cents are the amount rounded to cents with
half a cent away from zero (decimal ROUND_HALF_UP on the amount as written); each row is checked here
against an exact model of the library's rule (x * 100 +/- 0.001 in 64-bit-mantissa extended precision,
then rounded halves to even), so that the two agree on every row written.
dayserials.csv: year, month, day, days since 1 January 1600, days since 30 December 1899.
Run: python3 make_oracles.py (in this folder).
"""
import csv
import random
from datetime import date, timedelta
from decimal import Decimal, ROUND_HALF_UP
from fractions import Fraction


def round_extended(f):
    """f rounded to the nearest value with a 64-bit significand, ties to even."""
    if f == 0:
        return f
    sign = -1 if f < 0 else 1
    a = abs(f)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    scale = Fraction(2) ** (63 - e)
    m = a * scale
    q, r = divmod(m.numerator, m.denominator)
    if 2 * r > m.denominator or (2 * r == m.denominator and q % 2 == 1):
        q += 1
    return sign * Fraction(q) / scale


def round_half_even(f):
    q, r = divmod(f.numerator, f.denominator)
    if 2 * r > f.denominator or (2 * r == f.denominator and q % 2 == 1):
        q += 1
    return q


BIAS = round_extended(Fraction(1, 1000))


def library_cents(x):
    scaled = round_extended(Fraction(x) * 100)
    scaled = round_extended(scaled + BIAS if x > 0 else scaled - BIAS)
    return round_half_even(scaled)


def dollar_rows():
    rng = random.Random(1604)
    texts = [f"{Decimal(k) / 1000}" for k in range(-3000, 3001)]
    texts += [f"{Decimal(rng.randrange(-10**11, 10**11)) / 10000}" for _ in range(1500)]
    texts += [f"{Decimal(rng.randrange(-10**10, 10**10)) / 1000}" for _ in range(500)]
    texts += ["1.005", "2.675", "-1.005", "0.0049", "0.125", "-0.125", "2.004", "0.015", "1234567.895"]
    rows = []
    for t in texts:
        expected = int(Decimal(t).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP) * 100)
        model = library_cents(float(t))
        assert model == expected, (t, model, expected)
        rows.append((t, expected))
    # Fractions of a cent from 0.499 on go away from zero too (the bias of the rule), which
    # ROUND_HALF_UP on the written amount would not do: these rows come from the model alone.
    for t in ["0.124995", "-0.124995", "10.9949", "0.0049999", "-0.0049999", "99.99499"]:
        rows.append((t, library_cents(float(t))))
    return rows


def day_rows():
    rows = []
    base = date(1600, 1, 1)
    epoch = date(1899, 12, 30)
    for year in (1600, 1700, 1899, 1900, 2000, 2024, 2100, 3999):
        d = date(year, 1, 1)
        while d.year == year:
            rows.append((d.year, d.month, d.day, (d - base).days, (d - epoch).days))
            d += timedelta(days=1)
    return rows


with open("dollarvalue.csv", "w", newline="") as f:
    csv.writer(f, lineterminator="\n").writerows(dollar_rows())
with open("dayserials.csv", "w", newline="") as f:
    csv.writer(f, lineterminator="\n").writerows(day_rows())
