#!/usr/bin/python3
"""Writes formulas as chemists type or paste them, one a line, to standard
output: mostly organic sum formulas, some with groups, hydrates, charges and
labels, and about one in fifty mistyped. The same seed gives the same lines.

usage: gen-formulas.py [COUNT] [SEED]"""
import random
import sys

HETERO = ["N", "O", "S", "P", "F", "Cl", "Br", "I", "Si", "B", "Na", "K"]
METALS = ["Fe", "Cu", "Co", "Ni", "Pd", "Pt", "Ru", "Rh", "Zn", "Mn", "Ir"]
LIGANDS = ["(P(C6H5)3)", "(NH3)", "(CO)", "(C10H8N2)", "(C5H5)", "(CN)", "(H2O)", "(O2C2H3)"]
TYPOS = ["Xy2O", "C6H12O6)", "((CH3)", "Cq3", "C6H5-Br2x", "Hh2O", "C1.5H", "CH3)2("]


def count(n):
    return "" if n == 1 else str(n)


def organic(rng):
    carbons = rng.randint(1, 60)
    text = "C" + count(carbons) + "H" + count(rng.randint(1, 2 * carbons + 2))
    for symbol in rng.sample(HETERO, rng.randint(0, 3)):
        text += symbol + count(rng.randint(1, 8))
    return text


def grouped(rng):
    kind = rng.random()
    if kind < 0.4:
        metal = rng.choice(METALS)
        ligands = "".join(l + count(rng.randint(1, 4)) for l in rng.sample(LIGANDS, rng.randint(1, 2)))
        return metal + ligands + rng.choice(["", "Cl2", "Cl3", "(PF6)2", "Br"])
    if kind < 0.7:
        return "CH3(CH2)" + str(rng.randint(2, 20)) + rng.choice(["COOH", "OH", "NH2", "CH3"])
    return organic(rng) + "·" + count(rng.randint(1, 6)) + "H2O"


def charged(rng):
    return organic(rng) + rng.choice(["+", "-", "+2", "-2", "-3", "+3"])


def labelled(rng):
    return rng.choice(["^13C", "^2H3", "^15N", "^18O"]) + organic(rng)


def formula(rng):
    kind = rng.random()
    if kind < 0.60:
        return organic(rng)
    if kind < 0.78:
        return grouped(rng)
    if kind < 0.90:
        return charged(rng)
    if kind < 0.98:
        return labelled(rng)
    return rng.choice(TYPOS)


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 16)
    out = sys.stdout
    for _ in range(lines):
        out.write(formula(rng) + "\n")


if __name__ == "__main__":
    main()
