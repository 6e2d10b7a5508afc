#!/usr/bin/env python3
"""Every test of a build has a time limit (ctest's TIMEOUT property), so
that a hang fails its test instead of the whole run.
   time_limits_check.py CTEST BUILD_DIR"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, text=True, timeout=100)
    if listing.returncode != 0:
        print("time_limits_check: ctest could not list the tests:", listing.stderr.strip())
        return 1
    tests = json.loads(listing.stdout).get("tests", [])
    if not tests:
        print("time_limits_check: ctest listed no tests in", build)
        return 1
    without = []
    for test in tests:
        limits = [p.get("value") for p in test.get("properties", []) if p.get("name") == "TIMEOUT"]
        if not limits or not float(limits[0]) > 0:
            without.append(test["name"])
    for name in without:
        print("FAIL %s: no time limit (set TIMEOUT, or PROPERTIES TIMEOUT in gtest_discover_tests)" % name)
    print("%d tests, %d without a time limit" % (len(tests), len(without)))
    return 1 if without else 0


if __name__ == "__main__":
    sys.exit(main())
