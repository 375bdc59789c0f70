#!/usr/bin/env python3
"""The screen index's record runs again only the e2e scripts whose digest changed: on a copy of
scripts/screen-index.py in a folder of three scripts, with a ctest of its own on PATH that lists a test a
script (each with its home's twin) and prints, for each test it runs, the screens the test's own file
names. Prints each fault; exit status 1 when any."""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent.parent.parent / "scripts/screen-index.py"

# Stands for ctest: `--show-only=json-v1` lists e2e_NAME (running NAME.lockapp) and its twin
# e2e_NAME_fresh_home; a run writes its arguments to ctest-runs.txt and, for each test its -R picks,
# a JUnit case whose output is the test's screens file (screens-NAME.txt), as lockapp prints screens.
FAKE_CTEST = r'''#!/usr/bin/env python3
import json, re, sys
from pathlib import Path
work = Path(__file__).resolve().parent
args = sys.argv[1:]
scripts = sorted(p.stem for p in (work / "tests/e2e").glob("*.lockapp"))
if "--show-only=json-v1" in args:
    tests = []
    for name in scripts:
        tests.append({"name": "e2e_" + name, "command": ["lockapp", "--script", str(work / "tests/e2e" / (name + ".lockapp"))]})
        tests.append({"name": "e2e_" + name + "_fresh_home", "command": ["cmake", "-E", "rm", "-rf", "home"]})
    print(json.dumps({"tests": tests}))
    sys.exit(0)
with open(work / "ctest-runs.txt", "a") as runs:
    runs.write(" ".join(args) + "\n")
pick = re.compile(args[args.index("-R") + 1]) if "-R" in args else re.compile("")
cases = []
for name in scripts:
    for test in ("e2e_" + name, "e2e_" + name + "_fresh_home"):
        if not pick.search(test) and not (test.endswith("_fresh_home") and pick.search(test[:-11])):
            continue
        out = (work / ("screens-%s.txt" % name)).read_text() if not test.endswith("_fresh_home") else ""
        out = out.replace("&", "&amp;").replace("<", "&lt;")
        cases.append('<testcase name="%s"><system-out>%s</system-out></testcase>' % (test, out))
Path(args[args.index("--output-junit") + 1]).write_text("<testsuite>%s</testsuite>" % "".join(cases))
'''

faults = []


def expect(what, ok):
    if not ok:
        faults.append(what)
        print("FAIL: " + what)


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()[:12]


def record_lines(work):
    lines = (work / "tests/e2e/screens-shown.txt").read_text().splitlines()
    return {line.split()[0]: line.split()[1:] for line in lines if line and not line.startswith("#")}


def run(work, *args):
    env = dict(os.environ, PATH="%s:%s" % (work, os.environ["PATH"]))
    return subprocess.run([sys.executable, str(work / "scripts/screen-index.py"), "--record", *args, str(work)],
                          env=env, capture_output=True, text=True)


with tempfile.TemporaryDirectory() as tmp:
    work = Path(tmp)
    (work / "scripts").mkdir()
    shutil.copy(SCRIPT, work / "scripts/screen-index.py")
    e2e = work / "tests/e2e"
    e2e.mkdir(parents=True)
    (work / "ctest").write_text(FAKE_CTEST)
    (work / "ctest").chmod(0o755)
    for name, screens in (("login", "LogInViewController"), ("cards", "HFLockerListViewCtr HFDoorCardViewCtr"),
                          ("gone", "AboutViewController")):
        (e2e / (name + ".lockapp")).write_text("# %s\nquit\n" % name)
        (work / ("screens-%s.txt" % name)).write_text("".join("> show\nscreen %s\n" % s for s in screens.split()))
    # The record as the last full run left it, then one script edited and one removed.
    (e2e / "screens-shown.txt").write_text("# the record\n" + "".join(
        "%s.lockapp %s %s\n" % (name, digest(e2e / (name + ".lockapp")), screens)
        for name, screens in (("cards", "HFLockerListViewCtr"), ("gone", "AboutViewController"),
                              ("login", "LogInViewController"))))
    (e2e / "cards.lockapp").write_text("# cards, edited\nquit\n")
    (e2e / "gone.lockapp").unlink()

    done = run(work)
    expect("the record ends with status 0, not %d: %s" % (done.returncode, done.stderr), done.returncode == 0)
    runs = (work / "ctest-runs.txt").read_text().splitlines()
    expect("one ctest run, not %d" % len(runs), len(runs) == 1)
    expect("the run picks the edited script's test alone: %s" % runs, runs and "-R ^(e2e_cards)$ " in runs[0])
    kept = record_lines(work)
    expect("the edited script's line, its new digest and its screens: %s" % kept.get("cards.lockapp"),
           kept.get("cards.lockapp") == [digest(e2e / "cards.lockapp"), "HFDoorCardViewCtr", "HFLockerListViewCtr"])
    expect("the unchanged script's line as it was: %s" % kept.get("login.lockapp"),
           kept.get("login.lockapp") == [digest(e2e / "login.lockapp"), "LogInViewController"])
    expect("the removed script's line gone", "gone.lockapp" not in kept)

    # Nothing changed since: no script runs.
    (work / "ctest-runs.txt").unlink()
    done = run(work)
    expect("a record with nothing changed runs no script", done.returncode == 0 and not (work / "ctest-runs.txt").exists())

    # A new script whose test the build does not list yet keeps the index behind, and says so.
    (e2e / "newer.lockapp").write_text("# newer\nquit\n")
    (work / "screens-newer.txt").write_text("screen AboutViewController\n")
    listing = (work / "ctest").read_text()
    (work / "ctest").write_text(listing.replace('scripts = sorted(', 'scripts = sorted(n for n in (').replace(
        'glob("*.lockapp"))', 'glob("*.lockapp")) if n != "newer")', 1))
    done = run(work)
    expect("a script without a test fails the record, named: %s" % done.stderr,
           done.returncode == 1 and "newer.lockapp" in done.stderr)
    expect("a script without a test is not recorded", "newer.lockapp" not in record_lines(work))

    # --all runs every script again.
    (work / "ctest").write_text(listing)
    (work / "ctest-runs.txt").unlink(missing_ok=True)
    done = run(work, "--all")
    runs = (work / "ctest-runs.txt").read_text().splitlines()
    expect("--all runs every script: %s" % runs,
           done.returncode == 0 and len(runs) == 1 and "-R ^(e2e_cards|e2e_login|e2e_newer)$ " in runs[0])
    expect("--all records each script", sorted(record_lines(work)) == ["cards.lockapp", "login.lockapp", "newer.lockapp"])

sys.exit(1 if faults else 0)
