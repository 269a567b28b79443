#!/usr/bin/env python3
"""Writes tests/data/RecurrenceRRuleGolden.txt: Gregorian recurring series and
their first dates as python-dateutil's rrule (RFC 5545) computes them. The
record-model tests compare the recurrence patterns with this table.

Needs python3-dateutil (apt install python3-dateutil); the build does not.

Only series on which the program's rules and RFC 5545 agree are written:
 - the start date is itself the series' first date (the program counts weeks,
   months and years from its first date, RFC 5545 from DTSTART);
 - no day of the month past 28, no fifth weekday and no n-th work day or
   weekend day that a month may lack (RFC 5545 skips such months, the program
   moves to the nearest existing day).

Line format (one series per line, fields separated by " | "):
  name | pattern freq start firstday workdays sub | date date ...
pattern: daily, weekly, monthly, yearly, festival; workdays and the weekly
set as ISO day numbers 1..7 joined by ","; sub: the sub-pattern's ordinal
(daily, monthly, yearly), the weekly set, or the festival's offset from Easter.
"""

import datetime
import random
import sys
from pathlib import Path

from dateutil import rrule

COUNT = 15
WORKDAYS = [1, 2, 3, 4, 5]
RR_DAYS = [rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA, rrule.SU]


def days(numbers):
    return [RR_DAYS[n - 1] for n in numbers]


def text(numbers):
    return ",".join(str(n) for n in sorted(numbers))


class Writer:
    def __init__(self):
        self.lines = []

    def add(self, name, pattern, freq, firstday, workdays, sub, rule_kwargs, seed):
        # The first date of the rule on or after the seed is the start.
        probe = list(rrule.rrule(dtstart=seed, count=1, **rule_kwargs))
        start = probe[0]
        dates = list(rrule.rrule(dtstart=start, count=COUNT, **rule_kwargs))
        assert dates[0] == start
        fields = [pattern, str(freq), start.date().isoformat(), str(firstday), text(workdays), sub]
        self.lines.append(
            f"{name} | {' '.join(fields)} | {' '.join(d.date().isoformat() for d in dates)}")


def main():
    rnd = random.Random(29)
    out = Writer()

    def seed():
        return datetime.datetime(2019, 1, 1) + datetime.timedelta(days=rnd.randint(0, 3000))

    for i in range(12):
        n = rnd.randint(1, 5)
        out.add(f"daily-{i}", "daily", n, 1, WORKDAYS, "0",
                dict(freq=rrule.DAILY, interval=n), seed())
    for i in range(4):
        out.add(f"workdays-{i}", "daily", rnd.randint(1, 4), 1, WORKDAYS, "1",
                dict(freq=rrule.DAILY, byweekday=days(WORKDAYS)), seed())
        workdays = sorted(rnd.sample(range(1, 8), rnd.randint(1, 6)))
        other = [d for d in range(1, 8) if d not in workdays]
        out.add(f"weekend-days-{i}", "daily", 1, 1, workdays, "2",
                dict(freq=rrule.DAILY, byweekday=days(other)), seed())

    for i in range(24):
        n = rnd.randint(1, 4)
        firstday = rnd.randint(1, 7)
        weekly = sorted(rnd.sample(range(1, 8), rnd.randint(1, 4)))
        out.add(f"weekly-{i}", "weekly", n, firstday, WORKDAYS, text(weekly),
                dict(freq=rrule.WEEKLY, interval=n, wkst=firstday - 1, byweekday=days(weekly)), seed())

    for i in range(30):
        n = rnd.randint(1, 4)
        kind = i % 8
        if kind == 0:
            rule = dict(bymonthday=rnd.randint(1, 28))
        elif kind == 1:
            rule = dict(bymonthday=-rnd.randint(1, 28))
        elif kind == 2:
            rule = dict(byweekday=days(WORKDAYS), bysetpos=rnd.randint(1, 20))
        elif kind == 3:
            rule = dict(byweekday=days(WORKDAYS), bysetpos=-rnd.randint(1, 20))
        elif kind == 4:
            rule = dict(byweekday=days([6, 7]), bysetpos=rnd.randint(1, 8))
        elif kind == 5:
            rule = dict(byweekday=days([6, 7]), bysetpos=-rnd.randint(1, 8))
        elif kind == 6:
            rule = dict(byweekday=RR_DAYS[rnd.randint(0, 6)](rnd.randint(1, 4)))
        else:
            rule = dict(byweekday=RR_DAYS[rnd.randint(0, 6)](-1))
        out.add(f"monthly-{i}", "monthly", n, 1, WORKDAYS, str(kind),
                dict(freq=rrule.MONTHLY, interval=n, **rule), seed())

    for i in range(16):
        n = rnd.randint(1, 3)
        kind = [0, 2, 3, 6, 7, 0, 6, 7][i % 8]
        month = rnd.randint(1, 12)
        if kind == 0:
            rule = dict(bymonthday=rnd.randint(1, 28))
        elif kind == 2:
            rule = dict(byweekday=days(WORKDAYS), bysetpos=rnd.randint(1, 20))
        elif kind == 3:
            rule = dict(byweekday=days(WORKDAYS), bysetpos=-rnd.randint(1, 20))
        elif kind == 6:
            rule = dict(byweekday=RR_DAYS[rnd.randint(0, 6)](rnd.randint(1, 4)))
        else:
            rule = dict(byweekday=RR_DAYS[rnd.randint(0, 6)](-1))
        out.add(f"yearly-{i}", "yearly", n, 1, WORKDAYS, str(kind),
                dict(freq=rrule.YEARLY, interval=n, bymonth=month, **rule), seed())

    for i in range(6):
        n = rnd.randint(1, 3)
        offset = rnd.randint(-40, 60)
        out.add(f"easter-{i}", "festival", n, 1, WORKDAYS, str(offset),
                dict(freq=rrule.YEARLY, interval=n, byeaster=offset), seed())

    target = Path(__file__).resolve().parents[2] / "tests" / "data" / "RecurrenceRRuleGolden.txt"
    header = ("# Written by scripts/recurrence/make-rrule-golden.py from python-dateutil's rrule; "
              "do not edit.\n")
    target.write_text(header + "\n".join(out.lines) + "\n", encoding="utf-8")
    print(f"{len(out.lines)} series written to {target}", file=sys.stderr)


if __name__ == "__main__":
    main()
