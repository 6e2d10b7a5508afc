#!/usr/bin/python3
"""The player's zip holds the DLL, the sample settings file and the guide."""
import sys
import zipfile

names = set(zipfile.ZipFile(sys.argv[1]).namelist())
want = {"Kestrin.dll", "Kestrin.ini", "GUIDE.txt"}
ok = names == want
print(("ok   " if ok else "FAIL ") + "package holds " + ", ".join(sorted(names)))
print("1 passed, 0 failed" if ok else "0 passed, 1 failed")
sys.exit(0 if ok else 1)
