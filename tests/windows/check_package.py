#!/usr/bin/python3
"""The player's zip holds the DLL, the sample settings file and the guide.
Arguments: the zip, and optionally the build's Kestrin.dll, which the zip
must hold byte for byte (so each zip carries the DLL of its own build)."""
import sys
import zipfile

archive = zipfile.ZipFile(sys.argv[1])
names = set(archive.namelist())
want = {"Kestrin.dll", "Kestrin.ini", "GUIDE.txt"}
results = [(names == want, "package holds " + ", ".join(sorted(names)))]
if len(sys.argv) > 2 and "Kestrin.dll" in names:
    with open(sys.argv[2], "rb") as built:
        same = archive.read("Kestrin.dll") == built.read()
    results.append((same, "the packaged Kestrin.dll is the one built"))
# The player's text files are read on Windows: every line ends in CRLF.
for text in ("Kestrin.ini", "GUIDE.txt"):
    if text in names:
        data = archive.read(text)
        crlf = data.count(b"\r\n") > 0 and data.count(b"\n") == data.count(b"\r\n") == data.count(b"\r")
        results.append((crlf, "%s has CRLF line ends only" % text))
for ok, what in results:
    print(("ok   " if ok else "FAIL ") + what)
failed = sum(1 for ok, _ in results if not ok)
print("%d passed, %d failed" % (len(results) - failed, failed))
sys.exit(1 if failed else 0)
