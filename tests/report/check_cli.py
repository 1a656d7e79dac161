#!/usr/bin/python3
"""quorvel-cli check-template and form as a user runs them: exit codes and
what they print for good templates, a template that lacks objects, a missing
template and a request with a typo."""

import json
import subprocess
import sys
from pathlib import Path

cli, templates, fixtures, out = sys.argv[1:5]
failures = []


def run(*args):
    return subprocess.run([cli, *args], capture_output=True, text=True)


def check(condition, message):
    if not condition:
        failures.append(message)


for kind in ("MS", "CHN", "XPS"):
    result = run("check-template", f"{templates}/QuorvelMS_{kind}.fr3")
    check(result.returncode == 0, f"check-template {kind}: exit {result.returncode}\n{result.stdout}{result.stderr}")
    check("form objects present" in result.stdout, f"check-template {kind}: {result.stdout}")

result = run("check-template", "--kind", "ms", f"{fixtures}/lacking.fr3")
check(result.returncode == 1, f"lacking template: exit {result.returncode}")
check("  ClientName " in result.stdout and "  SampleBarCode " in result.stdout, "lacking template: objects not listed")
missing = result.stdout.split("missing form objects:")[-1]
for name in ("EmpFormulaBarCode (barcode)", "pMyReportBarCode_MS (picture)", "SignatureLine (line)",
             "GroupBAR (barcode): present as text"):
    check(name in missing, f"lacking template: {name!r} not reported as missing")
check("ClientName (" not in missing, "lacking template: ClientName reported missing")

result = run("check-template", f"{fixtures}/lacking.fr3")
check(result.returncode == 2 and "cannot tell the form" in result.stderr, f"no kind: {result.returncode} {result.stderr}")

missing_template = str(Path(out) / "nowhere" / "QuorvelMS_MS.fr3")
result = run("form", "--data", f"{fixtures}/request_ms.json", "--out", f"{out}/never.pdf", "--template", missing_template)
check(result.returncode == 1, f"missing template: exit {result.returncode}")
check(f"Reportfile: {missing_template} not found!" in result.stderr, f"missing template: {result.stderr}")
check(not Path(out, "never.pdf").exists(), "missing template: a PDF was written")

result = run("form", "--kind", "chn", "--data", f"{fixtures}/request_ms.json", "--out", f"{out}/never.pdf")
check(result.returncode == 2 and "MS request" in result.stderr, f"kind mismatch: {result.stderr}")

result = run("form", "--data", f"{fixtures}/lacking.fr3", "--out", f"{out}/never.pdf")
check(result.returncode == 2 and "not a JSON object" in result.stderr, f"bad request: {result.stderr}")

result = run("form", "--data", f"{fixtures}/request_ms.json", "--out", f"{out}/summary.pdf", "--json")
check(result.returncode == 0, f"form --json: exit {result.returncode} {result.stderr}")
if result.returncode == 0:
    summary = json.loads(result.stdout)
    check(summary["fileStem"] == "ABC_0820_1AB-17", f"summary: {summary}")
    check(summary["exportFileName"] == "QuorvelMS_Form_1AB-17", f"summary: {summary}")
    check(summary["recordText"] == "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17"
          "#06*ABC_0820_1AB-17_#10*C6H12O6", f"summary: {summary}")

# the complete example of the template documentation loads and lacks most MS objects
docs = Path(templates).parent.parent / "docs" / "templates.md"
example = docs.read_text(encoding="utf-8").split("## A complete example")[1].split("```xml\n")[1].split("```")[0]
Path(out, "label.fr3").write_text(example, encoding="utf-8")
result = run("check-template", "--kind", "ms", f"{out}/label.fr3")
check(result.returncode == 1 and "Received                 text" in result.stdout and "editable" in result.stdout,
      f"documented example: exit {result.returncode}\n{result.stdout}{result.stderr}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("quorvel-cli form and check-template behave")
