#!/usr/bin/python3
"""Writes data/ELEMENTE.csv and data/ISOTOPE.csv from the NIST isotope data
that Debian's python3-periodictable ships.

Run once when the data should be refreshed; the program itself reads only the
generated files. Every element with at least one naturally occurring isotope
(abundance > 0) gets a row and one contiguous isotope block of exactly NOISO
rows; abundances are in per cent. Two rows for the charge signs follow: the
mass a sign adds is the ISOMASS of its block, so "+" removes and "-" adds the
mass of one electron.
"""
import os
import sys

import periodictable

ELECTRON_MASS = "0.000548579909"


def element_type(number):
    nonmetals = {1, 6, 7, 8, 15, 16, 34}
    halogens = {9, 17, 35, 53, 85}
    noble = {2, 10, 18, 36, 54, 86}
    alkali = {3, 11, 19, 37, 55, 87}
    alkaline_earth = {4, 12, 20, 38, 56, 88}
    metalloids = {5, 14, 32, 33, 51, 52}
    if number in nonmetals:
        return "nonmetal"
    if number in halogens:
        return "halogen"
    if number in noble:
        return "noble gas"
    if number in alkali:
        return "alkali metal"
    if number in alkaline_earth:
        return "alkaline earth metal"
    if number in metalloids:
        return "metalloid"
    if 57 <= number <= 71:
        return "lanthanide"
    if 89 <= number <= 103:
        return "actinide"
    if 21 <= number <= 30 or 39 <= number <= 48 or 72 <= number <= 80:
        return "transition metal"
    return "metal"


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    elements = ["ELEMOZ;ELEMSYM;ELEMNAME;NOISO;ELEMTYPE"]
    isotopes = ["INDEX;ISOOZ;ISO;ISOSYM;ISOMASS;ISOABUNDAN;ISOVAL;ISODBE"]
    index = 0
    for el in periodictable.elements:
        if el.number < 1:
            continue
        natural = [iso for iso in el.isotopes if el[iso].abundance > 0]
        if not natural:
            continue
        elements.append(f"{el.number};{el.symbol};{el.name.capitalize()};{len(natural)};{element_type(el.number)}")
        for iso in natural:
            index += 1
            nuclide = el[iso]
            isotopes.append(f"{index};{el.number};{iso};{el.symbol};{nuclide.mass!r};{nuclide.abundance!r};0;0")
    for sign, name, mass in (("+", "positive charge", "-" + ELECTRON_MASS), ("-", "negative charge", ELECTRON_MASS)):
        elements.append(f"0;{sign};{name};1;charge")
        index += 1
        isotopes.append(f"{index};0;0;{sign};{mass};100;0;0")
    with open(os.path.join(out_dir, "ELEMENTE.csv"), "w", newline="\n") as f:
        f.write("\n".join(elements) + "\n")
    with open(os.path.join(out_dir, "ISOTOPE.csv"), "w", newline="\n") as f:
        f.write("\n".join(isotopes) + "\n")
    print(f"{len(elements) - 1} elements, {index} isotope rows written to {out_dir}")


if __name__ == "__main__":
    main()
