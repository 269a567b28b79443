#!/usr/bin/python3
"""Generates the holiday files (".zqk") that come with the program, one per
country of each shipped language, into resources/language/<language>/Holiday/.

The program uses only the checked-in output; this script is run again only to
remake it. It needs Debian's python3 with these packages (not needed to build):

    apt-get install python3-holidays python3-dateutil python3-lunardate

and is run from the top of the work tree:

    /usr/bin/python3 scripts/holidays/gen-holiday-files.py            # writes the files
    /usr/bin/python3 scripts/holidays/gen-holiday-files.py --check    # compares only

A holiday file holds yearly rules, not dates: "M.D", "M.nW", "M.-nW" in the
Gregorian or the lunar calendar, and "Easter+k". The dates come from
python3-holidays (the holidays themselves, without the substitute days it adds
when a holiday falls on a weekend, which no yearly rule can express). For each
holiday the script takes the first of these rules that gives python3-holidays'
date in every year from FIRST_YEAR to LAST_YEAR:

    M.D (Gregorian), M.nW, M.-nW, Easter+k, M.D (lunar)

A holiday that no rule fits in every one of those years (a date of the Islamic
or Hindu calendar, a solar term, a date python3-holidays only estimates) is
left out and listed when the script runs.

The files follow the packaged python3-holidays (0.10.1 in Debian 12), which
predates Juneteenth (United States, 2021), Matariki (New Zealand, 2022), the
King's Birthday (New Zealand, 2023) and St Brigid's Day (Ireland, 2023).

The years: a file's rules start the imported yearly series in the year before
the current one and repeat them without end, so the rules must hold from that
year on. FIRST_YEAR is the year the series of a file imported in the year of
this output start in; LAST_YEAR is the last year of the program's lunar tables
(records/LunarCalendarTables.cpp), so every lunar rule is checked in every year
the program can convert.

Lunar dates are read with the program's own lunar tables (the month lengths and
leap months of records/LunarCalendarTables.cpp, made by
scripts/gen-lunar-tables.py): a lunar rule is kept only when the tables turn
it into python3-holidays' date (which comes from a lunar table of its own) in
every year, and python3-lunardate must give the same date too; any difference
stops the script.
"""

import datetime
import os
import re
import sys

import holidays
from dateutil.easter import easter
from lunardate import LunarDate

FIRST_YEAR = 2025
LAST_YEAR = 2050

TABLES = os.path.join("records", "LunarCalendarTables.cpp")
LUNAR_FIRST_YEAR = 1901
LUNAR_FIRST_DAY = datetime.date(1901, 2, 19)  # lunar 1901-01-01

# Per language: the countries of its usual speakers that python3-holidays
# knows, as (file name, country code, "Title", "Location", "LangID"). LangID
# is the Windows language identifier of the language in that country.
LANGUAGES = {
    "English": [
        ("Australia", "AU", "Australia", "Australia", 3081),
        ("Canada", "CA", "Canada", "Canada", 4105),
        ("HongKong", "HK", "Hong Kong", "Hong Kong", 15369),
        ("Ireland", "IE", "Ireland", "Ireland", 6153),
        ("NewZealand", "NZ", "New Zealand", "New Zealand", 5129),
        ("Singapore", "SG", "Singapore", "Singapore", 18441),
        ("SouthAfrica", "ZA", "South Africa", "South Africa", 7177),
        ("UnitedKingdom", "UK", "United Kingdom", "United Kingdom", 2057),
        ("UnitedStates", "US", "United States", "United States", 1033),
    ],
}

# Dates in which python3-holidays differs from the published holidays: the
# published date replaces its own, and a rule must give the published date.
PUBLISHED_DATES = {
    # Hong Kong's general holidays for 2025 (Gazette): the Birthday of the
    # Buddha, lunar 4.8, on Monday 5 May; python3-holidays has 4 May.
    ("HK", "Birthday of the Buddha"): {2025: datetime.date(2025, 5, 5)},
}

WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
ORDINALS = ["first", "second", "third", "fourth"]


def fail(message):
    print("error: " + message, file=sys.stderr)
    sys.exit(1)


# The program's lunar tables --------------------------------------------------

