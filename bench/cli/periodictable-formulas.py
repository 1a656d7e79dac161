#!/usr/bin/python3
"""The reference side of bench/compare.sh: for each formula on standard input
the mass and the mass fractions by the periodictable package, one JSON object
a line, as `quorvel-cli formula --json` gives them."""
import json
import sys

import periodictable


def main():
    out = sys.stdout
    for line in sys.stdin:
        text = line.rstrip("\r\n")
        try:
            formula = periodictable.formula(text)
            result = {"input": text, "ok": True, "averageMass": formula.mass,
                      "composition": {str(element): fraction for element, fraction in formula.mass_fraction.items()}}
        except Exception as error:  # the package raises several kinds for text it cannot read
            result = {"input": text, "ok": False, "errorMessage": str(error)}
        out.write(json.dumps(result) + "\n")


if __name__ == "__main__":
    main()
