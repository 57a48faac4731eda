#!/usr/bin/env python3
"""Writes the area-code table ringlova.ort from the Swedish geocoding data of
the phonenumbers package (Apache-2.0, see the package's copyright file).

Usage: make-area-codes.py OUTPUT

The table is CP1252 text with CR LF line ends, one line per code: the code in
columns 1-4, a blank, the locality in columns 6-31. The program compares the
first 2, 3 and 4 characters of a number with each line and takes the last line
that matches at the longest length, a line for 0125 also matching every 012...
number at length 3 and every 01... number at length 2. So, besides the places:
  - the numbers that belong to no place (mobiles, 010, 020, 0771, 0900 ...)
    have lines of their own, or the shorter matches would name a town;
  - every group of codes that share their first two or three digits ends with
    the group's own code or, where it has none, a line with the program's
    "unknown" text, so that an unassigned code such as 0126 is unknown rather
    than the group's last town.
"""

import sys

from phonenumbers.geodata import GEOCODE_DATA

COUNTRY = "46"
NAME_WIDTH = 26
UNKNOWN = "******* Okänd ort ******* "

# Where the data's names are not the ones Swedes use.
SWEDISH_NAMES = {
    "031": "Göteborg",
}

# Numbers that belong to no place, by the Swedish numbering plan.
NON_GEOGRAPHIC = {
    "00": "Utlandet",
    "010": "Ortsoberoende nummer",
    "020": "Avgiftsfritt nummer",
    "070": "Mobiltelefon",
    "071": "Telematiknummer",
    "072": "Mobiltelefon",
    "073": "Mobiltelefon",
    "075": "Personligt nummer",
    "076": "Mobiltelefon",
    "077": "Riksnummer",
    "079": "Mobiltelefon",
    "0900": "Betalnummer",
    "0939": "Betalnummer",
    "0944": "Betalnummer",
}


def places():
    """The data's codes in national form ("08", "031", "0120") and their names."""
    codes = {}
    for key, names in GEOCODE_DATA.items():
        if not key.startswith(COUNTRY):
            continue
        national = "0" + key[len(COUNTRY):]
        if not 2 <= len(national) <= 4:
            sys.exit(f"make-area-codes: the prefix +{key} does not fit the table's 4 columns")
        name = names.get("sv") or names.get("en")
        if name:
            codes[national] = SWEDISH_NAMES.get(national, name)
    if len(codes) < 200:
        sys.exit(f"make-area-codes: only {len(codes)} Swedish codes in the phonenumbers data")
    return codes


def line(code, name):
    if len(name) > NAME_WIDTH:
        sys.exit(f"make-area-codes: the name of {code} is longer than {NAME_WIDTH} characters: {name}")
    return f"{code:<4} {name:<{NAME_WIDTH}}"


def table():
    codes = places()
    for code, name in NON_GEOGRAPHIC.items():
        if code in codes:
            sys.exit(f"make-area-codes: {code} is a place in the data ({codes[code]}), not a non-geographic number")
        codes[code] = name
    # Among lines that agree on a number's first k characters the last one
    # wins at length k, so every group closes with the line that should decide
    # for the group's numbers that nothing longer matches: its own code, or
    # the "unknown" text where the group is no code of its own.
    def group(prefix):
        members = sorted(c for c in codes if c.startswith(prefix) and len(c) > len(prefix))
        out = []
        if len(prefix) == 2:
            for sub in sorted({c[:3] for c in members}):
                out += group(sub)
        else:
            out += [line(c, codes[c]) for c in members]
        if prefix in codes:
            out.append(line(prefix, codes[prefix]))
        elif members:
            out.append(line(prefix, UNKNOWN))
        return out

    lines = []
    for prefix in sorted({code[:2] for code in codes}):
        lines += group(prefix)
    return lines


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    text = "".join(l + "\r\n" for l in table())
    with open(sys.argv[1], "wb") as out:
        out.write(text.encode("cp1252"))


if __name__ == "__main__":
    main()
