#!/usr/bin/env python3
"""scripts/screen-index.py [--check FILE | --record [BUILD]]: the index of screens as docs/SCREENS.md holds it.

Each class named with LOCKAPP_SCREEN gets a row: its header and sources, the folder file that registers it,
the code that opens it and the end-to-end scripts that show it; so does a page a script showed that names no
screen of its own (a class inside a source file). The openers are read from the sources; the scripts from
tests/e2e/screens-shown.txt, the screen headers each script printed when last recorded. A second table
names the screens whose code is not at Classes/ViewControllers/<area>/<class>.cpp.
  --check FILE    exits 1 when FILE differs from the index or a script changed since the record.
  --record [--all] [BUILD]
                  runs through ctest the e2e scripts of BUILD (default build/release, built with
                  scripts/build.sh release) whose digest differs from their line of
                  tests/e2e/screens-shown.txt (with --all, every script), and writes their lines again
                  from what they printed; the other lines stay as they are, a removed script's go.
"""
import hashlib
import json
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE_DIRS = ["App", "Classes", "Platform"]
RECORD = ROOT / "tests/e2e/screens-shown.txt"
SCREEN_LINE = re.compile(r"^\s*LOCKAPP_SCREEN\((\w+)\)")
REGISTER = re.compile(r"registerScreens<([^>]*)>", re.S)
# A function defined at the left margin: `Type Class::name(` (a constructor or destructor too).
DEFINITION = re.compile(r"^[A-Za-z_][^;=]*?\b(\w+)::~?\w+\s*\(")
# A class body at the left margin: its inline functions are the class's.
CLASS_BODY = re.compile(r"^(?:class|struct)\s+(\w+)[^;]*$")
# A class defined at the left margin, its body on the line or after it.
CLASS_DEFINITION = re.compile(r"^(?:class|struct)\s+(\w+)(?:\s+final)?\s*[:{]")
# A left-margin line that starts something new at file scope (not a closing brace or a directive).
FILE_SCOPE = re.compile(r"^(?![}#{)\s]|//|namespace\b|using\b|template\b|static_assert\b)\S")


def sources():
    for d in SOURCE_DIRS:
        for p in sorted((ROOT / d).rglob("*")):
            if p.suffix in (".h", ".cpp"):
                yield p


TOKEN = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)


def code_of(text):
    """The text with comments blanked out (strings kept, lines kept), so names in comments do not count."""
    return TOKEN.sub(lambda m: m.group(0) if m.group(0)[0] in "\"'" else re.sub(r"[^\n]", "", m.group(0)), text)


def rel(p):
    return p.relative_to(ROOT).as_posix()


def scan(pages=()):
    """The screens, and of `pages` (names the scripts printed) those defined in a source of no screen name."""
    files = {p: code_of(p.read_text(encoding="utf-8")) for p in sources()}
    screens = {}  # class -> header (or, for a page, the source that defines it)
    in_header = {}  # header -> classes
    for p, text in files.items():
        if p.suffix != ".h":
            continue
        for line in text.splitlines():
            m = SCREEN_LINE.match(line)
            if m:
                screens.setdefault(m.group(1), p)
                in_header.setdefault(p, []).append(m.group(1))
    for p, text in files.items():
        for line in text.splitlines():
            m = CLASS_DEFINITION.match(line)
            if m and m.group(1) in pages and m.group(1) not in screens:
                screens[m.group(1)] = p
    registered = {}
    for p, text in files.items():
        if p.name.endswith("Screens.cpp"):
            for m in REGISTER.finditer(text):
                for name in re.findall(r"\w+", m.group(1)):
                    registered[name] = p
    defined = {name: [] for name in screens}  # class -> the .cpp files that define its functions
    openers = {name: set() for name in screens}
    # A screen made by `create<C>`, `C::create(`, `C::fromOptions(`, `make_shared<C>` or named in quotes.
    making = re.compile(r"\bcreate<(\w+)>|\b(\w+)::(?:create|fromOptions)\s*\(|make_shared<(\w+)>|\"(\w+)\"")
    for p, text in files.items():
        own = in_header.get(p.with_suffix(".h"), [])
        current = None
        for line in text.splitlines():
            if FILE_SCOPE.match(line):
                m = DEFINITION.match(line) or CLASS_BODY.match(line)
                current = m.group(1) if m else None
                if current in defined and p.suffix == ".cpp" and p not in defined[current]:
                    defined[current].append(p)
            for m in making.finditer(line):
                name = next(g for g in m.groups() if g)
                if name not in screens:
                    continue
                # Inside a screen's function the screen opens it; elsewhere the screens of the file
                # do, or, in a file of no screen (a model, a helper), the file itself.
                by = [current] if current in screens else own or [p.name]
                openers[name].update(b for b in by if b != name)
    return screens, registered, defined, openers


