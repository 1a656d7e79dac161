#!/usr/bin/python3
"""quorvel-cli intake against forms issued by quorvel-cli form: each form, as
the mailed PDF and as scans (150 and 300 dpi PNG, grayscale JPEG of quality
70, a multi-page TIFF, pages turned by 3 degrees either way, pages with
salt-and-pepper specks at 150, 200 and 300 dpi), must read back
to the record it was issued from, worked out here from the request alone; a
cut-off vial label scanned alone gives its sample name. A
half-covered PDF417 code, a blank page, an unreadable file and wrong use must
end in a problem or the documented exit code."""

import base64
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile
from datetime import date
from pathlib import Path

from PIL import Image, ImageDraw

KEYS = ["file", "page", "kind", "firstName", "surname", "group", "sampleName", "formula", "fileStem",
        "abbreviation", "departmentPage", "codes", "problems"]
# The department pages the site configuration names; request_ms_long's QR
# code names another page, so its scans are of unknown kind.
PAGES = {"ms": "https://ms.chem.example.org/", "chn": "https://chn.chem.example.org/submission",
         "xps": "https://xps.chem.example.org/"}
REQUESTS = ["request_ms", "request_ms_pra", "request_ms_long", "request_chn", "request_xps", "request_xps_long"]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def transliterate(text):
    return text.replace("ä", "ae").replace("ö", "oe").replace("ü", "ue").replace("ß", "ss")


def organisation(request):
    value = request.get("organisation", [])
    return dict(value) if isinstance(value, dict) else {p["name"]: p["value"] for p in value}


def expected_record(request, scanned):
    kind, user = request["kind"], request["user"]
    sample = request[kind]
    today = date.fromisoformat(request["today"])
    stem = f"{user['group']}_{today.month:02d}{today.day:02d}_{sample['sampleName']}"
    page = organisation(request).get("HomePage_" + kind.upper(), "")
    record = {"kind": kind, "firstName": "", "surname": "", "group": user["group"],
              "sampleName": sample["sampleName"], "formula": "", "fileStem": stem, "abbreviation": "",
              "departmentPage": page, "problems": []}
    if scanned and PAGES[kind] != page:
        record["kind"] = "unknown"
    if kind != "xps" and not sample.get("unknownFormula"):
        record["formula"] = sample["formula"].replace(" ", "")
    if kind == "ms":
        first, surname = transliterate(user["firstName"]), transliterate(user["surname"])
        record.update(firstName=first, surname=surname,
                      abbreviation=f"{first[:2]}. {surname}, {user['group']}, {sample['sampleName']}")
    return record


def expected_codes(request):
    """The codes the issued form carries, as (format, text), sorted."""
    record = expected_record(request, False)
    kind, sample = request["kind"], request[request["kind"]]
    codes = [("Code128", record["sampleName"]), ("Code128", record["fileStem"]), ("Code128", record["fileStem"])]
    if record["formula"]:
        codes.append(("Code128", record["formula"]))
    if record["departmentPage"]:
        codes.append(("QRCode", record["departmentPage"]))
    if kind == "ms":
        codes.append(("Code128", record["group"]))
        text = (f"#01*{record['firstName']}#02*{record['surname']}#03*{record['group']}#04*{record['sampleName']}"
                f"#05*{record['abbreviation']}#06*{record['fileStem']}_")
        if not sample.get("unknownFormula"):
            text += "#10*" + record["formula"]
        codes.append(("PDF417", "PDF417" + base64.b64encode((text + "\r\n").encode("cp1252")).decode("ascii")))
    return sorted(codes)


def speckled(path, target, seed):
    """The page with salt-and-pepper noise as a worn scanner glass leaves it:
    about 0.4 % of the pixels turned black and as many turned white, at
    places drawn from a fixed seed."""
    page = Image.open(path).convert("L")
    noise = Image.frombytes("L", page.size, random.Random(seed).randbytes(page.width * page.height))
    page.paste(0, mask=noise.point(lambda v: 255 if v == 0 else 0))
    page.paste(255, mask=noise.point(lambda v: 255 if v == 255 else 0))
    page.save(target)
    return target


def intake(cli, *arguments):
    run = subprocess.run([cli, "intake", *arguments], capture_output=True, text=True)
    return run.returncode, run.stdout, run.stderr


def render(pdf, dpi, target, gray=False):
    options = ["-gray"] if gray else []
    subprocess.run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", *options, str(pdf), str(target)], check=True)
    return Path(str(target) + ".png")


def compare(name, read, expected):
    check(list(read) == KEYS or sorted(read) == sorted(KEYS), f"{name}: keys {sorted(read)}")
    for key, value in expected.items():
        check(read.get(key) == value, f"{name}: {key} is {read.get(key)!r}, expected {value!r}")


def read_back(cli, name, path, expected_records):
    code, out, err = intake(cli, "--json", str(path))
    records = json.loads(out) if out.strip() else []
    check(code == 0, f"{name}: exit code {code}: {err.strip()}")
    check(len(records) == len(expected_records), f"{name}: {len(records)} records, expected {len(expected_records)}")
    for number, (read, expected) in enumerate(zip(records, expected_records), 1):
        check(read["file"] == str(path) and read["page"] == number, f"{name}: file/page {read['file']} {read['page']}")
        compare(f"{name} page {number}", read, expected)


