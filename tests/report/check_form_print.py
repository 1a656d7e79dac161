#!/usr/bin/python3
"""Checks an issued form as a printer and a scanner see it.

--margins: nothing is drawn within 5 mm of any paper edge (office printers
leave that border unprinted), measured on a 150 dpi rendering of every page.
--codes: every code of the form decodes from a 150 dpi rendering of the whole
page (a scan at office resolution) to what the request says it carries."""

import argparse
import base64
import collections
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import zxingcpp
from PIL import Image

from check_form_pdf import expected_contents

DPI = 150
EDGE_MM = 5.0


def pages(pdf, folder):
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-png", pdf, f"{folder}/page"], check=True)
    return [Image.open(p).convert("L") for p in sorted(Path(folder).glob("page*.png"))]


def ink_margins(page):
    """Distance in mm from each edge (left, top, right, bottom) to the first non-white pixel."""
    box = page.point(lambda v: 255 if v < 255 else 0).getbbox()
    if box is None:
        return None
    width, height = page.size
    mm = 25.4 / DPI
    return box[0] * mm, box[1] * mm, (width - box[2]) * mm, (height - box[3]) * mm


def check_margins(pdf, folder):
    failures = []
    for number, page in enumerate(pages(pdf, folder), 1):
        margins = ink_margins(page)
        if margins is None:
            failures.append(f"page {number} is blank")
            continue
        print(f"{pdf}: page {number} ink margins left {margins[0]:.1f}, top {margins[1]:.1f}, "
              f"right {margins[2]:.1f}, bottom {margins[3]:.1f} mm")
        # A pixel that starts less than 5 mm in reaches into the border.
        for side, value in zip(("left", "top", "right", "bottom"), margins):
            if value < EDGE_MM:
                failures.append(f"page {number}: ink {value:.1f} mm from the {side} edge")
    return failures


def decoded(page):
    # Linear codes upright and turned a quarter (the vertical file-name code),
    # each format in a pass of its own.
    texts = collections.Counter()
    for image in (page, page.rotate(90, expand=True)):
        for result in zxingcpp.read_barcodes(image, formats=zxingcpp.BarcodeFormat.Code128, try_rotate=False, try_downscale=False):
            texts[("Code128", result.text)] += 1
    for fmt, name in ((zxingcpp.BarcodeFormat.PDF417, "PDF417"), (zxingcpp.BarcodeFormat.QRCode, "QRCode")):
        for result in zxingcpp.read_barcodes(page, formats=fmt):
            texts[(name, result.text)] += 1
    return texts


def check_codes(pdf, request, folder):
    _, _, barcodes, _, home, record, _ = expected_contents(request)
    expected = collections.Counter(("Code128", text) for text in barcodes.values() if text is not None)
    if home:
        expected[("QRCode", home)] += 1
    if record is not None:
        expected[("PDF417", "PDF417" + base64.b64encode((record + "\r\n").encode("cp1252")).decode("ascii"))] += 1
    found = decoded(pages(pdf, folder)[0])
    failures = []
    for code in sorted((expected - found).elements()):
        failures.append(f"{code[0]} {code[1]!r} not decoded")
    for code in sorted((found - expected).elements()):
        failures.append(f"{code[0]} {code[1]!r} decoded but not on the form")
    print(f"{pdf}: {sum(found.values())} codes decoded at {DPI} dpi")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pdf", required=True)
    parser.add_argument("--request")
    parser.add_argument("--margins", action="store_true")
    parser.add_argument("--codes", action="store_true")
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        if args.margins:
            failures += check_margins(args.pdf, folder)
        if args.codes:
            request = json.loads(Path(args.request).read_text(encoding="utf-8"))
            failures += check_codes(args.pdf, request, folder)
    for failure in failures:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