def read_lunar_tables():
    with open(TABLES, encoding="utf-8") as f:
        text = f.read()

    def array(name):
        found = re.search(r"\b%s\[[^]]*\] = \{([^}]*)\}" % name, text)
        if not found:
            fail("%s has no table %s" % (TABLES, name))
        return [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", found.group(1))]

    words = array("LunarMonthLengths")
    packed = array("LunarLeapMonths")
    leaps = []
    for i in range(len(words)):
        byte = packed[i // 2]
        leaps.append(byte >> 4 if i % 2 == 0 else byte & 0x0F)
    return words, leaps


class LunarTables:
    """Lunar dates of Gregorian days by the program's tables."""

    def __init__(self):
        self.words, self.leaps = read_lunar_tables()
        self.last_year = LUNAR_FIRST_YEAR + len(self.words) - 1
        # (year, month, is_leap) -> (first Gregorian day, days)
        self.months = {}
        start = LUNAR_FIRST_DAY
        for i, word in enumerate(self.words):
            year = LUNAR_FIRST_YEAR + i
            order = []
            for month in range(1, 13):
                order.append((month, False))
                if month == self.leaps[i]:
                    order.append((month, True))
            for k, (month, is_leap) in enumerate(order):
                days = 30 if word & (1 << (15 - k)) else 29
                self.months[(year, month, is_leap)] = (start, days)
                start += datetime.timedelta(days=days)
        self.end = start

    def lunar_of(self, day):
        """(year, month, is_leap, day) of a Gregorian day; None outside the tables."""
        for (year, month, is_leap), (start, days) in self.months.items():
            if start <= day < start + datetime.timedelta(days=days):
                return year, month, is_leap, (day - start).days + 1
        return None

    def gregorian_of(self, year, month, day):
        """The Gregorian day of day D of the ordinary lunar month M; None when there is none."""
        found = self.months.get((year, month, False))
        if not found or day > found[1]:
            return None
        return found[0] + datetime.timedelta(days=day - 1)


# Rules -------------------------------------------------------------------------

def days_in_month(year, month):
    following = datetime.date(year + (month == 12), month % 12 + 1, 1)
    return (following - datetime.date(year, month, 1)).days


def weekday_of_month(year, month, weekday, n):
    """The n-th weekday (0 Monday) of a month, counted from its end when n < 0."""
    if n > 0:
        first = datetime.date(year, month, 1)
        day = first + datetime.timedelta(days=(weekday - first.weekday()) % 7 + 7 * (n - 1))
    else:
        last = datetime.date(year, month, days_in_month(year, month))
        day = last - datetime.timedelta(days=(last.weekday() - weekday) % 7 + 7 * (-n - 1))
    return day if day.month == month else None


def candidate_rules(day, lunar):
    """The rules that give this day in its year, as (section, rule, date of a year)."""
    month, weekday = day.month, day.weekday()
    from_start = (day.day - 1) // 7 + 1
    from_end = (days_in_month(day.year, month) - day.day) // 7 + 1
    rules = [
        ("Gregorian", "%d.%d" % (month, day.day), lambda y: datetime.date(y, month, day.day)),
        ("Gregorian", "%d.%d%s" % (month, from_start, WEEKDAYS[weekday]),
         lambda y: weekday_of_month(y, month, weekday, from_start)),
        ("Gregorian", "%d.-%d%s" % (month, from_end, WEEKDAYS[weekday]),
         lambda y: weekday_of_month(y, month, weekday, -from_end)),
    ]
    offset = (day - easter(day.year)).days
    rules.append(("Special", "Easter%+d" % offset if offset else "Easter",
                  lambda y: easter(y) + datetime.timedelta(days=offset)))
    found = lunar.lunar_of(day)
    if found and not found[2]:
        _, lunar_month, _, lunar_day = found

        def lunar_date(y):
            # The lunar year that begins in Gregorian year y holds the day
            # unless the day falls in January or February before the new year.
            for year in (y, y - 1):
                if LUNAR_FIRST_YEAR <= year <= lunar.last_year:
                    date = lunar.gregorian_of(year, lunar_month, lunar_day)
                    if date and date.year == y:
                        return date
            return None

        rules.append(("Lunar", "%d.%d" % (lunar_month, lunar_day), lunar_date))
    return rules


def lunardate_date(year, rule):
    """The Gregorian day in a Gregorian year of a lunar M.D by python3-lunardate."""
    month, day = map(int, rule.split("."))
    for lunar_year in (year, year - 1):
        try:
            date = LunarDate(lunar_year, month, day, False).toSolarDate()
        except ValueError:
            continue
        if date.year == year:
            return date
    return None


# Names ----------------------------------------------------------------------

def clean_name(name):
    """A name as a list value can hold it: no commas, no notes on the weekday."""
    name = re.sub(r"\s*\[(Sunday|Saturday)\]$", "", name)
    name = re.sub(r"\[([^]]*)\]", lambda m: "(" + m.group(1).replace(", ", "/") + ")", name)
    return name.replace(", ", " ").replace(",", " ").strip()


def split_names(value, known):
    """The names in a value: the value itself, or the known names it joins with ", "."""
    parts = value.split(", ")
    # ways[i]: the names that make up parts[i:], when they can all be known names
    ways = {len(parts): []}
    for start in range(len(parts) - 1, -1, -1):
        for end in range(start + 1, len(parts) + 1):
            name = ", ".join(parts[start:end])
            if name in known and name != value and end in ways:
                ways[start] = [name] + ways[end]
                break
    return ways.get(0) or [value]


def holidays_by_name(code):
    """{(name, k): {year: date}}: the k-th holiday of that name in each year."""
    years = range(FIRST_YEAR, LAST_YEAR + 1)
    source = holidays.CountryHoliday(code, years=list(years), observed=False)
    # Holidays on one day share a value, their names joined by ", " (which
    # also occurs inside a name): split it into names the other days know.
    known = set(source.values())
    per_year = {}
    for day, names in sorted(source.items()):
        for name in split_names(names, known):
            per_year.setdefault((day.year, clean_name(name)), []).append(day)
    result = {}
    for (year, name), days in per_year.items():
        for k, day in enumerate(sorted(days)):
            result.setdefault((name, k), {})[year] = day
    return result


# The files ---------------------------------------------------------------------

def country_rules(code, lunar):
    """[(section, rule, name, date in FIRST_YEAR)] and [(name, why left out)]."""
    years = list(range(FIRST_YEAR, LAST_YEAR + 1))
    kept, left_out = [], []
    for (name, k), dates in sorted(holidays_by_name(code).items(), key=lambda i: min(i[1].values())):
        shown = name if k == 0 else "%s (%s day)" % (name, ORDINALS[k])
        if "*" in name:
            left_out.append((name.split("*")[0], "estimated by python3-holidays"))
            continue
        if sorted(dates) != years:
            left_out.append((shown, "not in every year from %d to %d" % (FIRST_YEAR, LAST_YEAR)))
            continue
        for year, published in PUBLISHED_DATES.get((code, shown), {}).items():
            dates[year] = published
        for section, rule, date_of in candidate_rules(dates[FIRST_YEAR], lunar):
            if all(date_of(y) == dates[y] for y in years):
                if section == "Lunar":
                    for y in years:
                        if lunardate_date(y, rule) != dates[y]:
                            fail("%s: lunar %s gives %s by python3-lunardate, %s by the program's tables"
                                 % (shown, rule, lunardate_date(y, rule), dates[y]))
                kept.append((section, rule, shown, dates[FIRST_YEAR]))
                break
        else:
            left_out.append((shown, "no yearly rule gives its dates"))
    names = [name for (_, _, name, _) in kept]
    if len(set(names)) != len(names):
        fail("%s: two holidays have one name" % code)
    return kept, left_out


def render(title, location, lang_id, rules):
    lines = ["[Info]", "Title=" + title, "Location=" + location, "Folder=Holidays\\" + title,
             "LangID=%d" % lang_id]
    for section in ("Gregorian", "Lunar", "Special"):
        entries = [(rule, name) for (s, rule, name, _) in rules if s == section]
        if not entries:
            continue
        lines += ["", "[%s]" % section]
        for i, (rule, name) in enumerate(entries, 1):
            lines.append("H%d=%s,%s" % (i, rule, name))
    return "\ufeff" + "\r\n".join(lines) + "\r\n"


def main():
    check_only = "--check" in sys.argv[1:]
    lunar = LunarTables()
    if lunar.last_year < LAST_YEAR:
        fail("the lunar tables end in %d" % lunar.last_year)
    stale = []
    for language, countries in LANGUAGES.items():
        folder = os.path.join("resources", "language", language, "Holiday")
        wanted = set()
        for stem, code, title, location, lang_id in countries:
            rules, left_out = country_rules(code, lunar)
            path = os.path.join(folder, stem + ".zqk")
            wanted.add(stem + ".zqk")
            text = render(title, location, lang_id, rules)
            print("%s: %d holidays" % (path, len(rules)))
            for name, why in left_out:
                print("    left out: %s (%s)" % (name, why))
            if check_only:
                try:
                    with open(path, encoding="utf-8", newline="") as f:
                        if f.read() != text:
                            stale.append(path)
                except FileNotFoundError:
                    stale.append(path)
            else:
                os.makedirs(folder, exist_ok=True)
                with open(path + ".tmp", "w", encoding="utf-8", newline="") as f:
                    f.write(text)
                os.replace(path + ".tmp", path)
        if os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                if name.endswith(".zqk") and name not in wanted:
                    stale.append(os.path.join(folder, name) + " (not made by this script)")
    if check_only:
        if stale:
            fail("these differ from what the sources give: " + ", ".join(stale))
        print("the holiday files are up to date")


if __name__ == "__main__":
    main()