def main():
    cli, fixtures, out = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    site = out / "site.ini"
    site.write_text("[Intake]\n" + "".join(f"HomePage_{k.upper()} = {v}\n" for k, v in PAGES.items()))
    os.environ["QUORVEL_SITE_CONFIG"] = str(site)

    forms = []
    for request_name in REQUESTS:
        request = json.loads((fixtures / f"{request_name}.json").read_text(encoding="utf-8"))
        pdf = out / f"{request_name}.pdf"
        subprocess.run([cli, "form", "--data", str(fixtures / f"{request_name}.json"), "--out", str(pdf)],
                       check=True, capture_output=True)
        forms.append((request_name, request, pdf))

    for name, request, pdf in forms:
        read_back(cli, f"{name}.pdf", pdf, [expected_record(request, False)])
        # Every code of the mailed form, each once.
        read = json.loads(intake(cli, "--json", str(pdf))[1])
        codes = sorted((c["format"], c["text"]) for c in read[0]["codes"]) if read else []
        check(codes == expected_codes(request), f"{name}.pdf: codes {codes}, expected {expected_codes(request)}")
        scanned = expected_record(request, True)
        for dpi in (150, 300):
            read_back(cli, f"{name} {dpi} dpi", render(pdf, dpi, out / f"{name}-{dpi}"), [scanned])
        jpeg = out / f"{name}-gray.jpg"
        Image.open(render(pdf, 200, out / f"{name}-200", gray=True)).convert("L").save(jpeg, quality=70)
        read_back(cli, f"{name} JPEG", jpeg, [scanned])
        for dpi in (150, 200, 300):
            noisy = speckled(out / f"{name}-{dpi}.png", out / f"{name}-speckled{dpi}.png", seed=dpi)
            read_back(cli, f"{name} speckled {dpi} dpi", noisy, [scanned])

    # Scanned turned a little, as a sheet lies in a feeder.
    ms = forms[0]
    for angle, dpi in ((3, 150), (-3, 300)):
        page = Image.open(out / f"request_ms-{dpi}.png").convert("L")
        turned = out / f"request_ms-turned{angle}.png"
        page.rotate(angle, expand=True, fillcolor=255, resample=Image.BICUBIC).save(turned)
        read_back(cli, f"request_ms turned {angle}", turned, [expected_record(ms[1], True)])

    # One TIFF with a page of every form, in order.
    pages = [Image.open(out / f"{name}-150.png").convert("L") for name, _, _ in forms]
    tiff = out / "forms.tif"
    pages[0].save(tiff, save_all=True, append_images=pages[1:], compression="tiff_deflate")
    read_back(cli, "multi-page TIFF", tiff, [expected_record(request, True) for _, request, _ in forms])

    # CSV: the JSON columns but codes, one row a record.
    code, text, _ = intake(cli, "--csv", str(ms[2]), str(tiff))
    rows = list(csv.reader(io.StringIO(text)))
    check(code == 0 and rows[0] == [k for k in KEYS if k != "codes"], f"CSV header {rows[:1]}, exit {code}")
    check(len(rows) == 1 + 1 + len(forms), f"CSV has {len(rows)} rows")
    check(rows[1][KEYS.index("fileStem")] == "ABC_0820_1AB-17", f"CSV row {rows[1:2]}")

    mm = 300 / 25.4
    # Half the PDF417 code covered: the form is read from its other codes,
    # but the record says the PDF417 code could not be read and has no name.
    page = Image.open(out / "request_ms-300.png").convert("L")
    ImageDraw.Draw(page).rectangle((10 * mm, 244.5 * mm, 62 * mm, 266.5 * mm), fill=255)
    covered = out / "request_ms-covered.png"
    page.save(covered)
    code, text, _ = intake(cli, "--json", str(covered))
    records = json.loads(text)
    check(code == 1, f"covered PDF417: exit code {code}")
    check(len(records) == 1 and any("PDF417" in p for p in records[0]["problems"]),
          f"covered PDF417: problems {records[0]['problems'] if records else None}")
    check(records and records[0]["firstName"] == "" and records[0]["surname"] == "",
          "covered PDF417: names must not be guessed")

    # The vial labels of the MS and XPS forms, cut off and scanned alone: each
    # is the record of its sample name.
    for name, top in (("request_ms", 270.5), ("request_xps_long", 266.5)):
        request = next(r for n, r, _ in forms if n == name)
        page = Image.open(out / f"{name}-300.png").convert("L")
        label = page.crop((int(9 * mm), int(top * mm), int(197 * mm), int((top + 19) * mm)))
        sheet = Image.new("L", page.size, 255)
        sheet.paste(label, (int(20 * mm), int(40 * mm)))
        path = out / f"{name}-label.png"
        sheet.save(path)
        sample = request[request["kind"]]["sampleName"]
        read_back(cli, f"{name} label", path,
                  [{"kind": "unknown", "sampleName": sample, "group": "", "fileStem": "", "problems": []}])

    # A blank page gives no record.
    blank = out / "blank.png"
    Image.new("L", (1240, 1754), 255).save(blank)
    code, text, err = intake(cli, "--json", str(blank))
    check(code == 1 and json.loads(text) == [] and "no form found" in err, f"blank page: exit {code}, {text!r}")

    # Wrong use and unreadable files.
    garbage = out / "garbage.pdf"
    garbage.write_bytes(b"%PDF-1.7\nnot really a PDF\n")
    for arguments, what in (((), "no file"), (("--json", "--csv", str(blank)), "two formats"),
                            (("--pages", str(blank)), "unknown option"), ((str(garbage),), "damaged PDF"),
                            ((str(out / "missing.png"),), "missing file"), ((str(site),), "no picture")):
        code, _, err = intake(cli, *arguments)
        check(code == 2 and err.strip(), f"{what}: exit code {code}, message {err.strip()!r}")

    for failure in failures:
        print("FAIL " + failure)
    print(f"{len(forms)} forms read back as PDF, PNG, JPEG, TIFF and turned; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
