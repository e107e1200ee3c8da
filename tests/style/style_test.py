"""The house style, as .editorconfig and .clang-format write it down: every
file git keeps is UTF-8 with Unix line ends, a newline at the end, no
whitespace at the ends of lines and indentation in spaces, and the C and C++
sources are as clang-format leaves them."""

import pathlib
import shutil
import subprocess

from editorconfig import get_properties

ROOT = pathlib.Path(__file__).resolve().parents[2]


def kept():
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], capture_output=True, check=True, text=True)
    return [ROOT / name for name in listed.stdout.split("\0") if name and (ROOT / name).is_file()]


def faults(path):
    props = get_properties(str(path))
    data = path.read_bytes()
    if props.get("charset") == "utf-8":
        try:
            data.decode("utf-8")
        except UnicodeDecodeError as e:
            yield f"not UTF-8 at byte {e.start}"
            return
    if props.get("end_of_line") == "lf" and b"\r" in data:
        line = data[:data.index(b"\r")].count(b"\n") + 1
        yield f"line {line}: a carriage return"
    if data and props.get("insert_final_newline") == "true" and not data.endswith(b"\n"):
        yield "no newline at the end"
    for number, line in enumerate(data.split(b"\n"), 1):
        if props.get("trim_trailing_whitespace") == "true" and line != line.rstrip(b" \t"):
            yield f"line {number}: whitespace at the end"
        indent = line[:len(line) - len(line.lstrip(b" \t"))]
        if props.get("indent_style") == "space" and b"\t" in indent:
            yield f"line {number}: a tab in the indentation"


def test_editorconfig():
    wrong = [f"{path.relative_to(ROOT)}: {fault}" for path in kept() for fault in faults(path)]
    assert not wrong, "not as .editorconfig says:\n" + "\n".join(wrong)


def test_clangformat():
    # The version that wrote the tree: another one lays some lines out anew.
    tool = shutil.which("clang-format-14")
    assert tool, "clang-format-14 is not installed; scripts/test installs it"
    sources = [str(path) for path in kept() if path.suffix in (".c", ".cpp", ".h")]
    done = subprocess.run([tool, "--dry-run", "--Werror", *sources], capture_output=True, text=True)
    assert done.returncode == 0, "not as clang-format leaves it:\n" + done.stderr[-4000:]
