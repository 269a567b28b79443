#!/usr/bin/python3
"""Generates records/LunarCalendarTables.cpp, the built-in tables of the lunar
calendar for the lunar years 1901 to 2050: the month lengths, the leap months
and the days of the 24 solar terms.

The program uses only the checked-in output; this script is run again only to
remake it. It needs Debian's python3 with these packages (not needed to build):

    apt-get install python3-lunardate python3-ephem python3-icu lunar

and is run from the top of the work tree:

    /usr/bin/python3 scripts/gen-lunar-tables.py            # writes the file
    /usr/bin/python3 scripts/gen-lunar-tables.py --check    # compares only

Sources and cross-checks:
- Month lengths and leap months come from python3-lunardate.
- The `lunar` program must give the same first day for every month of the
  lunar years 1901 to 2049 (its range ends in 2049).
- ICU's Chinese calendar (astronomical) must agree on every day from
  1901-02-19 to 2051-02-10 except in the stretches of KNOWN_ICU_STRETCHES,
  where it places a new moon or a leap month on another day than the published
  calendar; any other difference stops the script.
- The solar terms (packaged nowhere) are computed with python3-ephem: term k
  (1 = Minor Cold ... 24 = Winter Solstice) of a Gregorian year falls on the
  day, in UTC+8, on which the Sun's apparent geocentric longitude reaches
  285 + 15 * (k - 1) degrees (mod 360). A term within minutes of midnight may
  fall on the other day in another ephemeris; the script lists how many lie
  within an hour of midnight.
"""

import datetime
import os
import re
import subprocess
import sys

import ephem
import icu
from lunardate import LunarDate

FIRST_YEAR = 1901
LAST_YEAR = 2050
FIRST_DAY = datetime.date(1901, 2, 19)   # lunar 1901-01-01
LAST_DAY = datetime.date(2051, 2, 10)    # lunar 2050-12-29

# Gregorian days (inclusive) on which ICU's Chinese calendar differs from the
# published calendar.
KNOWN_ICU_STRETCHES = [
    ("1917-03-23", "1917-05-20"),
    ("1922-06-25", "1922-08-22"),
    ("1933-07-22", "1933-08-20"),
    ("1954-02-03", "1954-03-04"),
    ("1954-11-25", "1954-12-24"),
    ("1955-02-22", "1955-03-23"),
    ("1956-12-02", "1956-12-31"),
    ("1978-09-02", "1978-10-01"),
    ("1987-07-26", "1987-09-22"),
    ("1999-01-17", "1999-02-15"),
    ("2012-08-17", "2012-09-15"),
    ("2018-11-07", "2018-12-06"),
    ("2027-02-06", "2027-03-07"),
    ("2030-02-02", "2030-03-03"),
]

OUTPUT = os.path.join("records", "LunarCalendarTables.cpp")


def fail(message):
    print("error: " + message, file=sys.stderr)
    sys.exit(1)


def months_of_lunar_year(year):
    """[(month, is_leap, first Gregorian day)] in order, then the next year's start."""
    months = []
    for month in range(1, 13):
        months.append((month, False, LunarDate(year, month, 1, False).toSolarDate()))
        try:
            start = LunarDate(year, month, 1, True).toSolarDate()
        except ValueError:
            continue
        months.append((month, True, start))
    return months, LunarDate(year + 1, 1, 1, False).toSolarDate()


def build_month_tables():
    words, leaps, starts = [], [], {}
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        months, next_start = months_of_lunar_year(year)
        leap = [m for (m, is_leap, _) in months if is_leap]
        if len(leap) > 1:
            fail("%d has more than one leap month" % year)
        word = 0
        for k, (month, is_leap, start) in enumerate(months):
            end = months[k + 1][2] if k + 1 < len(months) else next_start
            days = (end - start).days
            if days not in (29, 30):
                fail("month %d%s of %d has %d days" % (month, "L" if is_leap else "", year, days))
            if days == 30:
                word |= 1 << (15 - k)
            starts[(year, month, is_leap)] = start
        words.append(word)
        leaps.append(leap[0] if leap else 0)
    if months_of_lunar_year(FIRST_YEAR)[0][0][2] != FIRST_DAY:
        fail("lunar 1901 does not begin on %s" % FIRST_DAY)
    return words, leaps, starts


def check_with_lunar_program(starts):
    pattern = re.compile(r"^Solar\s*:\s*(\d+)\.(\d+)\.(\d+)", re.M)
    for (year, month, is_leap), start in sorted(starts.items()):
        if year > 2049:
            continue
        args = ["lunar", "-i"] + (["-l"] if is_leap else []) + [str(year), str(month), "1"]
        out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
        found = pattern.search(out)
        if not found:
            fail("no answer from %s" % " ".join(args))
        day = datetime.date(*map(int, found.groups()))
        if day != start:
            fail("lunar %d-%d%s begins on %s by lunardate, on %s by the lunar program"
                 % (year, month, "L" if is_leap else "", start, day))


def lunar_of(day, words, leaps):
    """The lunar (year, month, is_leap, day) of a Gregorian day from the tables."""
    n = (day - FIRST_DAY).days
    year = FIRST_YEAR
    while True:
        lengths = month_lengths(year, words, leaps)
        total = sum(d for (_, _, d) in lengths)
        if n < total:
            break
        n -= total
        year += 1
    for month, is_leap, days in lengths:
        if n < days:
            return year, month, is_leap, n + 1
        n -= days
    raise AssertionError


