#!/usr/bin/env python3
"""scripts/check_xlsx.py against a stand-in for LibreOffice, and the test entries
that run it against their own time limits.

    check_xlsx_test.py CTEST BUILD_DIR

The stand-in is a `soffice` first on the PATH: it writes the CSV LibreOffice
would write, or fails, or starts a process of its own and never finishes, as
LibreOffice's starter hands the work to soffice.bin.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_xlsx.py")

FAKE_SOFFICE = r"""#!/usr/bin/env python3
import os, subprocess, sys, time
args = sys.argv[1:]
outdir, workbook = args[args.index("--outdir") + 1], args[-1]
mode = os.environ["FAKE_SOFFICE"]
if mode == "fails":
    print("Error: source file could not be loaded")
    sys.exit(1)
if mode == "hangs":
    # The work goes on in a process of its own, which the starter waits for.
    worker = subprocess.Popen(["sleep", "3600"])
    with open(os.environ["FAKE_WORKER_PID"], "w") as f:
        f.write(str(worker.pid))
    worker.wait()
    sys.exit(0)
name = os.path.splitext(os.path.basename(workbook))[0] + ".csv"
with open(os.path.join(outdir, name), "w", encoding="utf-8") as f:
    f.write(os.environ["FAKE_CSV"])
"""


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[-1][0] != "Z"
    except FileNotFoundError:
        return False


class CheckXlsx(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        d = self.tmp.name
        self.bin = os.path.join(d, "bin")
        os.mkdir(self.bin)
        with open(os.path.join(self.bin, "soffice"), "w") as f:
            f.write(FAKE_SOFFICE)
        os.chmod(os.path.join(self.bin, "soffice"), 0o755)
        self.workbook = os.path.join(d, "export.xlsx")
        with open(self.workbook, "wb") as f:
            f.write(b"PK")
        self.expect = os.path.join(d, "export.expect")
        with open(self.expect, "w", encoding="utf-8") as f:
            f.write("A1\t订单汇总\nB2\t12.5\nC3\t\n")
        self.worker_pid = os.path.join(d, "worker.pid")

    def check(self, mode, within="600", csv="", path=None, extra=()):
        env = dict(os.environ, FAKE_SOFFICE=mode, FAKE_CSV=csv, FAKE_WORKER_PID=self.worker_pid,
                   PATH=path if path is not None else self.bin + os.pathsep + os.environ.get("PATH", ""))
        cmd = [sys.executable, SCRIPT, *extra]
        if within is not None:
            cmd += ["--within", within]
        cmd += [self.workbook, self.expect]
        # A bound of the test's own, far above anything a case needs: only a hang ends here.
        return subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)

    def test_outcomes(self):
        cases = [
            # what LibreOffice does, the CSV it writes, the exit status, what the check says
            ("writes", "订单汇总,,\n,12.5,\n,,\n", 0, ["3 rows read; 0 mismatching cells"]),
            ("writes", "订单汇总,,\n,12.50,\n,,x\n", 1,
             ["B2: LibreOffice shows '12.50', expected '12.5'", "C3: LibreOffice shows 'x', expected ''",
              "2 mismatching cells"]),
            ("writes", "订单汇总\n", 1, ["B2: LibreOffice shows '', expected '12.5'", "1 mismatching cells"]),
            ("fails", "", 1, ["LibreOffice could not read the workbook", "source file could not be loaded"]),
        ]
        for mode, csv, status, says in cases:
            with self.subTest(mode=mode, csv=csv):
                run = self.check(mode, csv=csv)
                out = run.stdout.decode("utf-8", "replace")
                self.assertEqual(run.returncode, status, out)
                for said in says:
                    self.assertIn(said, out)

    def test_without_libreoffice_the_check_is_skipped(self):
        empty = os.path.join(self.tmp.name, "empty")
        os.mkdir(empty)
        run = self.check("writes", path=empty)
        self.assertEqual(run.returncode, 77, run.stdout)

    def test_the_wait_is_the_callers_alone(self):
        # No bound of the script's own stands in for the caller's.
        run = self.check("writes", within=None)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn(b"--within", run.stdout)

    def test_a_conversion_out_of_time_is_ended_with_the_process_it_started(self):
        run = self.check("hangs", within="1")
        out = run.stdout.decode("utf-8", "replace")
        self.assertEqual(run.returncode, 1, out)
        self.assertIn("did not finish converting the workbook within 1 s", out)
        with open(self.worker_pid) as f:
            worker = int(f.read())
        # Killed, then reaped by init: gone within moments, however busy the machine.
        for _ in range(6000):
            if not alive(worker):
                break
            time.sleep(0.1)
        self.assertFalse(alive(worker), "the process LibreOffice's starter began outlived the check")


class Entries(unittest.TestCase):
    """Every test entry that runs the check gives it a bound inside its own time limit,
    with room left to end LibreOffice and say so: the entry's limit, not a shorter one
    of the script's, is what a slow machine meets."""

    def test_each_check_waits_within_its_entry(self):
        # CTest writes its log into the folder it lists, where the run that runs this
        # test writes its own: it lists a copy of the build's test files instead.
        with tempfile.TemporaryDirectory() as copy:
            for folder, _, files in os.walk(BUILD):
                if "CTestTestfile.cmake" in files:
                    into = os.path.join(copy, os.path.relpath(folder, BUILD))
                    os.makedirs(into, exist_ok=True)
                    shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), into)
            shown = subprocess.run([CTEST, "--show-only=json-v1"], cwd=copy, stdout=subprocess.PIPE, check=True)
        checks = [t for t in json.loads(shown.stdout)["tests"]
                  if any(os.path.basename(a) == "check_xlsx.py" for a in t.get("command", []))]
        self.assertGreaterEqual(len(checks), 7, "the workbook checks were not found")
        for t in checks:
            with self.subTest(entry=t["name"]):
                command = t["command"]
                self.assertIn("--within", command)
                within = float(command[command.index("--within") + 1])
                limit = next((float(p["value"]) for p in t.get("properties", []) if p["name"] == "TIMEOUT"), None)
                self.assertIsNotNone(limit, "the entry has no time limit of its own")
                self.assertLessEqual(within + 30, limit)


if __name__ == "__main__":
    CTEST, BUILD = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
