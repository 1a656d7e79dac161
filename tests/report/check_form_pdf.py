#!/usr/bin/python3
"""Reads a rendered submission form the way the department does: the text
through pdftotext, every barcode decoded from a 200 dpi raster, the document
info and fillable fields through pypdf. The expected contents are worked out
here from the request file, independently of the program."""

import argparse
import base64
import json
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from datetime import date
from pathlib import Path

import pypdf
import zxingcpp
from PIL import Image

DPI = 200
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def squash(text):
    return re.sub(r"\s+", " ", text).strip()


def organisation(request):
    value = request.get("organisation", [])
    if isinstance(value, dict):
        return list(value.items())
    return [(p["name"], p["value"]) for p in value]


def selection(value):
    if isinstance(value, list):
        return value
    return [line for line in (value or "").split("\n") if line]


def transliterate(text):
    return text.replace("ä", "ae").replace("ö", "oe").replace("ü", "ue").replace("ß", "ss")


def expected_contents(request):
    kind = request["kind"]
    user = request["user"]
    sample = request[kind]
    today = date.fromisoformat(request["today"])
    stem = f"{user['group']}_{today.month:02d}{today.day:02d}_{sample['sampleName']}"
    params = organisation(request)
    special = {"SendMail_MS", "SendMail_CHN", "SendMail_MS_Login", "SendMail_MS_Pass",
               "HomePage_MS", "HomePage_NMR", "HomePage_CHN", "HomePage_XPS"}
    texts = [f"{user['surname']}, {user['firstName']}", user["groupLong"], user["phone"], user["eMail"],
             f"{today.day}.{today.month}.{today.year}", sample["sampleName"], stem,
             request.get("programVersionText", "")]
    texts += [value for name, value in params if name not in special]
    home = dict(params).get("HomePage_" + kind.upper(), "")
    barcodes = {}
    absent = []
    # pictures shown (True) or hidden (False)
    pictures = {"ContactChangeBMP": bool(request.get("contactDataChanged"))}
    return_text = "Please return sample!" if sample.get("sampleReturn") else "No Return!"
    texts.append(return_text)
    record = None
    if kind == "ms":
        barcodes.update({"GroupBAR": user["group"], "SampleBarCode": sample["sampleName"],
                         "FileNameBarCode1": stem, "FileNameBarCode2": stem})
        if sample.get("unknownFormula"):
            texts += ["approx. mol. weight", sample["formula"]]
            absent += ["m.mass (IUPAC)", "m.mass (lowest)"]
            barcodes["EmpFormulaBarCode"] = None
        else:
            texts += ["empirical formula", "m.mass (IUPAC)", "m.mass (lowest)", sample["formula"]]
            texts += [sample[k] for k in ("monoMassIUPAC", "monoMassLowest") if sample.get(k)]
            barcodes["EmpFormulaBarCode"] = sample["formula"].replace(" ", "")
        texts += selection(sample.get("toxicity")) + selection(sample.get("properties"))
        texts += selection(sample.get("solvents")) + selection(sample.get("methods"))
        if sample.get("purification"):
            texts.append(sample["purification"])
        melt = sample.get("meltBoil")
        if melt == "boiling point":
            texts += ["boilting point", f"{sample['meltBoilValue']} °C @ {sample.get('pressure', '1013')} mbar"]
        elif melt == "melting point":
            texts += ["melting point", f"{sample['meltBoilValue']} °C"]
        if sample.get("dissolved"):
            texts += ["concentration", f"{sample['concentration']} mg/ml", "dissolved in"]
            texts += selection(sample.get("dissolvedIn"))
        meoh = {"Sample is stable and soluble in Methanol": "Stable in MeOH!",
                "Sample is NOT STABLE in Methanol": "DON'T use MeOH!",
                "Sample is not soluble in Methanol": "Insoluble in MeOH!"}
        if sample.get("meOH") is not None:
            choice = sample["meOH"]
            texts.append(meoh[choice] if isinstance(choice, str) else list(meoh.values())[choice])
        texts += [sample.get(k, "") for k in ("request", "separation", "comment")]
        if sample.get("separation"):
            texts.append(sample.get("chroParams", ""))
        signature = "signature of the course supervisor"
        (texts if user["group"].upper() == "PRA" else absent).append(signature)
        pictures["GetSignatureBMP"] = user["group"].upper() == "PRA"
        first = transliterate(user["firstName"])
        record = (f"#01*{first}#02*{transliterate(user['surname'])}#03*{user['group']}#04*{sample['sampleName']}"
                  f"#05*{first[:2]}. {transliterate(user['surname'])}, {user['group']}, {sample['sampleName']}"
                  f"#06*{stem}_")
        if not sample.get("unknownFormula"):
            record += "#10*" + sample["formula"].replace(" ", "")
    elif kind == "chn":
        barcodes.update({"SampleBarCode": sample["sampleName"], "FileNameBarCode1": stem,
                         "FileNameBarCode2": stem, "EmpFormulaBarCode": sample["formula"].replace(" ", "")})
        texts += ["empirical formula", sample["formula"], sample.get("cPercent", ""), sample.get("hPercent", ""),
                  sample.get("nPercent", "")]
        texts += selection(sample.get("toxicity")) + selection(sample.get("properties"))
        if sample.get("onRequest"):
            texts.append("Sample will be delivered on request!")
        if sample.get("encapsulate") or sample.get("doubleMeasurement"):
            texts.append("analytical requirements:")
        if sample.get("encapsulate"):
            texts.append("Sample encapsulation necessary")
        if sample.get("doubleMeasurement"):
            texts.append("Double measurement requested")
        texts += ["calculated", "measurement 1", "N (korr.)", "Analysed", "Fix Sample only here!"]
    else:
        barcodes.update({"SampleBarCodeXPS": sample["sampleName"], "FileNameBarCode_XPS1": stem,
                         "FileNameBarCode_XPS2": stem})
        structure = ["Powder", "Surface"]
        conductive = {"Yes": "Yes", "No": "No", "I don't know": "Unkown"}
        analysis = ["Measurement only", "Full Analysis (Fitting, chem. State Analysis, at% in 5-10 nm Depth)"]
        s = sample.get("structure")
        texts.append(s if isinstance(s, str) else structure[s])
        c = sample.get("conductive")
        texts.append(conductive[c] if isinstance(c, str) else list(conductive.values())[c])
        a = sample.get("dataAnalysis")
        texts.append(a if isinstance(a, str) else analysis[a])
        texts += [str(sample.get("noSamples", 1)), sample.get("elements", ""), sample.get("comment", "")]
        texts += selection(sample.get("toxicity")) + selection(sample.get("properties"))
        texts += selection(sample.get("addExperiments")) + selection(sample.get("dataFormat"))
    texts.append("Please cut here!")
    subjects = {"ms": "Quorvel MS Form", "chn": "Quorvel CHN Form", "xps": "Quorvel XPS Form"}
    info = {"/Title": sample["sampleName"] if kind == "ms" else stem,
            "/Author": f"{user['firstName']} {user['surname']}",
            "/Subject": subjects[kind], "/Creator": "QuorvelMS"}
    return [t for t in texts if t], absent, barcodes, pictures, home, record, info