def script_hash(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()[:12]


def read_record():
    record = {}
    if RECORD.exists():
        for line in RECORD.read_text(encoding="utf-8").splitlines():
            if line and not line.startswith("#"):
                script, digest, *shown = line.split()
                record[script] = (digest, shown)
    return record


def stale_scripts(record):
    scripts = {p.name: p for p in (ROOT / "tests/e2e").glob("*.lockapp")}
    stale = [n for n, p in sorted(scripts.items()) if record.get(n, ("", []))[0] != script_hash(p)]
    stale += [n for n in sorted(record) if n not in scripts]
    return stale


def link(p):
    return "[%s](../%s)" % (p.name, rel(p))


def at_its_place(name, files):
    return any(rel(p) == "Classes/ViewControllers/%s/%s.cpp" % (p.parent.name, name) for p in files)


def index():
    shown_in = {}
    for script, (_, shown) in read_record().items():
        for name in shown:
            shown_in.setdefault(name, []).append(script[:-len(".lockapp")])
    screens, registered, defined, openers = scan(set(shown_in))
    lines = [
        "# Screens",
        "",
        "Every class named with `LOCKAPP_SCREEN`, with its header and the sources that define its functions,",
        "the file that registers it for `open CLASS` (none: only code makes it), the screens that open it and",
        "the end-to-end scripts (`tests/e2e/<name>.lockapp`) that print its header `screen CLASS`.",
        "The openers are found in the sources: the functions that make it by `create<CLASS>`, `CLASS::create`,",
        "`CLASS::fromOptions` or by its name in quotes (a maker's name, a row's target; a name compared is",
        "counted too). Outside a screen's functions the screens of that file count, and a file of no screen",
        "(a model, a helper) is named instead. The scripts come from `tests/e2e/screens-shown.txt`, what each",
        "script printed when last recorded. A page a script showed that names no screen of its own (a class",
        "inside a source file, as `ComposePage`, the text-message composer's page) has its row too.",
        "Made by `scripts/screen-index.py`; a test fails when it falls behind.",
        "",
        "| screen | code | registered in | opened by | shown by scripts |",
        "| --- | --- | --- | --- | --- |",
    ]
    code = {name: list(dict.fromkeys([screens[name]] + defined[name])) for name in screens}
    for name in sorted(screens, key=str.lower):
        reg = registered.get(name)
        lines.append("| %s | %s | %s | %s | %s |" % (
            name, " ".join(link(p) for p in code[name]), reg.name if reg else "—",
            ", ".join(sorted(openers[name], key=str.lower)) or "—",
            ", ".join(sorted(shown_in.get(name, []))) or "—"))
    lines += [
        "",
        "## Code elsewhere",
        "",
        "A screen's code is mostly `Classes/ViewControllers/<area>/<class>.cpp`; these are not:",
        "",
        "| screen | code |",
        "| --- | --- |",
    ]
    for name in sorted(screens, key=str.lower):
        if not at_its_place(name, code[name]):
            lines.append("| %s | %s |" % (name, " ".join(rel(p) for p in code[name])))
    return "\n".join(lines) + "\n"


def e2e_tests(build):
    """The e2e tests of the build, each with the script it runs."""
    listing = json.loads(subprocess.run(
        ["ctest", "--test-dir", str(build), "-L", "e2e", "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout)
    script_of = {}
    for test in listing["tests"]:
        for arg in test.get("command", []):
            if arg.endswith(".lockapp"):
                script_of[test["name"]] = Path(arg).name
    return script_of


def screens_printed(build, tests):
    """Runs the tests through ctest (their homes' fixtures with them): the screen classes each printed."""
    with tempfile.TemporaryDirectory() as tmp:
        junit = Path(tmp) / "e2e.xml"
        pick = "^(%s)$" % "|".join(re.escape(name) for name in sorted(tests))
        run = subprocess.run(["ctest", "--test-dir", str(build), "-L", "e2e", "-R", pick, "-j4",
                              "--output-junit", str(junit),
                              "--test-output-size-passed", "100000000", "--test-output-size-failed", "100000000"],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print("some e2e tests failed; a failed script is recorded with the screens it printed:\n"
                  + run.stdout[run.stdout.rfind("The following tests FAILED"):], file=sys.stderr)
        shown = {}
        for case in ET.parse(junit).getroot().iter("testcase"):
            out = case.find("system-out")
            if case.get("name") in tests and out is not None and out.text:
                shown.setdefault(case.get("name"), set()).update(re.findall(r"^screen (\w+)$", out.text, re.M))
        return shown


def record(build, every=False):
    """Runs the e2e scripts changed since the record (or every one) and keeps the screen classes each
    printed; the lines of the others stay. Exits 1 when a script to record has no test in the build."""
    build = Path(build).resolve()
    kept = read_record()
    scripts = {p.name: p for p in (ROOT / "tests/e2e").glob("*.lockapp")}
    stale = set(scripts) if every else set(stale_scripts(kept)) & set(scripts)
    script_of = e2e_tests(build)
    tests = {name for name, script in script_of.items() if script in stale}
    untested = sorted(stale - {script_of[name] for name in tests})
    shown = screens_printed(build, tests) if tests else {}
    by_script = {}
    for name in tests:
        by_script.setdefault(script_of[name], set()).update(shown.get(name, set()))
    lines = ["# The screen classes each e2e script printed (`screen CLASS`), with the script's digest; made by",
             "# scripts/screen-index.py --record from a run of build/release, which runs again only the scripts",
             "# whose digest changed. A script changed since makes the screen index's test fail until then."]
    for name in sorted(scripts):
        if name in by_script:
            lines.append(" ".join([name, script_hash(scripts[name])] + sorted(by_script[name])))
        elif name in kept:
            lines.append(" ".join([name, kept[name][0]] + kept[name][1]))
    RECORD.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print("recorded %d of %d scripts: %s" % (len(by_script), len(scripts), ", ".join(sorted(by_script)) or "none"))
    if untested:
        print("no e2e test of %s in %s: configure it again (scripts/build.sh release), then record"
              % (", ".join(untested), build), file=sys.stderr)
        return 1
    return 0


def main(argv):
    if argv[:1] == ["--record"]:
        every = argv[1:2] == ["--all"]
        rest = argv[2:] if every else argv[1:]
        if len(rest) > 1:
            print(__doc__, file=sys.stderr)
            return 2
        return record(rest[0] if rest else ROOT / "build/release", every)
    if argv[:1] == ["--check"] and len(argv) == 2:
        doc = Path(argv[1])
        ok = True
        stale = stale_scripts(read_record())
        if stale:
            print("tests/e2e/screens-shown.txt is behind the scripts (%s): run scripts/build.sh release, "
                  "then scripts/screen-index.py --record and scripts/screen-index.py > %s"
                  % (", ".join(stale), doc), file=sys.stderr)
            ok = False
        expected = index()
        if doc.read_text(encoding="utf-8") != expected:
            import difflib
            sys.stderr.writelines(difflib.unified_diff(
                doc.read_text(encoding="utf-8").splitlines(True), expected.splitlines(True),
                str(doc), "scripts/screen-index.py"))
            print("%s is behind the sources: run scripts/screen-index.py > %s" % (doc, doc), file=sys.stderr)
            ok = False
        return 0 if ok else 1
    if argv:
        print(__doc__, file=sys.stderr)
        return 2
    sys.stdout.write(index())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
