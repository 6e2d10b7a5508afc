#!/usr/bin/env python3
"""Each command in README.md, packaging/GUIDE.txt and docs/*.md that runs
tests still runs some: a ctest selection (-R, -E, a preset) that selects
no test, a GoogleTest filter that matches none, or a tivsim --expect run
of a scenario that is gone fails here, with the file and line that
documents it. The commands are taken from code lines (indented by four,
or between ``` fences) and from `inline code`, and run against this
build: ctest ones only list what they select (-N), since one of them is
the whole suite; test programs and tivsim run for real.
   documented_commands_check.py --root DIR --build DIR --ctest CTEST
                                --flavour native|asan|windows|windows64 [--emulator RUNNER]
A command is checked in the build of its preset's kind: default and ci (or
no preset) natively, asan, windows, windows64."""
import argparse
import glob
import os
import re
import shlex
import subprocess
import sys

NATIVE_PRESETS = {"default", "ci"}


def documents(root):
    names = ["README.md", "packaging/GUIDE.txt"] + sorted(
        os.path.relpath(p, root) for p in glob.glob(os.path.join(root, "docs", "*.md")))
    return [n for n in names if os.path.exists(os.path.join(root, n))]


def code_texts(text):
    """(line number, text) of every code line and inline code span."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    "):
            yield number, line.strip()
        else:
            for span in re.findall(r"`([^`]+)`", line):
                yield number, span


def commands(text):
    """(line, kind, words) for each test-running command in text."""
    for number, code in code_texts(text):
        # A comment after the command is no part of it.
        code = re.sub(r"\s+#.*$", "", code)
        for part in re.split(r"\s*(?:&&|;|\|)\s*", code):
            try:
                words = shlex.split(part)
            except ValueError:
                continue
            if not words:
                continue
            if words[0] == "ctest" and words[-1] in ("-R", "-E"):
                continue  # the option named in a sentence, not a command
            if words[0] == "ctest" and any(w in ("-R", "-E", "--preset") or w.startswith("--preset=") for w in words):
                yield number, "ctest", words
            elif re.match(r"^build/[\w-]+/bin/\w+(\.exe)?$", words[0]) and any(
                    w.startswith("--gtest_filter") for w in words):
                yield number, "gtest", words
            elif re.match(r"^build/[\w-]+/bin/tivsim(\.exe)?$", words[0]) and "--expect" in words:
                yield number, "tivsim", words
            elif words[0].endswith("wine-run.sh") and len(words) > 1 and "--expect" in words:
                yield number, "tivsim", words[1:]


def preset_of(kind, words):
    if kind == "ctest":
        for i, w in enumerate(words):
            if w == "--preset" and i + 1 < len(words):
                return words[i + 1]
            if w.startswith("--preset="):
                return w.split("=", 1)[1]
        return "default"
    return words[0].split("/")[1]


def flavour_of(preset):
    return "native" if preset in NATIVE_PRESETS else preset


def run(argv, cwd, timeout=300):
    try:
        done = subprocess.run(argv, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired:
        return -1, "(ran out of its %d s)" % timeout


def check(kind, words, options):
    """None when the command runs some test here, else what is wrong."""
    if kind == "ctest":
        argv = [options.ctest, "--test-dir", options.build, "-N"]
        skip = False
        for i, w in enumerate(words[1:], 1):
            if skip:
                skip = False
                continue
            if w in ("--preset", "-j", "--parallel"):
                skip = True
                continue
            if w.startswith("--preset=") or re.match(r"^-j\d*$", w) or w == "--output-on-failure":
                continue
            argv.append(w)
        status, out = run(argv, options.root)
        m = re.search(r"Total Tests: (\d+)", out)
        if status != 0 or not m or int(m.group(1)) == 0:
            return "selects no test (%s)" % (out.strip().splitlines() or ["no output"])[-1]
        return None
    program = os.path.join(options.build, "bin", os.path.basename(words[0]))
    if options.flavour != "native" and not program.endswith(".exe"):
        program += ".exe"
    argv = ([options.emulator] if options.emulator else []) + [program] + words[1:]
    status, out = run(argv, options.root)
    if kind == "gtest":
        m = re.search(r"\[==========\] (\d+) tests? from .* ran", out)
        if status != 0 or not m or int(m.group(1)) == 0:
            return "runs no test or fails (status %d): %s" % (status, " / ".join(out.strip().splitlines()[-3:]))
        return None
    if status != 0 or "expect lines checked" not in out:
        return "fails (status %d): %s" % (status, " / ".join(out.strip().splitlines()[-3:]))
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--flavour", required=True, choices=["native", "asan", "windows", "windows64"])
    parser.add_argument("--emulator", default="")
    options = parser.parse_args()
    checked = failed = 0
    for name in documents(options.root):
        with open(os.path.join(options.root, name), encoding="utf-8") as f:
            text = f.read()
        for number, kind, words in commands(text):
            if flavour_of(preset_of(kind, words)) != options.flavour:
                continue
            checked += 1
            problem = check(kind, words, options)
            shown = " ".join(shlex.quote(w) for w in words)
            if problem:
                failed += 1
                print("FAIL %s:%d: %s: %s" % (name, number, shown, problem))
            else:
                print("ok   %s:%d: %s" % (name, number, shown))
    if checked == 0:
        print("FAIL no documented command runs tests in a %s build: is the extraction broken?" % options.flavour)
        return 1
    print("%d documented commands checked, %d fail" % (checked, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
