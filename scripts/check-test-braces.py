#!/usr/bin/env python3
"""scripts/check-test-braces.py [FILE_OR_FOLDER...]: GoogleTest assertions under an unbraced `if`.

An EXPECT_ or ASSERT_ macro expands to an `if ... else`, so one that stands alone under an `if`
without an `else` (directly or under an unbraced `for` or `while` of it) makes a dangling else: g++ stops on it
(-Werror=dangling-else, as every build compiles the tests) and clang says nothing. The optimised
build does not compile the tests; this finds the pattern in the sources instead, at a fraction of
the cost. Default: the repository's tests/ and fuzz/ folders. Exit status 1 names each place.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The assertions built on an if/else; EXPECT_CALL and ON_CALL are not.
ASSERTION = re.compile(r"(?:EXPECT|ASSERT)_(?!CALL\b)[A-Z0-9_]+\b")
HEADER = re.compile(r"\b(if|for|while)\s*(?:constexpr\s*)?\(")


def blank_out(text):
    """The text with comments, strings and character literals as spaces, lines kept in place."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            delim_end = text.find("(", i + 2)
            close = ")" + text[i + 2:delim_end] + '"'
            j = text.find(close, delim_end)
            j = n if j < 0 else j + len(close)
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j += 1
        else:
            out.append(c)
            i += 1
            continue
        out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
        i = j
    return "".join(out)


def close_paren(text, start):
    """The index just past the parenthesis that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def statement_after(text, pos):
    """Skips white space and unbraced for/while headers; the position of the statement's start."""
    while True:
        while pos < len(text) and text[pos].isspace():
            pos += 1
        loop = re.compile(r"(for|while)\s*\(").match(text, pos)
        if not loop:
            return pos
        pos = close_paren(text, loop.end() - 1)


def statement_end(text, pos):
    """The index just past the `;` that ends the simple statement at pos."""
    depth = 0
    for i in range(pos, len(text)):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
        elif text[i] == ";" and depth == 0:
            return i + 1
    return len(text)


def places(path):
    text = blank_out(path.read_text(encoding="utf-8", errors="replace"))
    for header in HEADER.finditer(text):
        if header.group(1) != "if":
            continue
        body = statement_after(text, close_paren(text, header.end() - 1))
        # An `else` of the same if settles which if it belongs to: no warning.
        if ASSERTION.match(text, body) and not re.match(r"\s*else\b", text[statement_end(text, body):]):
            yield text.count("\n", 0, header.start()) + 1


def main(args):
    targets = [pathlib.Path(a) for a in args] or [ROOT / "tests", ROOT / "fuzz"]
    files = []
    for target in targets:
        files += sorted(target.rglob("*.cpp")) + sorted(target.rglob("*.h")) if target.is_dir() else [target]
    broken = 0
    for path in files:
        for line in places(path):
            shown = path.relative_to(ROOT) if path.is_relative_to(ROOT) else path
            print(f"{shown}:{line}: an assertion alone under an unbraced if: brace the if's body", file=sys.stderr)
            broken = 1
    return broken


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
