#!/usr/bin/env python3
# Independent reckoning of the shop's money rules with Python's decimal module, for the rules tests.
# Reads one case per line on standard input and writes one answer line per case:
#   taxes G P L D E gstTaxable pstTaxable fedRate provRate gstPstTaxable   ->  GST PST
#   discounted L E G P D T GB PB gstTaxable pstTaxable fedRate provRate gstPstTaxable  ->  L E G P
#   average q1..q5 c1..c5                                                 ->  cost
#   cents X                                                                ->  X rounded to cents
# Money is read and written as decimal text; flags as 0/1; rates as the shortest text of the double.
import sys
from decimal import Decimal, getcontext, ROUND_HALF_EVEN

getcontext().prec = 80
CENT_NUDGE = Decimal("0.001")


def dollar(x):
    # cents = x * 100 +/- 0.001, to the nearest integer with halves to even
    n = (x * 100 + (CENT_NUDGE if x > 0 else -CENT_NUDGE)).to_integral_value(rounding=ROUND_HALF_EVEN)
    return n / 100


def currency(x):
    return x.quantize(Decimal("0.0001"), rounding=ROUND_HALF_EVEN)


def taxes(g, p, l, d, e, gt, pt, fed, prov, gp):
    if l != 0:
        g = currency(g * (l - d) / l)
        p = currency(p * (l - d) / l)
    if gt:
        g += e
    if pt:
        p += e
        if gt and gp:
            p += dollar(e * fed / 100)
    return dollar(g * fed / 100), dollar(p * prov / 100)


def discounted(l, e, G, P, d, t, gb, pb, gt, pt, fed, prov, gp):
    s = l + e + G + P
    to_pay = l - d + e + G + P
    if s != 0 and to_pay == 0:
        return l, e, G, P
    scaled = (lambda x: Decimal(0)) if s == 0 else (lambda x: dollar(t * x / to_pay))
    l2, e2 = scaled(l), scaled(e)
    g2, p2 = taxes(scaled(gb), scaled(pb), l2, scaled(d), e2, gt, pt, fed, prov, gp)
    return l2, e2, g2, p2


def average(qs, cs):
    qs = [q.to_integral_value(rounding=ROUND_HALF_EVEN) for q in qs]
    total = sum(qs)
    if total == 0:
        return Decimal(0)
    return currency(sum(q * c for q, c in zip(qs, cs)) / total)


def text(x):
    return format(x.normalize() if x != 0 else Decimal(0), "f")


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    kind, a = f[0], [Decimal(x) for x in f[1:]]
    if kind == "taxes":
        out = taxes(*a[:5], a[5] != 0, a[6] != 0, a[7], a[8], a[9] != 0)
    elif kind == "discounted":
        out = discounted(*a[:8], a[8] != 0, a[9] != 0, a[10], a[11], a[12] != 0)
    elif kind == "average":
        out = (average(a[:5], a[5:]),)
    elif kind == "cents":
        out = (dollar(a[0]),)
    else:
        raise SystemExit("unknown case " + kind)
    print(" ".join(text(x) for x in out))
