#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into tests/fuzz/corpus/TARGET/.

The conversion targets read the layout described in fuzz_input.h: ten raw
bytes of the value, a control byte, ndigit and a 16-bit parameter; the
format targets (format_fuzz.cpp) the same with 16 bytes of a binary128 or
double-double value.  The seeds are the header's worked cases, every class
of encoding, ties, cuts and extreme digit counts; the value parser's seeds
are texts of each kind it reads or refuses.  Run it again after changing a
layout: it rewrites the directories whole.
"""
import os
import shutil
import struct
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

INT_MIN, INT_MAX = -2**31, 2**31 - 1
INT_BIT = 1 << 63
BIAS, SIG_BITS = 16383, 64
MIN_SCALE = -16445  # the scale of subnormals: significand * 2^-16445

NEAREST, UPWARD, DOWNWARD, TOWARD_ZERO = range(4)  # fuzz::Environment order
PC_SINGLE, PC_DOUBLE, PC_EXTENDED = 0, 2, 3         # x87 precision control
LEN_EXACT, LEN_ONE_SHORT, LEN_AMPLE, LEN_TINY, LEN_STATIC, LEN_ANY, LEN_NULL = range(7)
LOCALE_C, LOCALE_COMMA, LOCALE_TWO_BYTES = 0, 1, 2
FIT_TEXT, PER_THREAD = 4, 8  # qgcvt's buffer and locale choices, control bits 6 and 7


def nearest_binary(x, sig_bits, min_scale):
    """|x| > 0 rounded to q * 2^scale, q < 2^sig_bits, ties to even."""
    e = x.numerator.bit_length() - x.denominator.bit_length()
    while Fraction(2) ** e > x:
        e -= 1
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    scale = max(e - (sig_bits - 1), min_scale)
    q, r = divmod(x / Fraction(2) ** scale, 1)
    q = int(q)
    if r > Fraction(1, 2) or (r == Fraction(1, 2) and q & 1):
        q += 1
    if q >> sig_bits:
        q >>= 1
        scale += 1
    return q, scale


def nearest(x):
    """The encoding (se, mant) nearest to x, ties to even, as a compiler gives it."""
    x = Fraction(x)
    neg = x < 0
    x = abs(x)
    if x == 0:
        return (0x8000 if neg else 0, 0)
    q, scale = nearest_binary(x, SIG_BITS, MIN_SCALE)
    exp = scale + (SIG_BITS - 1) + BIAS if q & INT_BIT else 0
    return ((0x8000 if neg else 0) | exp, q)


def raw(se, mant):
    return (se, mant)


VALUES = {
    "9.99": nearest(Fraction("9.99")),
    "1234.5678": nearest(Fraction("1234.5678")),
    "0.0006": nearest(Fraction("0.0006")),
    "third": nearest(Fraction(1, 3)),
    "minus-third": nearest(Fraction(-1, 3)),
    "one": raw(0x3FFF, INT_BIT),
    "2.5": nearest(Fraction(5, 2)),
    "0.125": nearest(Fraction(1, 8)),
    "minus-1.5": nearest(Fraction(-3, 2)),
    "1e21": nearest(10**21),
    "1e-5": nearest(Fraction(1, 10**5)),
    "0.1": nearest(Fraction(1, 10)),
    "2^64-1": raw(0x403E, (1 << 64) - 1),
    "zero": raw(0x0000, 0),
    "minus-zero": raw(0x8000, 0),
    "smallest-subnormal": raw(0x0000, 1),
    "largest-subnormal": raw(0x0000, INT_BIT - 1),
    "smallest-normal": raw(0x0001, INT_BIT),
    "largest": raw(0x7FFE, (1 << 64) - 1),
    "minus-largest": raw(0xFFFE, (1 << 64) - 1),
    "inf": raw(0x7FFF, INT_BIT),
    "minus-inf": raw(0xFFFF, INT_BIT),
    "quiet-nan": raw(0x7FFF, INT_BIT | 1 << 62),
    "signalling-nan": raw(0x7FFF, INT_BIT | 1),
    "minus-nan-payload": raw(0xFFFF, INT_BIT | 1 << 62 | 0x1234),
    "pseudo-infinity": raw(0x7FFF, 0),
    "pseudo-nan": raw(0x7FFF, 1),
    "pseudo-zero": raw(0x3FFF, 0),
    "unnormal": raw(0x3FFF, INT_BIT >> 1),
    "pseudo-denormal": raw(0x0000, INT_BIT | 0x123456789),
    "minus-pseudo-denormal": raw(0x8000, INT_BIT),
    "1e4932": nearest(10**4932),
    "1e-4950": nearest(Fraction(1, 10**4950)),
    "5e-324": nearest(Fraction(5, 10**324)),
}


def conversion(value, mode=NEAREST, pc=PC_EXTENDED, bits4=0, ndigit=6, param=0):
    se, mant = VALUES[value]
    control = mode | pc << 2 | bits4 << 4
    return (struct.pack("<QHB", mant, se, control) + struct.pack("<i", ndigit) +
            struct.pack("<H", param))


def reentrant(value, fcvt, ndigit, len_rule=LEN_EXACT, mode=NEAREST, pc=PC_EXTENDED,
              param=0):
    return conversion(value, mode, pc, (1 if fcvt else 0) | len_rule << 1, ndigit, param)


def reentrant_seeds():
    e, f = False, True
    seeds = {
        # The header's worked cases.
        "ecvt-9.99-2-carries": reentrant("9.99", e, 2),
        "fcvt-1234.5678-2": reentrant("1234.5678", f, 2),
        "fcvt-0.0006-3": reentrant("0.0006", f, 3),
        "ecvt-zero-5": reentrant("zero", e, 5),
        "ecvt-third-0-decpt-only": reentrant("third", e, 0),
        "fcvt-zero-places": reentrant("zero", f, 4),
        "fcvt-minus-zero-negative-places": reentrant("minus-zero", f, -3),
        # Ties and directed modes.
        "fcvt-2.5-0-tie-to-even": reentrant("2.5", f, 0),
        "ecvt-0.125-2-tie": reentrant("0.125", e, 2),
        "fcvt-minus-1.5-0-upward": reentrant("minus-1.5", f, 0, mode=UPWARD),
        "fcvt-minus-1.5-0-downward": reentrant("minus-1.5", f, 0, mode=DOWNWARD),
        "ecvt-third-20-toward-zero": reentrant("third", e, 20, mode=TOWARD_ZERO),
        "ecvt-0.1-25-upward": reentrant("0.1", e, 25, mode=UPWARD),
        "fcvt-1e21-negative-places": reentrant("1e21", f, -19, mode=DOWNWARD),
        "ecvt-2^64-1-19": reentrant("2^64-1", e, 19),
        "fcvt-1e-5-4-rounds-away": reentrant("1e-5", f, 4, mode=UPWARD),
        # Precision control other than extended must not change a digit.
        "ecvt-third-21-single-precision": reentrant("third", e, 21, pc=PC_SINGLE),
        "fcvt-0.1-30-double-precision": reentrant("0.1", f, 30, pc=PC_DOUBLE),
        # Cuts: one short, tiny buffers, the static size, null pointers.
        "ecvt-third-20-one-short": reentrant("third", e, 20, LEN_ONE_SHORT),
        "fcvt-9.99-1-one-short": reentrant("9.99", f, 1, LEN_ONE_SHORT),
        "ecvt-third-5000-static-size": reentrant("third", e, 5000, LEN_STATIC),
        "fcvt-largest-20-static-size": reentrant("largest", f, 20, LEN_STATIC),
        "fcvt-largest-10-exact": reentrant("largest", f, 10),
        "ecvt-inf-len-3": reentrant("inf", e, 3, LEN_TINY, param=3),
        "fcvt-nan-len-4": reentrant("quiet-nan", f, 3, LEN_TINY, param=4),
        "ecvt-third-len-0": reentrant("third", e, 3, LEN_TINY, param=0),
        "fcvt-third-len-1": reentrant("third", f, 3, LEN_TINY, param=1),
        "ecvt-null-buf": reentrant("third", e, 3, LEN_NULL, param=0),
        "fcvt-null-decpt": reentrant("third", f, 3, LEN_NULL, param=1),
        "ecvt-null-sign": reentrant("third", e, 3, LEN_NULL, param=2),
        "fcvt-third-ample": reentrant("third", f, 12, LEN_AMPLE, param=5),
        "ecvt-1e4932-any-len": reentrant("1e4932", e, 9000, LEN_ANY, param=7000),
        # Extreme digit counts.
        "ecvt-third-int-max": reentrant("third", e, INT_MAX, LEN_ANY, param=100),
        "ecvt-third-int-min": reentrant("third", e, INT_MIN),
        "fcvt-third-int-max": reentrant("third", f, INT_MAX, LEN_ANY, param=64),
        "fcvt-largest-int-min": reentrant("largest", f, INT_MIN),
        "fcvt-third-1-minus-int-max": reentrant("third", f, 1 - INT_MAX),
        "fcvt-smallest-subnormal-5000": reentrant("smallest-subnormal", f, 5000),
        "ecvt-smallest-subnormal-8000": reentrant("smallest-subnormal", e, 8000, mode=UPWARD),
        "fcvt-1e-4950-4951-upward": reentrant("1e-4950", f, 4951, mode=UPWARD),
        "ecvt-5e-324-40": reentrant("5e-324", e, 40),
    }
    # Every class of encoding once.
    for i, name in enumerate(("minus-third", "one", "zero", "largest-subnormal",
                              "smallest-normal", "minus-largest", "minus-inf",
                              "signalling-nan", "minus-nan-payload", "pseudo-infinity",
                              "pseudo-nan", "pseudo-zero", "unnormal", "pseudo-denormal",
                              "minus-pseudo-denormal")):
        if i % 2:
            seeds["fcvt-%s-6" % name] = reentrant(name, f, 6, mode=DOWNWARD)
        else:
            seeds["ecvt-%s-21" % name] = reentrant(name, e, 21)
    return seeds


def static_pair_seeds():
    seeds = {}
    for name, ndigit in (("9.99", 2), ("third", 21), ("third", 5000), ("largest", 20),
                         ("largest", 10), ("smallest-subnormal", 5000), ("zero", 0),
                         ("inf", 6), ("pseudo-nan", 6), ("pseudo-denormal", 30),
                         ("minus-1.5", 0), ("third", INT_MAX), ("third", INT_MIN),
                         ("1e4932", -4000), ("1e-4950", 4951)):
        seeds["%s-%d" % (name, ndigit)] = conversion(name, ndigit=ndigit)
        seeds["%s-%d-fcvt-first-upward" % (name, ndigit)] = conversion(
            name, UPWARD, bits4=1, ndigit=ndigit)
    return seeds


def qgcvt_seeds():
    seeds = {}
    cases = (("1234.5678", 10), ("1e-5", 3), ("1e21", 21), ("third", 30), ("0.1", 17),
             ("9.99", 2), ("minus-zero", 6), ("largest", 4949), ("smallest-subnormal", 12000),
             ("inf", 6), ("minus-nan-payload", 6), ("pseudo-infinity", 6), ("unnormal", 6),
             ("pseudo-denormal", 21), ("minus-pseudo-denormal", 6), ("2.5", 1),
             ("third", 0), ("third", -1), ("third", INT_MIN), ("1e-4950", 40))
    for name, ndigit in cases:
        seeds["%s-%d" % (name, ndigit)] = conversion(name, ndigit=ndigit)
    for locale, tag in ((LOCALE_COMMA, "comma"), (LOCALE_TWO_BYTES, "two-byte-point")):
        for name, ndigit in (("1234.5678", 10), ("1e-5", 3), ("third", 40), ("largest", 6)):
            seeds["%s-%d-%s" % (name, ndigit, tag)] = conversion(name, bits4=locale,
                                                                 ndigit=ndigit)
    # A buffer of exactly the text, a thread locale over another process one,
    # and counts past every significant digit.
    for name, ndigit in (("third", 30), ("largest", 4949), ("smallest-subnormal", 20000),
                         ("1e-5", INT_MAX), ("pseudo-denormal", INT_MAX)):
        seeds["%s-%d-text-size" % (name, ndigit)] = conversion(name, bits4=FIT_TEXT,
                                                               ndigit=ndigit)
    for locale, tag in ((LOCALE_C, "c"), (LOCALE_COMMA, "comma"),
                        (LOCALE_TWO_BYTES, "two-byte-point")):
        seeds["1234.5678-10-thread-%s" % tag] = conversion("1234.5678",
                                                           bits4=locale | PER_THREAD,
                                                           ndigit=10)
    seeds["third-30-upward"] = conversion("third", UPWARD, ndigit=30)
    seeds["minus-1.5-0-downward-single-precision"] = conversion("minus-1.5", DOWNWARD,
                                                                PC_SINGLE, ndigit=0)
    return seeds


def qcvt_value_seeds():
    texts = {
        "decimal": b"1234.5678",
        "negative-exponent": b"-1e-4000",
        "hex-float": b"0x1.8p3",
        "negative-hex-float": b"-0x1p3",
        "inf": b"inf",
        "minus-inf": b"-inf",
        "nan": b"nan",
        "nan-payload": b"nan(0x123)",
        "raw-quiet-nan": b"0x7fff:c000000000000000",
        "raw-negative-zero": b"0x8000:0",
        "raw-pseudo-denormal": b"0x0000:8000000000000001",
        "raw-upper-case": b"0X7FFE:FFFFFFFFFFFFFFFF",
        "raw-short-fields": b"0x1:1",
        "raw-too-many-exponent-digits": b"0x12345:0",
        "raw-too-many-significand-digits": b"0x3fff:80000000000000000",
        "raw-no-significand": b"0x3fff:",
        "raw-no-exponent": b"0x:8000000000000000",
        "raw-negative": b"-0x3fff:8000000000000000",
        "raw-junk-after": b"0x3fff:8000000000000000z",
        "surrounding-blanks": b" \t 1.5 \r\n",
        "blank-raw": b"\v0x4000:c000000000000000\f",
        "all-blank": b" \t ",
        "empty": b"",
        "overflow": b"1e5000",
        "underflow-to-zero": b"1e-5000",
        "subnormal": b"1e-4940",
        "zero": b"0",
        "junk": b"1.5abc",
        "inner-blank": b"1 5",
        "nul-inside": b"1.5\x00junk",
        "non-printable": b"\x01\x7f\xff",
        "long": b"9" * 80,
        "long-hex": b"0x" + b"f" * 70 + b"p-1",
        "lone-minus": b"-",
        "comma-point": b"1,5",
    }
    return texts


# ---- binary128 and double-double (format_fuzz.cpp) ------------------------
Q_BIAS, Q_SIG_BITS, Q_MIN_SCALE = 16383, 113, -16494
LEN_GENERAL = 7  # qgcvt instead of qecvt_r / qfcvt_r


def quad(x):
    """The binary128 bits nearest to x, ties to even."""
    x = Fraction(x)
    neg = x < 0
    x = abs(x)
    if x == 0:
        return (1 << 127) if neg else 0
    q, scale = nearest_binary(x, Q_SIG_BITS, Q_MIN_SCALE)
    field = scale - Q_MIN_SCALE + 1 if q >> (Q_SIG_BITS - 1) else 0
    frac = q & ((1 << (Q_SIG_BITS - 1)) - 1)
    return (1 << 127 if neg else 0) | field << 112 | frac


def quad_raw(field, frac, neg=False):
    return (1 << 127 if neg else 0) | field << 112 | frac


def double_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def dd(hi, lo):
    """A double-double's 16 bytes from its halves, floats or raw bits."""
    hi = hi if isinstance(hi, int) else double_bits(hi)
    lo = lo if isinstance(lo, int) else double_bits(lo)
    return struct.pack("<QQ", hi, lo)


