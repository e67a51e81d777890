#!/usr/bin/env python3
# Independent reckoning of the shop's money rules with Python's decimal module, for the rules tests.
# Reads one case per line on standard input and writes one answer line per case:
#   taxes G P L D E gstTaxable pstTaxable fedRate provRate gstPstTaxable   ->  GST PST
#   discounted L E G P D T GB PB gstTaxable pstTaxable fedRate provRate gstPstTaxable  ->  L E G P
#   average q1..q5 c1..c5                                                 ->  cost
#   cents X                                                                ->  X rounded to cents
#   change lay t1 t2 total deposit a1 a2 a3 t3 rate1 rate2                 ->  change due
#   split amount fedRate provRate gstPstTaxable                            ->  net GST PST
#   checklines strict addDiscount extra target n, then n times
#       qty price retail rate max fixed                                    ->  extra warnings, then n times price rate
#   totals fed prov gp rate1 rate2 repair repGst repPst addDiscount n, then n times
#       qty price retail gst pst commission                                ->  SubTotal GST PST OrderTotal
#                                                                              TotalCurrency1 TotalCurrency2
#                                                                              Discount Commission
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


def rate_of(code, r1, r2):
    return r1 if code == 60 else r2 if code == 70 else Decimal(1)


def change(lay, t1, t2, total, deposit, a1, a2, a3, t3, r1, r2):
    due = deposit if lay else total
    c = currency(rate_of(t1, r1, r2) * a1 + rate_of(t2, r1, r2) * a2 + rate_of(t3, r1, r2) * a3 - due)
    if c < 0 and due > 0:
        return Decimal(0)
    if c > 0 and due < 0:
        return Decimal(0)
    return c


def split(amount, fed, prov, gp):
    if gp:
        net = dollar(amount / (1 + prov / 100) / (1 + fed / 100))
    else:
        net = dollar(amount / (1 + (fed + prov) / 100))
    gst = dollar(fed / 100 * net)
    pst = dollar(prov / 100 * (net + gst)) if gp else dollar(prov / 100 * net)
    if net + gst + pst != amount:
        net = amount - gst - pst
    return net, gst, pst


def checklines(strict, add_discount, extra, target, lines):
    # lines: dicts q, p, r, rate, max, fixed
    warnings = 0
    lines_total = fixed_total = retail_base = Decimal(0)
    for ln in lines:
        lines_total = currency(lines_total + ln["p"] * ln["q"])
        if ln["fixed"]:
            fixed_total = currency(fixed_total + ln["p"] * ln["q"])
        else:
            retail_base = currency(retail_base + ln["q"] * ln["r"])
    retail_base += extra
    lines_total += extra
    if retail_base == 0:
        return extra, warnings
    if lines_total != 0 and 1 - add_discount / lines_total != 0:
        target = currency(target / (1 - add_discount / lines_total))
    some_priced = past_hundred = False
    for ln in lines:
        if ln["fixed"] or ln["r"] == 0:
            continue
        if ln["p"] != 0:
            some_priced = True
        ln["p"] = dollar(ln["r"] * (target - fixed_total) / retail_base)
        ln["rate"] = currency((ln["r"] - ln["p"]) * 100 / ln["r"])
        if strict and ln["rate"] > ln["max"]:
            warnings += 1
            ln["rate"] = ln["max"]
            ln["p"] = dollar((1 - ln["max"] / 100) * ln["r"])
        if ln["rate"] > 100:
            warnings += 1
            ln["rate"] = ln["max"]
            ln["p"] = dollar((1 - ln["max"] / 100) * ln["r"])
            past_hundred = True
    if past_hundred:
        return extra, warnings
    if not some_priced and extra == 0:
        return extra, warnings + 1
    extra = dollar(extra * (target - fixed_total) / retail_base)
    if extra < 0:
        extra = Decimal(0)
    total = sum((dollar(ln["p"] * ln["q"]) for ln in lines), Decimal(0))
    if total + dollar(extra) == dollar(target):
        return extra, warnings
    for ln in lines:
        if ln["p"] == 0 or ln["q"] not in (1, -1) or ln["fixed"]:
            continue
        if strict and not (ln["rate"] < ln["max"] or ln["q"] < 0):
            continue
        remainder = target - extra - total
        old = dollar(ln["p"] * ln["q"])
        ln["p"] = currency((ln["p"] * ln["q"] + remainder) * ln["q"])
        ln["rate"] = currency((ln["r"] - ln["p"]) * 100 / ln["r"]) if ln["r"] != 0 else Decimal(0)
        if strict and ln["rate"] > ln["max"]:
            ln["rate"] = ln["max"]
            ln["p"] = dollar((1 - ln["max"] / 100) * ln["r"])
        total = total - old + dollar(ln["p"] * ln["q"])
        if total + dollar(extra) == dollar(target):
            break
    return extra, warnings


def totals(fed, prov, gp, r1, r2, repair, rep_g, rep_p, add_discount, lines):
    # lines: (q, p, r, gst, pst, commission)
    f = [Decimal(0)] * 5
    for q, p, r, g, ps, c in lines:
        ext = dollar(q * p)
        if g:
            f[0] += ext
        if ps:
            if gp and g:
                f[1] += (ext * (100 + fed)).to_integral_value(rounding=ROUND_HALF_EVEN) / 100
            else:
                f[1] += ext
        if c:
            f[2] += ext
        if q == q.to_integral_value():
            f[3] += r * q
        f[4] += ext
    lt = dollar(f[4])
    sub = lt + repair - add_discount
    gst, pst = taxes(dollar(f[0]), dollar(f[1]), lt, add_discount, repair, rep_g, rep_p, fed, prov, gp)
    total = sub + gst + pst
    c1 = dollar(total / r1) if r1 != 0 else Decimal(0)
    c2 = dollar(total / r2) if r2 != 0 else Decimal(0)
    return sub, gst, pst, total, c1, c2, dollar(f[3]) - lt, dollar(f[2])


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
    elif kind == "change":
        out = (change(a[0] != 0, int(a[1]), int(a[2]), *a[3:8], int(a[8]), a[9], a[10]),)
    elif kind == "split":
        out = split(a[0], a[1], a[2], a[3] != 0)
    elif kind == "checklines":
        n = int(a[4])
        lines = [dict(q=a[5 + 6 * i], p=a[6 + 6 * i], r=a[7 + 6 * i], rate=a[8 + 6 * i], max=a[9 + 6 * i],
                      fixed=a[10 + 6 * i] != 0) for i in range(n)]
        extra, warnings = checklines(a[0] != 0, a[1], a[2], a[3], lines)
        out = [extra, Decimal(warnings)]
        for ln in lines:
            out += [ln["p"], ln["rate"]]
    elif kind == "totals":
        n = int(a[9])
        lines = [(a[10 + 6 * i], a[11 + 6 * i], a[12 + 6 * i], a[13 + 6 * i] != 0, a[14 + 6 * i] != 0,
                  a[15 + 6 * i] != 0) for i in range(n)]
        out = totals(a[0], a[1], a[2] != 0, a[3], a[4], a[5], a[6] != 0, a[7] != 0, a[8], lines)
    else:
        raise SystemExit("unknown case " + kind)
    print(" ".join(text(x) for x in out))