def captioned_numbers(request):
    """The department's numbers, each to be found on the line of its caption."""
    kind = request["kind"].upper()
    labels = {"Phone_" + kind: "Phone:", "Fax_" + kind: "Fax:"}
    return [(labels[name], value) for name, value in organisation(request) if name in labels and value]


def template_objects(path):
    root = ET.parse(path).getroot()
    page = root.find("page")
    margin = (float(page.get("margin-left", 10)), float(page.get("margin-top", 10)))
    objects = {}
    for element in page:
        if element.get("name"):
            objects[element.get("name")] = element
    return margin, objects


def crop_for(element, margin, image, pad=4):
    scale = DPI / 25.4
    x, y = float(element.get("x")) + margin[0], float(element.get("y")) + margin[1]
    w, h = float(element.get("w")), float(element.get("h"))
    box = (int((x - pad) * scale), int((y - pad) * scale), int((x + w + pad) * scale), int((y + h + pad) * scale))
    crop = image.crop(box)
    rotation = int(element.get("rotate", "0"))
    if rotation == 90:
        crop = crop.rotate(-90, expand=True)
    elif rotation == 270:
        crop = crop.rotate(90, expand=True)
    return crop


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pdf", required=True)
    parser.add_argument("--request", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--fields", action="store_true", help="the PDF must carry the editable fields")
    args = parser.parse_args()

    request = json.loads(Path(args.request).read_text(encoding="utf-8"))
    texts, absent, barcodes, pictures, home, record, info = expected_contents(request)

    text = squash(subprocess.run(["pdftotext", "-enc", "UTF-8", args.pdf, "-"], check=True,
                                 capture_output=True, text=True).stdout)
    for expected in texts:
        check(squash(expected) in text, f"text {expected!r} not found in the PDF")
    for unexpected in absent:
        check(squash(unexpected) not in text, f"text {unexpected!r} must not be on this form")

    lines = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", args.pdf, "-"], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    for caption, value in captioned_numbers(request):
        pattern = re.compile(re.escape(caption) + r"\s+" + re.escape(value) + r"(\s|$)")
        check(any(pattern.search(line) for line in lines), f"{value!r} is not on the line of {caption!r}")

    fonts = subprocess.run(["pdffonts", args.pdf], check=True, capture_output=True, text=True).stdout
    for line in fonts.splitlines()[2:]:
        check(" yes " in line, f"font not embedded: {line}")

    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["pdftoppm", "-r", str(DPI), "-png", "-f", "1", "-l", "1", args.pdf, f"{folder}/page"],
                       check=True)
        page = Image.open(next(Path(folder).glob("page*.png"))).convert("L")
        margin, objects = template_objects(args.template)
        for name, payload in barcodes.items():
            element = objects.get(name)
            check(element is not None, f"template has no barcode {name}")
            if element is None:
                continue
            result = zxingcpp.read_barcode(crop_for(element, margin, page), formats=zxingcpp.BarcodeFormat.Code128)
            if payload is None:
                check(result is None, f"barcode {name} must be hidden, found {result.text if result else ''!r}")
            else:
                check(result is not None and result.text == payload,
                      f"barcode {name}: expected {payload!r}, decoded {result.text if result else None!r}")

        for name, shown in pictures.items():
            element = objects.get(name)
            check(element is not None, f"template has no picture {name}")
            if element is None:
                continue
            ink = crop_for(element, margin, page, pad=-0.5).point(lambda v: 255 if v > 200 else 0).getextrema()[0] == 0
            check(ink == shown, f"picture {name} must be {'shown' if shown else 'hidden'}")

        qr = [r.text for r in zxingcpp.read_barcodes(page, formats=zxingcpp.BarcodeFormat.QRCode)]
        check(qr == ([home] if home else []), f"QR codes: expected {home!r}, decoded {qr!r}")

        pdf417 = [r.text for r in zxingcpp.read_barcodes(page, formats=zxingcpp.BarcodeFormat.PDF417)]
        if record is None:
            check(pdf417 == [], f"unexpected PDF417 code {pdf417!r}")
        else:
            payload = "PDF417" + base64.b64encode((record + "\r\n").encode("cp1252")).decode("ascii")
            check(pdf417 == [payload], f"PDF417: expected {payload!r}, decoded {pdf417!r}")

    reader = pypdf.PdfReader(args.pdf)
    check(reader.pdf_header == "%PDF-1.7", f"PDF version {reader.pdf_header}")
    metadata = reader.metadata or {}
    for key, value in info.items():
        check(metadata.get(key) == value, f"document info {key}: expected {value!r}, read {metadata.get(key)!r}")
    fields = reader.get_fields() or {}
    editable = {name for name, e in objects.items() if e.get("editable") == "yes"}
    if args.fields:
        check(set(fields) == editable,
              f"form fields: expected {sorted(editable)}, read {sorted(fields)}")
        for name in fields:
            check(fields[name].get("/FT") == "/Tx", f"field {name} is not a text field")
    else:
        check(not fields, f"no form fields expected, read {sorted(fields)}")

    if failures:
        print(f"{args.pdf}: {len(failures)} problem(s)")
        for failure in failures:
            print("  " + failure)
        return 1
    print(f"{args.pdf}: {len(texts)} texts, {len(barcodes)} barcodes, QR and PDF417 as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
