#!/usr/bin/python3
"""Reads Kestrin.dll back: machine, exports, imports, TivVersion and the
version resource, each checked against what the host and players rely on.
Arguments: the DLL, and win32 (the default) or win64 for the build it is."""
import struct
import sys

import pefile

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll"}
HOST_IMPORTS = {"AddCommand", "RemoveCommand", "GetArg", "ParseMacroData", "HideDoCommand",
                "WriteChatColor", "WriteChatf", "DebugSpewAlways", "gGameState", "gszINIPath"}
EXPORTS = {"InitializePlugin", "ShutdownPlugin", "OnPulse", "PelVersion", "?TivVersion@@3MA"}

failures = []
passes = 0


def check(what, ok, detail=""):
    global passes
    if ok:
        passes += 1
        print("ok   " + what)
    else:
        failures.append(what)
        print("FAIL " + what + (": " + detail if detail else ""))


# Machine and optional-header magic of each build: PE32 for i386, PE32+
# for AMD64.
IMAGES = {"win32": ("32-bit x86 image (PE32)", 0x14C, 0x10B),
          "win64": ("64-bit x86-64 image (PE32+)", 0x8664, 0x20B)}

pe = pefile.PE(sys.argv[1])
flavour = sys.argv[2] if len(sys.argv) > 2 else "win32"
what, machine, magic = IMAGES[flavour]
check(what, (pe.FILE_HEADER.Machine, pe.OPTIONAL_HEADER.Magic) == (machine, magic),
      "machine %s, magic %s" % (hex(pe.FILE_HEADER.Machine), hex(pe.OPTIONAL_HEADER.Magic)))
check("a DLL", pe.FILE_HEADER.Characteristics & 0x2000 != 0)

exports = {e.name.decode(): e for e in pe.DIRECTORY_ENTRY_EXPORT.symbols}
check("exactly the five exports", set(exports) == EXPORTS, str(sorted(exports)))

version = exports.get("?TivVersion@@3MA")
if version:
    value = struct.unpack("<f", pe.get_data(version.address, 4))[0]
    check("?TivVersion@@3MA holds 2.32f", value == struct.unpack("<f", struct.pack("<f", 2.32))[0], str(value))

imported = {entry.dll.decode().lower(): {i.name.decode() for i in entry.imports if i.name}
            for entry in pe.DIRECTORY_ENTRY_IMPORT}
others = set(imported) - SYSTEM_DLLS - {"tivmain.dll"}
check("imports only system DLLs and TivMain.dll", not others, str(sorted(others)))
check("no MinGW runtime DLL", not any(n.startswith(("libgcc", "libstdc++", "libwinpthread")) for n in imported))
check("TivMain.dll imports are the host interface, by name", imported.get("tivmain.dll") == HOST_IMPORTS,
      str(sorted(imported.get("tivmain.dll", []))))

fixed = pe.VS_FIXEDFILEINFO[0]
check("fixed FileVersion 19.7.5.0", (fixed.FileVersionMS, fixed.FileVersionLS) == ((19 << 16) | 7, 5 << 16),
      "%x %x" % (fixed.FileVersionMS, fixed.FileVersionLS))
check("fixed ProductVersion 19.7.5.0", (fixed.ProductVersionMS, fixed.ProductVersionLS) == ((19 << 16) | 7, 5 << 16))
check("file type DLL", fixed.FileType == 2, str(fixed.FileType))
check("OS 32-bit Windows", fixed.FileOS == 4, hex(fixed.FileOS))

strings = {}
for info in pe.FileInfo[0]:
    if info.Key == b"StringFileInfo":
        for table in info.StringTable:
            strings[table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
us = strings.get("040904b0") or strings.get("040904B0") or {}
check("string table 040904B0", bool(us), str(list(strings)))
for key, want in [("FileVersion", "19.7.5.0"), ("ProductVersion", "19.7.5.0"), ("FileDescription", "Kestrin"),
                  ("InternalName", "Kestrin"), ("OriginalFilename", "Kestrin.dll")]:
    check("%s is %s" % (key, want), us.get(key) == want, repr(us.get(key)))

print("%d passed, %d failed" % (passes, len(failures)))
sys.exit(1 if failures else 0)
