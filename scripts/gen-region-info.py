#!/usr/bin/env python3
"""Writes the region file "RegionInfo.ini" of one language from Debian's
iso-codes data (package iso-codes): the countries with their codes, the
language identifier of each country, and each country's top-level
subdivisions as its states. Cities, ZIP codes and area codes are not part of
that data: the state sections are left out, which the format allows (a state
without a section has no cities).

Usage: gen-region-info.py --output FILE [--locale de] [--iso-codes DIR]
                          [--langid-table foundation/qvLanguageIDs.cpp]

Names come translated through the iso-codes message catalogues of the given
locale (English without one). A "," separates list items in the file, so a
comma inside a name is replaced by " -" (", " becomes " - ").
"""

import argparse
import gettext
import json
import os
import re
import sys

# Territory names of the language-id table whose letters do not match an
# iso-codes name.
TERRITORY_ALIASES = {
    "BosniaAndHerzegowina": "BA",
    "Brunei": "BN",
    "CzechRepublic": "CZ",
    "Iran": "IR",
    "Laos": "LA",
    "Macedonia": "MK",
    "Russia": "RU",
    "SouthKorea": "KR",
    "Syria": "SY",
    "Taiwan": "TW",
    "Turkey": "TR",
    "UnitedKingdom": "GB",
    "UnitedStates": "US",
    "Vietnam": "VN",
    "Bolivia": "BO",
    "Venezuela": "VE",
    "Moldova": "MD",
    "Macao": "MO",
    "HongKong": "HK",
    "Tanzania": "TZ",
    "Kosovo": "XK",
    "Libya": "LY",
}

TABLE_ENTRY = re.compile(
    r"\{QLocale::\w+,\s*[\w:]+,\s*QLocale::(\w+),\s*(0x[0-9A-Fa-f]+|\d+),\s*(\d+)\}")


def letters(text):
    return re.sub(r"[^a-z]", "", text.lower())


def clean(name):
    return name.replace(", ", " - ").replace(",", " ").replace("\r", " ").replace("\n", " ").strip()


def lang_ids(table_file, countries):
    """Country code -> Windows language identifier (sub << 10 | primary) of
    the first entry of the language-id table naming that territory."""
    by_letters = {}
    for c in countries:
        for key in ("name", "common_name", "official_name"):
            if key in c:
                by_letters.setdefault(letters(c[key]), c["alpha_2"])
    result = {}
    with open(table_file, encoding="utf-8") as f:
        text = f.read()
    for territory, primary, sub in TABLE_ENTRY.findall(text):
        code = TERRITORY_ALIASES.get(territory) or by_letters.get(letters(territory))
        if code is None:
            print(f"warning: territory {territory} has no ISO country", file=sys.stderr)
            continue
        result.setdefault(code, (int(sub) << 10) | int(primary, 0))
    return result


def catalogue(domain, locale):
    if not locale:
        return lambda s: s
    t = gettext.translation(domain, localedir="/usr/share/locale", languages=[locale], fallback=True)
    return t.gettext


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    parser.add_argument("--locale", default="")
    parser.add_argument("--iso-codes", default="/usr/share/iso-codes/json")
    parser.add_argument("--langid-table", default=os.path.join(here, "..", "foundation", "qvLanguageIDs.cpp"))
    args = parser.parse_args()

    with open(os.path.join(args.iso_codes, "iso_3166-1.json"), encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    with open(os.path.join(args.iso_codes, "iso_3166-2.json"), encoding="utf-8") as f:
        subdivisions = json.load(f)["3166-2"]

    country_name = catalogue("iso_3166-1", args.locale)
    state_name = catalogue("iso_3166-2", args.locale)
    ids = lang_ids(args.langid_table, countries)

    def display(c):
        return clean(country_name(c.get("common_name", c["name"])))

    countries.sort(key=lambda c: display(c).casefold())
    states = {}
    for s in subdivisions:
        if "parent" in s:
            continue
        states.setdefault(s["code"].split("-")[0], []).append(clean(state_name(s["name"])))

    lines = ["[Country/Region]", "Items=" + ",".join(display(c) for c in countries), ""]
    for c in countries:
        lines.append(f"[{display(c)}]")
        lines.append("Country/Region Code=" + c["alpha_2"])
        lines.append(f"LangID={ids.get(c['alpha_2'], 0)}")
        names = sorted(dict.fromkeys(states.get(c["alpha_2"], [])), key=str.casefold)
        lines.append("Items=" + ",".join(names))
        lines.append("")

    tmp = args.output + ".tmp"
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(tmp, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines))
    os.replace(tmp, args.output)


if __name__ == "__main__":
    main()
