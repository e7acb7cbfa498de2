#!/usr/bin/env python3
"""Opens an exported workbook in LibreOffice (headless, outside Wine), converts
its first sheet to CSV and compares cells with an expectation file.

    check_xlsx.py --within SECONDS WORKBOOK.xlsx EXPECT

EXPECT holds one cell a line: address, a tab, the text LibreOffice should show
(empty for an empty cell). Exit 0 when all match, 1 when not (or when
LibreOffice has not finished within SECONDS: it is then ended, with every
process it started), 77 when soffice is not installed (the test is then
skipped).

The script has no wait of its own: how long LibreOffice may take is the
caller's, as the test entry that runs it knows its own time limit. A first
start of LibreOffice in a new profile takes 19 s on a quiet machine and took
over 100 s on one with every core taken.
"""

import argparse
import csv
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile


def cell_index(address):
    m = re.fullmatch(r"([A-Z]+)(\d+)", address)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - ord("A") + 1
    return int(m.group(2)) - 1, col - 1


def convert(cmd, within):
    """Runs LibreOffice's conversion: its exit status and output, or None when it
    has not finished within `within` seconds. LibreOffice's starter hands the
    work to a process of its own, so the conversion runs in a session of its own
    and a conversion that is out of time is ended with the whole session."""
    run = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out, _ = run.communicate(timeout=within)
        return run.returncode, out
    except subprocess.TimeoutExpired:
        # The starter is not yet waited for, so the session's id is still its own.
        os.killpg(run.pid, signal.SIGKILL)
        run.wait()
        return None, b""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--within", type=float, required=True, metavar="SECONDS",
                        help="how long LibreOffice may take to convert the workbook")
    parser.add_argument("workbook")
    parser.add_argument("expect")
    args = parser.parse_args()
    workbook, expect = args.workbook, args.expect
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        print("SKIPPED: soffice is not installed (apt-get install libreoffice-calc-nogui)")
        return 77
    for path in (workbook, expect):
        if not os.path.isfile(path):
            print(f"missing {path}: the export test did not write it")
            return 1
    with tempfile.TemporaryDirectory() as tmp:
        profile = "file://" + os.path.join(tmp, "profile")
        # Filter options: comma, double quote, UTF-8 (76), first line 1.
        cmd = [soffice, f"-env:UserInstallation={profile}", "--headless", "--norestore",
               "--convert-to", 'csv:Text - txt - csv (StarCalc):44,34,76,1', "--outdir", tmp, workbook]
        returncode, output = convert(cmd, args.within)
        if returncode is None:
            print(f"LibreOffice did not finish converting the workbook within {args.within:g} s; it was ended")
            return 1
        out = os.path.join(tmp, os.path.splitext(os.path.basename(workbook))[0] + ".csv")
        if returncode != 0 or not os.path.isfile(out):
            print("LibreOffice could not read the workbook:")
            print(output.decode("utf-8", "replace"))
            return 1
        with open(out, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
    failures = 0
    with open(expect, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line:
                continue
            address, _, want = line.partition("\t")
            r, c = cell_index(address)
            got = rows[r][c] if r < len(rows) and c < len(rows[r]) else ""
            if got != want:
                print(f"{address}: LibreOffice shows {got!r}, expected {want!r}")
                failures += 1
    print(f"{len(rows)} rows read; {failures} mismatching cells")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
