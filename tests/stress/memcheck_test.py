"""valgrind's memcheck over a short game on the headless machine: no error,
nothing definitely lost, and the game ended as usual."""

import re
import subprocess

from tolvenix import FAREWELL


def test_memcheck(shortgame):
    r = subprocess.run(["valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
                        "--errors-for-leak-kinds=definite", "--track-origins=yes", shortgame],
                       capture_output=True, text=True, timeout=240)
    report = r.stderr
    for line in report.splitlines():
        if re.search(r"total heap usage|definitely lost|ERROR SUMMARY|All heap blocks", line):
            print("memcheck:", line.split("== ", 1)[-1])
    assert r.returncode == 0, f"exit status {r.returncode}\n{report}"
    assert r.stdout == FAREWELL, repr(r.stdout)
    assert "ERROR SUMMARY: 0 errors" in report, report
    lost = re.search(r"definitely lost: ([\d,]+) bytes", report)
    assert lost is None or lost.group(1) == "0", report