def month_lengths(year, words, leaps):
    leap = leaps[year - FIRST_YEAR]
    order = []
    for month in range(1, 13):
        order.append((month, False))
        if month == leap:
            order.append((month, True))
    word = words[year - FIRST_YEAR]
    return [(m, l, 30 if word & (1 << (15 - k)) else 29) for k, (m, l) in enumerate(order)]


def check_with_icu(words, leaps):
    cal = icu.Calendar.createInstance(icu.Locale("zh_CN@calendar=chinese"))
    cal.setTimeZone(icu.TimeZone.getGMT())
    fields = icu.UCalendarDateFields
    is_leap_month = 22  # UCAL_IS_LEAP_MONTH
    known = [(datetime.date.fromisoformat(a), datetime.date.fromisoformat(b)) for a, b in KNOWN_ICU_STRETCHES]
    seen = [0] * len(known)
    day = FIRST_DAY
    epoch = datetime.date(1970, 1, 1)
    while day <= LAST_DAY:
        cal.setTime(float((day - epoch).days * 86400))
        theirs = (cal.get(fields.EXTENDED_YEAR) - 2637, cal.get(fields.MONTH) + 1,
                  bool(cal.get(is_leap_month)), cal.get(fields.DATE))
        ours = lunar_of(day, words, leaps)
        if theirs != ours:
            hits = [i for i, (a, b) in enumerate(known) if a <= day <= b]
            if not hits:
                fail("ICU differs on %s: %s against %s" % (day, theirs, ours))
            seen[hits[0]] += 1
        day += datetime.timedelta(days=1)
    for i, (a, b) in enumerate(known):
        if seen[i] != (b - a).days + 1:
            fail("ICU agrees on part of the known stretch %s to %s" % (a, b))
    return sum(seen)


def sun_longitude(when):
    sun = ephem.Sun(when)
    return float(ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=when), epoch=when).lon) * 180 / ephem.pi


def term_moment(year, term):
    """The moment (ephem date, UT) of solar term 1..24 in a Gregorian year."""
    target = (285 + 15 * (term - 1)) % 360
    month = (term + 1) // 2
    guess = ephem.Date(datetime.datetime(year, month, 6 if term % 2 else 21, 12))

    def offset(when):
        return (sun_longitude(when) - target + 180) % 360 - 180

    low, high = ephem.Date(guess - 5), ephem.Date(guess + 5)
    if not (offset(low) < 0 < offset(high)):
        fail("solar term %d of %d is not near %s" % (term, year, guess))
    while high - low > 1e-7:  # about 9 ms
        middle = ephem.Date((low + high) / 2)
        if offset(middle) < 0:
            low = middle
        else:
            high = middle
    return ephem.Date((low + high) / 2)


def build_term_table():
    table = []
    near_midnight = 0
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        for month in range(1, 13):
            days = []
            for term in (2 * month - 1, 2 * month):
                local = ephem.Date(term_moment(year, term) + 8 * ephem.hour).datetime()
                if local.month != month or local.year != year:
                    fail("solar term %d of %d falls in %s" % (term, year, local))
                seconds = local.hour * 3600 + local.minute * 60 + local.second
                if seconds < 3600 or seconds > 23 * 3600:
                    near_midnight += 1
                days.append(local.day)
            first, second = days
            if not (0 <= 15 - first <= 15 and 0 <= second - 15 <= 15):
                fail("solar terms of %d-%02d fall on %d and %d" % (year, month, first, second))
            table.append(((15 - first) << 4) | (second - 15))
    return table, near_midnight


def render(words, leaps, terms):
    packed = []
    for i in range(0, len(leaps), 2):
        packed.append((leaps[i] << 4) | (leaps[i + 1] if i + 1 < len(leaps) else 0))

    def rows(values, per_row, digits):
        lines = []
        for i in range(0, len(values), per_row):
            lines.append("    " + ", ".join("0x%0*X" % (digits, v) for v in values[i:i + per_row]) + ",")
        return "\n".join(lines)

    return """// Generated by scripts/gen-lunar-tables.py: do not edit by hand.
// The lunar years 1901 to 2050: month lengths and leap months from
// python3-lunardate (checked with the lunar program and ICU), solar terms from
// python3-ephem.

#include "LunarCalendarTables.h"

// clang-format off
const uint16_t LunarMonthLengths[LunarTableYears] = {
%s
};

const uint8_t LunarLeapMonths[(LunarTableYears + 1) / 2] = {
%s
};

const uint8_t LunarSolarTerms[LunarTableYears * 12] = {
%s
};
// clang-format on
""" % (rows(words, 10, 4), rows(packed, 15, 2), rows(terms, 12, 2))


def main():
    check_only = "--check" in sys.argv[1:]
    words, leaps, starts = build_month_tables()
    check_with_lunar_program(starts)
    print("lunar program: %d month starts agree" % sum(1 for k in starts if k[0] <= 2049))
    differing = check_with_icu(words, leaps)
    print("ICU: agrees except on %d days in %d known stretches" % (differing, len(KNOWN_ICU_STRETCHES)))
    terms, near_midnight = build_term_table()
    print("solar terms: %d computed, %d within an hour of midnight" % (len(terms) * 2, near_midnight))
    text = render(words, leaps, terms)
    if check_only:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                fail("%s differs from what the sources give" % OUTPUT)
        print("%s is up to date" % OUTPUT)
    else:
        with open(OUTPUT + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(OUTPUT + ".tmp", OUTPUT)
        print("wrote " + OUTPUT)


if __name__ == "__main__":
    main()