def quad_bytes(bits):
    return struct.pack("<QQ", bits & (2**64 - 1), bits >> 64)


def format_case(value, fcvt=False, ndigit=6, len_rule=LEN_EXACT, mode=NEAREST,
                pc=PC_EXTENDED, param=0):
    control = mode | pc << 2 | (1 if fcvt else 0) << 4 | len_rule << 5
    return value + struct.pack("<B", control) + struct.pack("<i", ndigit) + struct.pack("<H", param)


def format_seeds(values, worked):
    """Every value in a few calls, and the worked cases."""
    e, f = False, True
    seeds = {}
    for name, value in values.items():
        seeds["ecvt-%s-21" % name] = format_case(value, e, 21)
        seeds["fcvt-%s-6-downward" % name] = format_case(value, f, 6, mode=DOWNWARD)
        seeds["qgcvt-%s-17" % name] = format_case(value, ndigit=17, len_rule=LEN_GENERAL)
    for name, (value, fcvt, ndigit, rule, mode, param) in worked.items():
        seeds[name] = format_case(values[value], fcvt, ndigit, rule, mode, param=param)
    return seeds


def binary128_seeds():
    ones = (1 << 112) - 1
    values = {
        "0.1": quad_bytes(quad(Fraction(1, 10))),
        "third": quad_bytes(quad(Fraction(1, 3))),
        "minus-1.5": quad_bytes(quad(Fraction(-3, 2))),
        "2.5": quad_bytes(quad(Fraction(5, 2))),
        "0.125": quad_bytes(quad(Fraction(1, 8))),
        "1e4932": quad_bytes(quad(10**4932)),
        "zero": quad_bytes(0),
        "minus-zero": quad_bytes(1 << 127),
        "smallest-subnormal": quad_bytes(1),
        "largest-subnormal": quad_bytes(ones),
        "smallest-normal": quad_bytes(quad_raw(1, 0)),
        "longest-expansion": quad_bytes(quad_raw(1, ones)),
        "largest": quad_bytes(quad_raw(0x7FFE, ones)),
        "below-one": quad_bytes(quad_raw(0x3FFE, ones, neg=True)),
        "inf": quad_bytes(quad_raw(0x7FFF, 0)),
        "minus-inf": quad_bytes(quad_raw(0x7FFF, 0, neg=True)),
        "quiet-nan": quad_bytes(quad_raw(0x7FFF, 1 << 111)),
        "signalling-nan": quad_bytes(quad_raw(0x7FFF, 1, neg=True)),
        # 0.99...9901 * 10^3951: 39 nines, the most of any value.
        "most-nines": quad_bytes(0x7343ea6e08d7bf1a00efa81db6e05df4),
    }
    e, f = False, True
    worked = {
        "ecvt-0.1-40": ("0.1", e, 40, LEN_EXACT, NEAREST, 0),
        "fcvt-third-36-upward": ("third", f, 36, LEN_EXACT, UPWARD, 0),
        "fcvt-2.5-0-tie-to-even": ("2.5", f, 0, LEN_EXACT, NEAREST, 0),
        "ecvt-0.125-2-tie": ("0.125", e, 2, LEN_EXACT, NEAREST, 0),
        "fcvt-minus-1.5-0-upward": ("minus-1.5", f, 0, LEN_EXACT, UPWARD, 0),
        "ecvt-third-36-one-short": ("third", e, 36, LEN_ONE_SHORT, NEAREST, 0),
        "fcvt-largest-31-static-size": ("largest", f, 31, LEN_STATIC, NEAREST, 0),
        "fcvt-largest-32-static-size": ("largest", f, 32, LEN_STATIC, DOWNWARD, 0),
        "ecvt-third-5000-static-size": ("third", e, 5000, LEN_STATIC, NEAREST, 0),
        "ecvt-1e4932-any-len": ("1e4932", e, 9000, LEN_ANY, NEAREST, 7000),
        "fcvt-smallest-subnormal-16500": ("smallest-subnormal", f, 16500, LEN_EXACT, NEAREST, 0),
        "ecvt-longest-expansion-11563": ("longest-expansion", e, 11563, LEN_ANY, UPWARD, 11564),
        "fcvt-most-nines-len-1-upward": ("most-nines", f, -3912, LEN_TINY, UPWARD, 1),
        "fcvt-most-nines-len-1-nearest": ("most-nines", f, -3912, LEN_TINY, NEAREST, 1),
        "ecvt-below-one-34-downward": ("below-one", e, 34, LEN_EXACT, DOWNWARD, 0),
        "ecvt-inf-len-3": ("inf", e, 3, LEN_TINY, NEAREST, 3),
        "fcvt-nan-len-4": ("quiet-nan", f, 3, LEN_TINY, NEAREST, 4),
        "ecvt-null-buf": ("third", e, 3, LEN_NULL, NEAREST, 0),
        "fcvt-null-decpt": ("third", f, 3, LEN_NULL, NEAREST, 1),
        "ecvt-third-int-max": ("third", e, INT_MAX, LEN_ANY, NEAREST, 100),
        "fcvt-largest-int-min": ("largest", f, INT_MIN, LEN_EXACT, NEAREST, 0),
        "fcvt-third-1-minus-int-max": ("third", f, 1 - INT_MAX, LEN_EXACT, UPWARD, 0),
        "qgcvt-0.1-40": ("0.1", e, 40, LEN_GENERAL, NEAREST, 0),
        "qgcvt-largest-4965": ("largest", e, 4965, LEN_GENERAL, NEAREST, 0),
        "qgcvt-smallest-subnormal-12000": ("smallest-subnormal", e, 12000, LEN_GENERAL, NEAREST, 1),
        "qgcvt-third-int-max": ("third", e, INT_MAX, LEN_GENERAL, UPWARD, 0),
        "qgcvt-third-int-min": ("third", e, INT_MIN, LEN_GENERAL, NEAREST, 0),
    }
    return format_seeds(values, worked)


def double_double_seeds():
    dmax = double_bits(1.7976931348623157e308)
    tiny, neg = 1, 1 << 63
    values = {
        "one-plus-2^-107": dd(1.0, 2.0**-107),
        "one-minus-2^-110": dd(1.0, -2.0**-110),
        "third": dd(1 / 3, 1.850371707708594e-17),
        "most-nines": dd(1e22, neg | tiny),  # 10^22 - 2^-1074: 345 nines
        "largest-sum": dd(dmax, dmax),  # over 2^1024
        "largest-canonical": dd(dmax, 2.0**970 - 2.0**917),
        "lo-above-hi": dd(neg | tiny, 1.0),
        "zero-sum": dd(0.5, -0.5),
        "minus-zero-sum": dd(-0.5, 0.5),
        "zero-hi": dd(-0.0, 1.0),
        "inf-hi-nan-lo": dd(double_bits(float("inf")), double_bits(float("nan"))),
        "nan-lo": dd(-1.0, double_bits(float("nan"))),
        "inf-lo": dd(1.0, double_bits(float("inf"))),
        "nan-hi": dd(double_bits(float("nan")) | 0x1234, 0),
        "smallest": dd(tiny, 0),
        "smallest-twice": dd(tiny, tiny),
        "gap-60": dd(1.0, 2.0**-60),
        "gap-200": dd(-1.0, 2.0**-200),
        "gap-1074": dd(1.0, neg | tiny),
        "gap-2000": dd(2.0**1000, 2.0**-1000),
        "overlap": dd(1.0, 1.5),
        "2.5": dd(2.5, 0.0),
        "tie-of-hi": dd(1.0, 2.0**-53),
    }
    e, f = False, True
    worked = {
        "ecvt-one-plus-2^-107-45": ("one-plus-2^-107", e, 45, LEN_EXACT, NEAREST, 0),
        "ecvt-one-minus-2^-110-34": ("one-minus-2^-110", e, 34, LEN_EXACT, TOWARD_ZERO, 0),
        "fcvt-most-nines-323-len-1-upward": ("most-nines", f, 323, LEN_TINY, UPWARD, 1),
        "fcvt-most-nines-324-len-1-upward": ("most-nines", f, 324, LEN_TINY, UPWARD, 1),
        "ecvt-most-nines-346": ("most-nines", e, 346, LEN_EXACT, NEAREST, 0),
        "ecvt-largest-sum-17-upward": ("largest-sum", e, 17, LEN_EXACT, UPWARD, 0),
        "fcvt-largest-sum-29-static-size": ("largest-sum", f, 29, LEN_STATIC, NEAREST, 0),
        "fcvt-largest-canonical-30-static-size": ("largest-canonical", f, 30, LEN_STATIC, UPWARD, 0),
        "ecvt-lo-above-hi-5-downward": ("lo-above-hi", e, 5, LEN_EXACT, DOWNWARD, 0),
        "fcvt-gap-1074-1074": ("gap-1074", f, 1074, LEN_EXACT, NEAREST, 0),
        "ecvt-gap-2000-1383": ("gap-2000", e, 1383, LEN_ANY, UPWARD, 1384),
        "fcvt-2.5-0-tie-to-even": ("2.5", f, 0, LEN_EXACT, NEAREST, 0),
        "ecvt-tie-of-hi-17": ("tie-of-hi", e, 17, LEN_EXACT, NEAREST, 0),
        "ecvt-third-400-static-size": ("third", e, 400, LEN_STATIC, NEAREST, 0),
        "ecvt-nan-lo-len-3": ("nan-lo", e, 3, LEN_TINY, NEAREST, 3),
        "fcvt-null-sign": ("third", f, 3, LEN_NULL, NEAREST, 2),
        "ecvt-third-int-max": ("third", e, INT_MAX, LEN_ANY, NEAREST, 100),
        "qgcvt-one-plus-2^-107-45": ("one-plus-2^-107", e, 45, LEN_GENERAL, NEAREST, 0),
        "qgcvt-largest-sum-6": ("largest-sum", e, 6, LEN_GENERAL, NEAREST, 0),
        "qgcvt-gap-2000-int-max": ("gap-2000", e, INT_MAX, LEN_GENERAL, DOWNWARD, 0),
        "qgcvt-minus-zero-sum-6": ("minus-zero-sum", e, 6, LEN_GENERAL, NEAREST, 0),
    }
    return format_seeds(values, worked)


def write(target, seeds):
    path = os.path.join(CORPUS, target)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    for name, data in seeds.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


def main():
    write("reentrant", reentrant_seeds())
    write("static_pair", static_pair_seeds())
    write("qgcvt", qgcvt_seeds())
    write("qcvt_value", qcvt_value_seeds())
    write("format_binary128", binary128_seeds())
    write("format_double_double", double_double_seeds())


if __name__ == "__main__":
    main()
