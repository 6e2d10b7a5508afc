/*
 * Two proofs over the same kinds of files, hand-written and random.
 *
 * Windows (Wine): Kestrin's own INI layer against the platform's
 * private-profile functions: the same sequences of reads and writes on two
 * files, and every read and the final file compared.
 *
 * Both platforms: the settings load as the plug-in makes it (one read per
 * section, keys found in the section's text, flags written only when the
 * file does not hold them so) against the load key by key, one read or
 * write per key, on two copies of one file: the options, the list and the
 * file after the load must be the same, load after load, with changes
 * between them as the /autotrade command makes them. On Windows both go
 * through the platform's functions; elsewhere through Kestrin's INI layer.
 */
#if defined(_WIN32)
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "expected_options.h"
#include "file_forms.h"

#include "settings/always_trade_list.h"
#include "settings/load_settings.h"
#include "settings/option_table.h"
#include "profile/ini_profile.h"
#include "settings/settings_file.h"
#include "settings/settings_session.h"
#include "settings/trade_options.h"
#include "identity/plugin_identity.h"
#include "text/text.h"

namespace {


std::string Slurp(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "(missing)";
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

void Put(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::string Show(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n\n    ";
        } else if ((unsigned char)c < 0x20 || (unsigned char)c >= 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", (unsigned char)c);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

/* The input the settings fuzzer found when CI first ran on a fresh
 * machine: a blank, then a UTF-8 mark, then bytes that are not UTF-8. */
std::string FuzzFinding124()
{
    return FromHex("20efbbbf745b63657074457665723b796f6e653d5452550f0000000000000032300d0a5b4e616d657309000000616d65"
                   "01007ffd79636f6d543d6d696e67735255450d0a526761793d3230e7ae0840610d450d0a525d6d2465303d426f696e67"
                   "735d0d0a412c746f4163450d0a4e616d653035303d43613b726c0d0a");
}

#if defined(_WIN32)
enum class Op { Read, Write, ClearSection, WriteSection, Replace, Remove, ReadSection, ReadFull };

struct Step {
    Op op;
    std::string section, key, value; /* value: the default for Read, the text for Replace */
};

void Touch(const std::string& path)
{
    static ULONGLONG tick = 130000000000000000ull;
    tick += 10000000; /* one second */
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    FILETIME t;
    t.dwLowDateTime = (DWORD)tick;
    t.dwHighDateTime = (DWORD)(tick >> 32);
    SetFileTime(h, NULL, NULL, &t);
    CloseHandle(h);
}

/* The entries of a section list that have a name, each ended by NUL. */
std::string Named(const char* list, size_t length)
{
    std::string named;
    for (const char* entry = list; entry < list + length && *entry; entry += strlen(entry) + 1)
        if (entry[0] != '=')
            named += std::string(entry) + '\0';
    return named;
}

std::string Describe(const Step& s)
{
    static const char* const names[] = {"read", "write", "clear", "section", "replace", "remove",
                                        "read section", "read 2048"};
    std::string d = names[(int)s.op];
    if (s.op == Op::Replace)
        return d + " " + Show(s.value);
    if (s.op != Op::Remove)
        d += " [" + s.section + "]";
    if (!s.key.empty())
        d += " '" + s.key + "'";
    if (s.op != Op::ClearSection && s.op != Op::Remove && s.op != Op::ReadSection)
        d += " '" + (s.value.size() > 60 ? s.value.substr(0, 60) + "..." : s.value) + "'";
    return d;
}

std::string KeyList(const std::string& text)
{
    /* "a=1|b=2" becomes the double-NUL list the section write takes. */
    std::string list;
    for (char c : text)
        list += c == '|' ? '\0' : c;
    list += '\0';
    list += '\0';
    return list;
}

/* Runs steps on both files; returns the first difference, or empty. */
std::string Run(const std::vector<Step>& steps, const std::string& platformFile, const std::string& ownFile)
{
    DeleteFileA(platformFile.c_str());
    DeleteFileA(ownFile.c_str());
    IniForget();
    for (size_t i = 0; i < steps.size(); i++) {
        const Step& s = steps[i];
        std::string at = "step " + std::to_string(i + 1) + " (" + Describe(s) + ") ";
        /* Wine keeps a parsed copy of a file while its time is unchanged,
         * and that copy can lag behind the disk; Windows reads the file on
         * every call. A new time on both files makes each call read the
         * file as it is, as on Windows. */
        Touch(platformFile);
        Touch(ownFile);
        switch (s.op) {
        case Op::Read: {
            char a[64], b[64];
            memset(a, 'x', sizeof a);
            memset(b, 'y', sizeof b);
            GetPrivateProfileStringA(s.section.c_str(), s.key.c_str(), s.value.c_str(), a, sizeof a, platformFile.c_str());
            IniGetString(s.section.c_str(), s.key.c_str(), s.value.c_str(), b, sizeof b, ownFile.c_str());
            if (strcmp(a, b) != 0)
                return at + "read [" + s.section + "] " + s.key + ": platform '" + a + "', ours '" + b + "'";
            break;
        }
        case Op::ReadFull: {
            static char a[2048], b[2048];
            memset(a, 'x', sizeof a);
            memset(b, 'y', sizeof b);
            GetPrivateProfileStringA(s.section.c_str(), s.key.c_str(), s.value.c_str(), a, sizeof a, platformFile.c_str());
            IniGetString(s.section.c_str(), s.key.c_str(), s.value.c_str(), b, sizeof b, ownFile.c_str());
            if (strcmp(a, b) != 0)
                return at + "read [" + s.section + "] " + s.key + ": platform " + std::to_string(strlen(a)) +
                       " bytes '" + std::string(a).substr(0, 40) + "', ours " + std::to_string(strlen(b)) + " bytes '" +
                       std::string(b).substr(0, 40) + "'";
            break;
        }
        case Op::ReadSection: {
            /* Whole, and into a buffer too small, where only the fact of
             * the cut is compared. Entries without a name, which no read of
             * a key can ask for, are left out: the platform drops some of
             * them as it parses. */
            static char a[8192], b[8192];
            for (size_t size : {sizeof a, (size_t)24}) {
                memset(a, 'x', sizeof a);
                memset(b, 'y', sizeof b);
                DWORD got = GetPrivateProfileSectionA(s.section.c_str(), a, (DWORD)size, platformFile.c_str());
                size_t ours = IniGetSection(s.section.c_str(), b, size, ownFile.c_str());
                bool cutA = got + 2 >= size, cutB = ours + 2 >= size;
                std::string listA = Named(a, got), listB = Named(b, ours);
                if (cutA != cutB || (!cutA && listA != listB))
                    return at + "section [" + s.section + "] into " + std::to_string(size) + ": platform " +
                           Show(listA) + " (" + std::to_string(got) + "), ours " + Show(listB) + " (" +
                           std::to_string(ours) + ")";
            }
            break;
        }
        case Op::Write:
            WritePrivateProfileStringA(s.section.c_str(), s.key.c_str(), s.value.c_str(), platformFile.c_str());
            IniWriteString(s.section.c_str(), s.key.c_str(), s.value.c_str(), ownFile.c_str());
            break;
        case Op::ClearSection: {
            static const char empty[2] = {0, 0};
            WritePrivateProfileSectionA(s.section.c_str(), empty, platformFile.c_str());
            IniWriteSection(s.section.c_str(), empty, ownFile.c_str());
            break;
        }
        case Op::WriteSection: {
            std::string list = KeyList(s.value);
            WritePrivateProfileSectionA(s.section.c_str(), list.data(), platformFile.c_str());
            IniWriteSection(s.section.c_str(), list.data(), ownFile.c_str());
            break;
        }
        case Op::Replace:
            /* A hand edit; the platform notices it by the file's time, so
             * let the clock move past the last write first. */
            Sleep(20);
            Put(platformFile, s.value);
            Put(ownFile, s.value);
            break;
        case Op::Remove:
            DeleteFileA(platformFile.c_str());
            DeleteFileA(ownFile.c_str());
            break;
        }
        std::string a = Slurp(platformFile), b = Slurp(ownFile);
        if (a != b)
            return at + "files differ\n  platform: " + Show(a) + "\n  ours:     " + Show(b);
    }
    return "";
}

Step R(const std::string& sec, const std::string& key, const std::string& def = "D") { return {Op::Read, sec, key, def}; }
Step W(const std::string& sec, const std::string& key, const std::string& v) { return {Op::Write, sec, key, v}; }
Step Text(const std::string& t) { return {Op::Replace, "", "", t}; }

Step R2048(const std::string& key) { return {Op::ReadFull, "S", key, "D"}; }

std::string Quoted(size_t n, char quote)
{
    return quote + std::string(n, 'q') + quote;
}

/* Values about the size of the 2048-byte read buffer, with and without
 * quotes. */
std::string LongValues()
{
    return "[S]\r\nq2046=" + Quoted(2046, '"') + "\r\nq2047=" + Quoted(2047, '"') + "\r\nq2048=" + Quoted(2048, '"') +
           "\r\nu2047=" + std::string(2047, 'u') + "\r\nu2048=" + std::string(2048, 'u') + "\r\nu3000=" +
           std::string(3000, 'u') + "\r\ns2047=" + Quoted(2047, '\'') + "\r\nhalf2047=\"" + std::string(2047, 'h') +
           "\r\n";
}

std::vector<std::vector<Step>> HandWritten()
{
    const std::string messy =
        "; a comment\r\n\r\n  [ Settings ]  \r\n a = 1 \r\nnoeq\r\nq=\"quoted\"\r\ns='single'\r\nhalf=\"open\r\n"
        "empty=\r\nblank=   \r\n\r\n[Settings]\r\nz=2\r\n[Names]\r\nName0=Bob\r\nname0=dup\r\n[odd\r\n[]\r\nk=v\r\n";
    return {
        {W("Settings", "A", "TRUE"), W("Settings", "B", "  lead trail  "), W("Names", "Name0", "Bob"),
         W("settings", "C", "x"), R("SETTINGS", "a"), R("Settings", "b"), R(" Settings ", " C ")},
        {Text(messy), R("Settings", "a"), R("Settings", "z"), R("Settings", "q"), R("Settings", "s"),
         R("Settings", "half"), R("Settings", "noeq"), R("Settings", "empty"), R("Settings", "blank"),
         R("Names", "NAME0"), R("odd", "k"), R("", "k"), R("[odd", "k"), W("Settings", "a", "1"),
         W("Settings", "a", "2"), W("Names", "Name1", "Carl"), W("New", "k", "v")},
        {Text(messy), {Op::ClearSection, "Names", "", ""}, {Op::ClearSection, "Absent", "", ""},
         {Op::WriteSection, "Names", "", "Name0=a|Name1 = b |junk|Name0=c"}, R("Names", "Name0"),
         {Op::WriteSection, "Fresh", "", "x=1"}, {Op::WriteSection, "Nothing", "", ""}},
        {W("S", "k", "v"), {Op::Remove, "", "", ""}, R("S", "k"), W("S", "k2", "v2"), R("S", "k")},
        {Text("[S]\nlf=only\nk=v"), R("S", "lf"), R("S", "k"), W("S", "new", "1")},
        {Text("k0=before any section\r\n[S]\r\nk=v\r\n"), R("", "k0"), W("S", "k", "w")},
        {W("S", "eq=key", "v"), R("S", "eq=key"), R("S", "eq"), W("S", "semi", ";v"), R("S", "semi"),
         W("S", "quotes", "\"a\" b \"c\""), R("S", "quotes"), W("S", "k", ""), R("S", "k"), W("S", "k", "x\ty")},
        {R("S", "missing", "default  "), R("S", "missing", ""), R("S", "missing", "  d")},
        {Text(messy), {Op::ReadSection, "Settings", "", ""}, {Op::ReadSection, "settings", "", ""},
         {Op::ReadSection, " Settings ", "", ""}, {Op::ReadSection, "Names", "", ""}, {Op::ReadSection, "odd", "", ""},
         {Op::ReadSection, "", "", ""}, {Op::ReadSection, "Absent", "", ""}, {Op::Remove, "", "", ""},
         {Op::ReadSection, "Settings", "", ""}},
        {Text("[S]\r\n;c=1\r\n#h=2\r\nnoeq\r\nnoeq=5\r\n=\r\n=v\r\n  k = v  \r\n[T]\r\n[S]\r\nlate=1\r\n"),
         {Op::ReadSection, "S", "", ""}, {Op::ReadSection, "T", "", ""}, R("S", "noeq"), R("S", "late")},
        {Text(LongValues()), R2048("q2046"), R2048("q2047"), R2048("q2048"), R2048("u2047"), R2048("u2048"),
         R2048("u3000"), R2048("s2047"), R2048("half2047"), {Op::ReadFull, "S", "missing", Quoted(2047, '"')},
         {Op::ReadFull, "S", "missing", Quoted(2046, '"')}, {Op::ReadSection, "S", "", ""}},
    };
}

/* A read into the 2048-byte buffer the plug-in reads every key into. */
Step RFull(const std::string& sec, const std::string& key, const std::string& def = "")
{
    return {Op::ReadFull, sec, key, def};
}


/* The forms players' editors leave: marks, UTF-16, CR-only and lone-CR
 * lines, NUL bytes, values and names at the plug-in's 2047-character limit,
 * and hand edits between calls. */
std::vector<std::vector<Step>> EditorForms()
{
    const std::string plain = "[Settings]\r\nAutoAcceptEveryone=FALSE\r\nk = v \r\n[Names]\r\nName0=Bob\r\n";
    const std::string bom = "\xef\xbb\xbf";
    const std::string long2047(2047, 'a'), long2048(2048, 'b'), long3000(3000, 'c'), key2047(2047, 'K');
    std::vector<Step> readAll = {R("Settings", "AutoAcceptEveryone"), R("Settings", "k"), R("Names", "Name0"),
                                 R("Names", "Name1"), R("", "k")};
    auto with = [&](std::vector<Step> head, const std::vector<Step>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    std::vector<Step> changes = {W("Settings", "AutoReject", "TRUE"), W("Settings", "k", "w"), R("Settings", "k"),
                                 {Op::WriteSection, "Names", "", "Name0=bob|Name1=carl"}, R("Names", "Name1"),
                                 {Op::ClearSection, "Names", "", ""}, W("Fresh", "x", "1")};
    return {
        with({Text(bom + plain)}, with(readAll, changes)),
        with({Text(bom)}, {R("Settings", "k"), W("Settings", "k", "v")}),
        with({Text(bom + "k=v")}, {R("", "k"), W("Settings", "n", "1")}),
        with({Text(Utf16(plain, true))}, with(readAll, changes)),
        with({Text(Utf16(plain, false))}, with(readAll, changes)),
        with({Text("[Settings]\rAutoAcceptEveryone=FALSE\rk=v\r[Names]\rName0=Bob\r")}, with(readAll, changes)),
        with({Text("[Settings]\r\nk=a\rb\r\nAutoAcceptEveryone=FALSE\r\n")}, with(readAll, changes)),
        with({Text("[Settings]\r\r\n\n\rk=v\n\r\r[Names]\n\rName0=x\r")}, with(readAll, changes)),
        with({Text(Bytes("[Settings]\r\nk\0junk=1\r\nAu\0toX=1\r\nv=a\0b\r\nw= \0x\r\n\0z=1\r\nk2 \0 = 2\r\n"))},
             {R("Settings", "k"), R("Settings", "Au"), R("Settings", "v"), R("Settings", "w"), R("Settings", "k2"),
              R("Settings", ""), W("Settings", "new", "1")}),
        with({Text(Bytes("; c\r\n [ settings \0\0] \r\nk=1\r\n[]\r\nk=v\r\n"))},
             {R("Settings", "k"), W("Settings", "AutoAcceptEveryone", "TRUE"), W("Settings", "j", "2"),
              R("Settings", "AutoAcceptEveryone"), R("settings", "j"), W("Settings", "k", "3"), R("Settings", "k")}),
        with({Text(Bytes("[Se\0ttings]\r\nk=1\r\n[Settings]\r\nk=2\r\n[Names]\r\nName0=\"a\0\"\r\n"))},
             {R("Se", "k"), R("Settings", "k"), R("Names", "Name0"), W("Settings", "k", "3")}),
        with({Text(Utf16("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n", true).substr(2))},
             {R("Settings", "AutoAcceptEveryone"), W("Settings", "New", "x")}),
        {Text("[Names]\r\nName0=" + long2047 + "\r\nName1=" + long2048 + "\r\nName2=" + long3000 + "\r\n" + key2047 +
              "=long key\r\nName3=\"" + std::string(2046, 'q') + "\"\r\nName4=\"" + std::string(2047, 'r') +
              "\"\r\nName5=\"" + std::string(2048, 's') + "\"\r\n"),
         RFull("Names", "Name0"), RFull("Names", "Name1"), RFull("Names", "Name2"), RFull("Names", key2047),
         RFull("Names", "Name3"), RFull("Names", "Name4"), RFull("Names", "Name5"),
         RFull("Names", "Missing", "\"" + std::string(2047, 'd') + "\""), RFull("Names", "Missing", long3000),
         W("Names", "Name6", long2047), RFull("Names", "Name6"), W("Names", key2047, "v"), RFull("Names", key2047)},
        {Text(plain), R("Settings", "k"), Text("[Settings]\r\nk = w \r\n"), R("Settings", "k"), W("Settings", "j", "1"),
         Text(bom + "[Settings]\r\nk=x\r\n"), R("Settings", "k"), W("Settings", "j", "2"),
         Text("[Settings]\rk=y\r"), R("Settings", "k"), W("Settings", "j", "3")},
    };
}

/* The load's calls, as a sequence of steps: each flag read and written,
 * each number read, the Names section and its first keys read. */
std::vector<Step> LoadSteps(const char* flagValue)
{
    std::vector<Step> steps;
    for (const test::ExpectedFlag& flag : test::ExpectedFlags()) {
        steps.push_back(RFull("Settings", flag.key, flag.byDefault ? "TRUE" : "FALSE"));
        steps.push_back(W("Settings", flag.key, flagValue));
    }
    for (const test::ExpectedNumber& number : test::ExpectedNumbers())
        steps.push_back(RFull("Settings", number.key, std::to_string(number.byDefault)));
    steps.push_back({Op::ReadSection, "Names", "", ""});
    for (const char* name : {"Name0", "Name1", "Name2"})
        steps.push_back(RFull("Names", name));
    return steps;
}

/* Marked (Unicode) files beyond ASCII: the platform converts them through
 * the system's code page (the Western one here), so a name or comment with
 * an accent reads as its Western bytes, a letter beyond the page as its
 * best fit or '?', and what is not UTF-8 in a UTF-8 file as '?', written
 * back as the replacement character. */
std::vector<std::vector<Step>> MarkedForms()
{
    const std::string bom = "\xef\xbb\xbf";
    /* Latin-1, the same in the Western code page. */
    const std::string accents = "[Settings]\r\n; caf\xe9 au lait\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\n"
                                "Name0=Bj\xf6rn\r\nName1=Bob\r\n\xc9lodie=key with an accent\r\n";
    std::vector<Step> readNames = {R("Names", "Name0"), R("Names", "Name1"), R("Names", "\xc9lodie"),
                                   R("Names", "\xe9lodie"), {Op::ReadSection, "Names", "", ""},
                                   R("Settings", "AutoAcceptEveryone")};
    std::vector<Step> addNames = {W("Names", "Name2", "J\xfcrgen"), R("Names", "Name2"),
                                  {Op::WriteSection, "Names", "", "Name0=bj\xf6rn|Name1=\x80uro \x9f|Name2=bob"},
                                  R("Names", "Name1"), W("Settings", "AutoReject", "TRUE"), W("\xc9t\xe9", "cl\xe9", "\xe0")};
    auto with = [](std::vector<Step> head, const std::vector<Step>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    std::vector<Step> accented = with(readNames, addNames);
    std::vector<std::vector<Step>> cases = {
        with({Text(bom + Utf8(accents))}, accented),
        with({Text(Utf16(accents, true))}, accented),
        with({Text(Utf16(accents, false))}, accented),
    };
    std::vector<Step> readSome = {{Op::ReadSection, "Names", "", ""}, R("Names", "Name0"), R("Names", "Name1"),
                                  R("Names", "Name2"), R("Names", "Name3"), R("Names", "Name4"),
                                  R("Names", "Lukasz"), W("Names", "Name9", "x"), {Op::ReadSection, "Names", "", ""}};
    /* Beyond the page: best fits (L for a Polish L with stroke), '?' for a
     * Chinese character, two for one beyond the 16-bit range. */
    cases.push_back(with({Text(bom + "[Names]\r\nName0=\xc5\x81ukasz\r\nName1=\xc4\x80\xc4\x8d\xc5\x93\xc5\xa0\xc6\x92"
                                     "\r\nName2=\xe4\xb8\xad\r\nName3=a\xf0\x9f\x98\x80z\r\nName4=\xe2\x82\xac\xc2\x81"
                                     "\xc2\x80\xe2\x80\x99\xef\xbc\xa1\xe3\x80\x80\r\n\xc5\x81ukasz=key\r\n")},
                         readSome));
    /* Not UTF-8: each ill-formed part one '?'. */
    cases.push_back(with({Text(bom + "[Names]\r\nName0=a\xc3z\xff\xfez\xe2\x82z\r\nName1=a\xed\xa0\x80z\xc0\xafz"
                                     "\xe0\x80\xafy\r\nName2=a\x80\xbfz\xf4\x90\x80\x80z\xf8\x88\x80\x80\x80y\r\n"
                                     "Name3=a\xf0\x9f\x98z\xe0\x80z\xf0\x8fz\xed\xbf\xbfz\xe1\x80\x80\x80z\xc1\xbf\r\n"
                                     "Name4=\xe9l\xe8ve\xe1\x80\r\nlast=\xe0")},
                         readSome));
    /* UTF-16: a pair of surrogates, lone ones, control characters. */
    cases.push_back(with({Text(Utf16Units(std::u16string(u"[Names]\r\nName0=a\U0001F600z\r\nName1=a") + (char16_t)0xD800 +
                                              u"z" + (char16_t)0xDC00 + u"y\r\nName2=\u0080\u0081\u0082\u0141\u4e2d"
                                              u"\ufffd\u3000\r\nName3=" + (char16_t)0xDBFF + u"\r\nName4=\u00e9\u0085x",
                                          true))},
                         readSome));
    /* Not UTF-8 right after the mark: one '?' like anywhere else, and the
     * characters after it the file's own. */
    for (const char* first : {"\xc3", "\x80", "\xe2\x82", "\xff", "\xc3\r\n", "\xf0\x9f\x98", "\xed\xa0\x80", "\xc0\xaf"}) {
        cases.push_back(with({Text(bom + first + "[Names]\r\nName0=a\xc3\xa9z\r\n\xc3Name1=b\r\n")}, readSome));
        cases.push_back(with({Text(bom + first + "Name0=x\r\n[Names]\r\nName0=a\r\n")}, readSome));
    }
    /* A blank, then a mark: 8-bit text whose first rewrite begins with the
     * mark, and is then Unicode for every reader. */
    const std::string blankThenMark = " " + bom + "[Settings]\r\n; caf\xc3\xb6\r\nEchoTradeInfo=yes\r\n";
    cases.push_back(with(with({Text(blankThenMark)}, LoadSteps("TRUE")), LoadSteps("FALSE")));
    cases.push_back(with(with({Text(FuzzFinding124())}, LoadSteps("FALSE")), LoadSteps("TRUE")));
    return cases;
}

/* Two sections of one name, with the second one placed wherever a file,
 * or a rewrite, can put it: before the first, after it, at the end, and
 * one that only a rewrite makes a section of the name (a blank before the
 * mark, a name cut at a NUL byte, a name with a blank before its ']').
 * Each holds its own value of the same keys ("top", "later"), so every
 * read and write shows which of them the platform reads, and writes. */
std::vector<std::vector<Step>> RepeatedSections()
{
    const std::string bom = "\xef\xbb\xbf";
    const std::string later = "[Settings]\r\nAutoAcceptEveryone=TRUE\r\nk=later\r\nonlyLater=1\r\n";
    const std::string names = "[Names]\r\nName0=bob\r\n";
    const std::vector<std::string> texts = {
        "[Settings]\r\nk=top\r\n" + names + later,
        "[settings]\r\nk=top\r\n" + later + names + "[SETTINGS]\r\nk=last\r\nonlyLast=1\r\n",
        names + "[ Settings ]\r\nk=top\r\n[Names]\r\nName0=carl\r\n" + later,
        " " + bom + "[Settings]\r\nk=top\r\n" + names + later,
        " " + bom + "[Names]\r\nName0=top\r\n[Settings]\r\nk=only\r\n[Names]\r\nName0=later\r\n",
        Bytes("[Settings\0x]\r\nk=top\r\n") + names + later,
        Bytes(" [ Settings \0\0] \r\nk=top\r\n") + names + later,
        "[Settings ]\r\nk=top\r\n" + names + later,
    };
    std::vector<Step> steps = {
        {Op::ReadSection, "Settings", "", ""}, R("Settings", "k"), R("Settings", "onlyLater"),
        R("Settings", "onlyLast"), R("Names", "Name0"), {Op::ReadSection, "Names", "", ""},
        W("Settings", "ReportTradeReject", "TRUE"), {Op::ReadSection, "Settings", "", ""}, R("Settings", "k"),
        R("Settings", "AutoAcceptEveryone"), W("Settings", "EchoTradeInfo", "FALSE"), W("Settings", "k", "new"),
        W("Settings", "onlyLater", "2"), {Op::ReadSection, "Settings", "", ""}, R("Settings", "onlyLater"),
        {Op::WriteSection, "Names", "", "Name0=dan|Name1=eve"}, {Op::ReadSection, "Names", "", ""},
        R("Names", "Name1"), {Op::WriteSection, "Settings", "", "k=sectioned|AutoReject=FALSE"},
        {Op::ReadSection, "Settings", "", ""}, R("Settings", "AutoAcceptEveryone"),
        {Op::ClearSection, "Settings", "", ""}, {Op::ReadSection, "Settings", "", ""}, R("Settings", "k")};
    std::vector<std::vector<Step>> cases;
    for (const std::string& text : texts) {
        std::vector<Step> one = {Text(text)};
        one.insert(one.end(), steps.begin(), steps.end());
        cases.push_back(one);
    }
    return cases;
}

/* Every character of the 16-bit range in a UTF-16 file and in a UTF-8 one
 * (where the surrogates are not UTF-8), one key each: the section read
 * gives each as the platform converts it, and a write keeps each as it was
 * stored. Returns the failures. */
int CompareEveryCharacter(const std::string& platformFile, const std::string& ownFile)
{
    std::u16string units = u"[All]\r\n";
    std::string utf8 = "\xef\xbb\xbf[All]\r\n";
    for (unsigned c = 0x80; c <= 0xffff; c++) {
        char key[8];
        snprintf(key, sizeof key, "%04x=", c);
        for (const char* p = key; *p; p++)
            units += (char16_t)*p;
        units += (char16_t)c;
        units += u"\r\n";
        utf8 += key;
        utf8 += (char)(0xe0 | c >> 12);
        utf8 += (char)(0x80 | (c >> 6 & 0x3f));
        utf8 += (char)(0x80 | (c & 0x3f));
        utf8 += "\r\n";
    }
    int failed = 0;
    static char a[4 << 20], b[4 << 20];
    for (const std::string& text : {Utf16Units(units, true), utf8}) {
        const char* form = text[0] == '\xff' ? "UTF-16" : "UTF-8";
        DeleteFileA(platformFile.c_str());
        DeleteFileA(ownFile.c_str());
        IniForget();
        Put(platformFile, text);
        Put(ownFile, text);
        Touch(platformFile);
        DWORD got = GetPrivateProfileSectionA("All", a, sizeof a, platformFile.c_str());
        size_t ours = IniGetSection("All", b, sizeof b, ownFile.c_str());
        size_t same = 0;
        while (same < got && same < ours && a[same] == b[same])
            same++;
        if (got != ours || same < got) {
            size_t entry = same;
            while (entry > 0 && a[entry - 1] != '\0')
                entry--;
            printf("FAIL every character, %s: first difference in the entry for %s: platform '%s', ours '%s'\n",
                   form, std::string(a + entry, 4).c_str(), Show(a + entry).c_str(), Show(b + entry).c_str());
            failed++;
        }
        WritePrivateProfileStringA("All", "0080", "\xe9", platformFile.c_str());
        IniWriteString("All", "0080", "\xe9", ownFile.c_str());
        if (Slurp(platformFile) != Slurp(ownFile)) {
            printf("FAIL every character, %s: the files differ after a write\n", form);
            failed++;
        }
    }
    DeleteFileA(platformFile.c_str());
    DeleteFileA(ownFile.c_str());
    printf("every character: %d failed\n", failed);
    return failed;
}

std::vector<Step> Random(std::mt19937& rng)
{
    static const char* const sections[] = {"Settings", "settings", "Names", " Names ", "Other", "X y"};
    static const char* const keys[] = {"Name0", "name0", "Name1", "AutoDelay", "autodelay", " Key ", "k y", "Z"};
    static const char* const values[] = {"v", "", "  padded  ", "\"quoted\"", "'single'", "a=b", ";semi",
                                         "TRUE", "x\"", "tab\there", "Bob Smith", "%s%n", "=", "\"", "''"};
    static const std::string texts[] = {
        "[Settings]\r\nAutoDelay = 5\r\n[Names]\r\nName0=bob\r\n[Settings]\r\nName0=dup\r\n",
        "\r\n\r\n; comment\r\n[Names]\r\n\r\nName1 =  x  \r\n",
        "garbage without sections\r\n=\r\n[\r\n]\r\n",
        "\xef\xbb\xbf[Names]\rName0=a\r\rName1 = b\n[Settings]\r\nAutoDelay=1\r\n",
        Utf16("[Names]\r\nName0=a\r\n[Settings]\rk=1\r\n", true),
        Bytes("[Names]\r\nName0\0x=a\r\nName1=b\0c\r\n[Sett\0ings]\r\nk=1\r\n"),
    };
    std::vector<Step> steps;
    int n = 5 + (int)(rng() % 25);
    for (int i = 0; i < n; i++) {
        std::string sec = sections[rng() % 6], key = keys[rng() % 8], val = values[rng() % 15];
        switch (rng() % 10) {
        case 0: case 1: case 2: case 3: steps.push_back(W(sec, key, val)); break;
        case 4: case 5: case 6: steps.push_back(R(sec, key, val)); break;
        case 7:
            if (rng() % 2)
                steps.push_back({Op::ClearSection, sec, "", ""});
            else
                steps.push_back({Op::ReadSection, sec, "", ""});
            break;
        case 8: steps.push_back({Op::WriteSection, sec, "", std::string(keys[rng() % 8]) + "=" + val + "|" + key + "=2"}); break;
        default: steps.push_back(rng() % 4 ? Text(texts[rng() % 6]) : Step{Op::Remove, "", "", ""}); break;
        }
    }
    return steps;
}

#endif /* _WIN32 */

/* ---- The settings load: by section against key by key ---- */

#if defined(_WIN32)
void KeyRead(const char* section, const char* key, const char* def, char* buffer, size_t size, const char* path)
{
    GetPrivateProfileStringA(section, key, def, buffer, (DWORD)size, path);
}
void KeyWrite(const char* section, const char* key, const char* value, const char* path)
{
    WritePrivateProfileStringA(section, key, value, path);
}
void SectionWrite(const char* section, const char* keyList, const char* path)
{
    WritePrivateProfileSectionA(section, keyList, path);
}
void RemoveFile(const std::string& path)
{
    DeleteFileA(path.c_str());
}
/* Wine notices a hand edit by the file's time; each load sees a new one. */
void SeenAsChanged(const std::string& path)
{
    Touch(path);
}
/* The platform keeps the last few files it read in memory, and a file
 * that is empty or new takes its text form (8-bit or UTF-16) from the one
 * it replaces there. The plug-in's load writes through copies of new names,
 * the load key by key into the file itself, so the two would see different
 * files there before them: each step starts from the same plain 8-bit
 * files, so an empty or new file is written in the same form both ways. */
void SettleProfileCache(const std::string& beside)
{
    static std::string made;
    char value[8];
    for (int i = 0; i < 16; i++) {
        std::string settler = beside + ".settler-" + std::to_string(i);
        if (made != beside)
            Put(settler, "[x]\r\ny=1\r\n");
        GetPrivateProfileStringA("x", "y", "", value, sizeof value, settler.c_str());
    }
    made = beside;
}
void RemoveSettlers(const std::string& beside)
{
    for (int i = 0; i < 16; i++)
        DeleteFileA((beside + ".settler-" + std::to_string(i)).c_str());
}
#else
void KeyRead(const char* section, const char* key, const char* def, char* buffer, size_t size, const char* path)
{
    IniGetString(section, key, def, buffer, size, path);
}
void KeyWrite(const char* section, const char* key, const char* value, const char* path)
{
    IniWriteString(section, key, value, path);
}
void SectionWrite(const char* section, const char* keyList, const char* path)
{
    IniWriteSection(section, keyList, path);
}
void RemoveFile(const std::string& path)
{
    unlink(path.c_str());
}
/* A hand edit of the same size within one tick of the clock is not told
 * apart by the file's identity; the copy kept is dropped instead. */
/* Also dated an hour back, as a file saved a while ago: one written the
 * moment before may be a save caught half-way, which a load leaves for
 * later. */
void SeenAsChanged(const std::string& path)
{
    IniForget();
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= 3600;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}
/* The native layer keeps one parsed file, never the text form of another. */
void SettleProfileCache(const std::string&) {}
void RemoveSettlers(const std::string&) {}
#endif

const std::vector<std::string> FlagKeys = test::FlagKeys();
const int FlagCount = (int)FlagKeys.size();

struct Loaded {
    std::vector<int> flags; /* 1 on, 0 off, -1 a flag the plug-in does not have */
    std::vector<int32_t> numbers; /* INT32_MIN: a number the plug-in does not have */
    std::vector<std::string> names;
};

/* The load as it is made one key at a time: each flag read and written
 * back, each number read, Name0 to Name99 read. */
Loaded LoadKeyByKey(const std::string& path)
{
    Loaded l;
    static char value[TextBufferSize];
    for (const test::ExpectedFlag& flag : test::ExpectedFlags()) {
        KeyRead("Settings", flag.key, flag.byDefault ? "TRUE" : "FALSE", value, sizeof value, path.c_str());
        char head[5];
        CopyText(head, sizeof head, value);
        l.flags.push_back(EqualIgnoringCase(head, "TRUE"));
        KeyWrite("Settings", flag.key, l.flags.back() ? "TRUE" : "FALSE", path.c_str());
    }
    for (const test::ExpectedNumber& number : test::ExpectedNumbers()) {
        KeyRead("Settings", number.key, std::to_string(number.byDefault).c_str(), value, sizeof value, path.c_str());
        int32_t read = ReadNumber(value);
        l.numbers.push_back(read < number.minimum || read > number.maximum ? number.byDefault : read);
    }
    for (int i = 0; i < 100; i++) {
        char key[16];
        snprintf(key, sizeof key, "Name%d", i);
        KeyRead("Names", key, "", value, sizeof value, path.c_str());
        if (value[0] == '\0')
            continue;
        LowerAscii(value);
        l.names.push_back(value);
    }
    return l;
}

/* The plug-in's own load of the file at path. */
Loaded LoadBySection(const std::string& path)
{
    snprintf(SettingsFilePath, sizeof SettingsFilePath, "%s", path.c_str());
    /* Each load as a client's first: what is compared is how the file is
     * read, not what a client that saw the file vanish keeps. */
    ForgetLoadHistory();
    LoadSettings();
    Loaded l;
    /* Each option the suites expect, found by its key in the plug-in's
     * table. */
    for (const test::ExpectedFlag& flag : test::ExpectedFlags()) {
        int value = -1;
        for (int i = 0; i < OptionCount; i++)
            if (Options[i].Kind == FlagKind && strcmp(Options[i].Key, flag.key) == 0)
                value = TradeOptions.*Options[i].Field ? 1 : 0;
        l.flags.push_back(value);
    }
    for (const test::ExpectedNumber& number : test::ExpectedNumbers()) {
        int32_t value = INT32_MIN;
        for (int i = 0; i < OptionCount; i++)
            if (Options[i].Kind == NumberKind && strcmp(Options[i].Key, number.key) == 0)
                value = TradeOptions.*Options[i].Number.Field;
        l.numbers.push_back(value);
    }
    for (int i = 0; i < TradeNameCount(); i++)
        l.names.push_back(TradeNameAt(i));
    return l;
}

std::string Cut(const std::string& text)
{
    return text.size() > 48 ? text.substr(0, 48) + "...(" + std::to_string(text.size()) + ")" : text;
}

/* The first difference between the two loads, or empty. */
std::string Differ(const Loaded& a, const Loaded& b)
{
    for (int f = 0; f < FlagCount; f++)
        if (a.flags[f] != b.flags[f])
            return FlagKeys[f] + ": key by key " + (a.flags[f] ? "on" : "off") + ", by section " +
                   (b.flags[f] < 0 ? "not a flag" : b.flags[f] ? "on" : "off");
    for (size_t n = 0; n < a.numbers.size(); n++)
        if (a.numbers[n] != b.numbers[n])
            return std::string(test::ExpectedNumbers()[n].key) + ": key by key " + std::to_string(a.numbers[n]) +
                   ", by section " + (b.numbers[n] == INT32_MIN ? "not a number" : std::to_string(b.numbers[n]));
    if (a.names.size() != b.names.size())
        return "list: key by key " + std::to_string(a.names.size()) + " names, by section " +
               std::to_string(b.names.size());
    for (size_t i = 0; i < a.names.size(); i++)
        if (a.names[i] != b.names[i])
            return "name " + std::to_string(i) + ": key by key '" + Cut(a.names[i]) + "', by section '" +
                   Cut(b.names[i]) + "'";
    return "";
}

/* A change between two loads, made to both files alike. */
enum class Change { Flag, Number, Names, Edit, Remove };

struct LoadStep {
    Change change;
    std::string text; /* the flag, the number's new text, the new file */
    int name;         /* Names: -1 adds text, else removes that entry; Number: which one */
};

std::string Eol(std::mt19937& rng)
{
    return rng() % 5 ? "\r\n" : "\n";
}

std::string RandomName(std::mt19937& rng)
{
    static const char* const names[] = {"Bob", "alice", "CARL", "Bob Smith", " lead", "trail ", "\"quoted\"",
                                        "'single'", "\"half", "a=b", ";semi", "tab\there", "x", "\xe9l\xe8ve",
                                        "%s%n", "\"\"", "Name7"};
    switch (rng() % 40) {
    case 0: return std::string(2046 + rng() % 4, 'n');
    case 1: return "\"" + std::string(2046 + rng() % 3, 'm') + "\"";
    case 2: return "";
    default: return names[rng() % (sizeof names / sizeof names[0])];
    }
}

std::string RandomFile(std::mt19937& rng)
{
    static const char* const flagValues[] = {"TRUE", "FALSE", "true", "True", "TRUEx", "\"TRUE\"", "'FALSE'",
                                             " TRUE ", "", "ON", "1", "TRU", "\"TRUE", "false", "\"\"", "TRUE;c"};
    static const char* const numberValues[] = {"0", "150", "151", "-1", "12abc", "abc", " 7 ", "\"20\"",
                                              "2147483648", "", "099"};
    static const char* const settingsHeaders[] = {"[Settings]", "[settings]", "[ Settings ]", "[SETTINGS]"};
    static const char* const namesHeaders[] = {"[Names]", "[names]", "  [ Names ]  ", "[NAMES]"};
    static const char* const junk[] = {"; comment", "garbage", "=", "[odd", "=value", "  "};
    std::string eol = Eol(rng);
    std::string settings = std::string(settingsHeaders[rng() % 4]) + eol;
    const int optionCount = FlagCount + (int)test::ExpectedNumbers().size();
    for (int k = 0; k < optionCount; k++) {
        std::string key = k < FlagCount ? FlagKeys[k] : test::ExpectedNumbers()[k - FlagCount].key;
        std::string value = k < FlagCount ? flagValues[rng() % 16] : numberValues[rng() % 11];
        switch (rng() % 8) {
        case 0: break; /* missing */
        case 1: settings += key + eol; break; /* a line without '=' */
        case 2: settings += key + eol + key + "=" + value + eol; break;
        case 3: settings += key + "=" + value + eol + key + "=FALSE" + eol; break;
        case 4:
            for (char& c : key)
                c = (char)(rng() % 2 ? toupper(c) : tolower(c));
            settings += key + "=" + value + eol;
            break;
        case 5: settings += "  " + key + " = " + value + " " + eol; break;
        default: settings += key + "=" + value + eol; break;
        }
        if (rng() % 6 == 0)
            settings += std::string(junk[rng() % 6]) + eol;
    }
    std::string names;
    if (rng() % 8) {
        names = std::string(namesHeaders[rng() % 4]) + eol;
        int n = (int)(rng() % 110);
        for (int i = 0; i < n; i++) {
            int index = rng() % 4 ? i : (int)(rng() % 106);
            std::string key;
            switch (rng() % 14) {
            case 0: key = "name" + std::to_string(index); break;
            case 1: key = " NAME" + std::to_string(index) + " "; break;
            case 2: key = "Name0" + std::to_string(index); break;
            case 3: key = ";Name" + std::to_string(index); break;
            case 4: key = "Friend"; break;
            default: key = "Name" + std::to_string(index); break;
            }
            if (rng() % 25 == 0)
                names += key + eol;
            else
                names += key + "=" + RandomName(rng) + eol;
        }
    }
    std::string text;
    if (rng() % 6 == 0)
        text += "before=any section" + eol;
    if (rng() % 3 == 0)
        text += names + settings;
    else
        text += settings + names;
    if (rng() % 5 == 0)
        text += std::string(settingsHeaders[rng() % 4]) + eol + FlagKeys[rng() % FlagCount] + "=FALSE" + eol;
    if (rng() % 10 == 0)
        text = "";
    /* Marked files, with the accents of the names kept. */
    switch (rng() % 10) {
    case 0: text = "\xef\xbb\xbf" + Utf8(text); break;
    case 1: text = Utf16(text, rng() % 2 == 0); break;
    default: break;
    }
    return text;
}

/* Which number a change sets: drawn only when there is a choice, so the
 * draws of the files and changes stay as they were with one number. */
int RandomNumberIndex(std::mt19937& rng)
{
    size_t n = test::ExpectedNumbers().size();
    return n > 1 ? (int)(rng() % n) : 0;
}

std::vector<LoadStep> RandomChanges(std::mt19937& rng)
{
    std::vector<LoadStep> steps;
    int n = 1 + (int)(rng() % 6);
    for (int i = 0; i < n; i++) {
        switch (rng() % 8) {
        case 0: case 1: steps.push_back({Change::Flag, FlagKeys[rng() % FlagCount], 0}); break;
        case 2:
            steps.push_back({Change::Number, std::to_string((int)(rng() % 160)), RandomNumberIndex(rng)});
            break;
        case 3: case 4: steps.push_back({Change::Names, RandomName(rng) + "Q", -1}); break;
        case 5: steps.push_back({Change::Names, "", (int)(rng() % 8)}); break;
        case 6: steps.push_back({Change::Edit, RandomFile(rng), 0}); break;
        default: steps.push_back({Change::Remove, "", 0}); break;
        }
    }
    return steps;
}

/* The Names section as saving a list writes it, in one call. */
void SaveNames(const std::vector<std::string>& names, const std::string& path)
{
    std::string list;
    for (size_t i = 0; i < names.size(); i++) {
        list += "Name" + std::to_string(i) + "=" + names[i];
        list += '\0';
    }
    list += '\0';
    list += '\0';
    SectionWrite("Names", list.data(), path.c_str());
}

void Apply(const LoadStep& step, const Loaded& loaded, const std::string& path)
{
    switch (step.change) {
    case Change::Flag: {
        int f = 0;
        while (step.text != FlagKeys[f])
            f++;
        KeyWrite("Settings", FlagKeys[f].c_str(), loaded.flags[f] ? "FALSE" : "TRUE", path.c_str());
        break;
    }
    case Change::Number:
        KeyWrite("Settings", test::ExpectedNumbers()[step.name].key, step.text.c_str(), path.c_str());
        break;
    case Change::Names: {
        std::vector<std::string> names = loaded.names;
        if (step.name < 0 && names.size() < 100)
            names.push_back(step.text);
        else if (step.name >= 0 && (size_t)step.name < names.size())
            names.erase(names.begin() + step.name);
        SaveNames(names, path);
        break;
    }
    case Change::Edit: Put(path, step.text); break;
    case Change::Remove: RemoveFile(path); break;
    }
}

/* Loads both copies of text (absent: no file) each way, then after each
 * change; returns the first difference, or empty. */
std::string RunLoads(const std::string* text, const std::vector<LoadStep>& changes, const std::string& keyFile,
                     const std::string& sectionFile)
{
    RemoveFile(keyFile);
    RemoveFile(sectionFile);
    if (text) {
        Put(keyFile, *text);
        Put(sectionFile, *text);
    }
    for (size_t i = 0; i <= changes.size(); i++) {
        std::string at = i == 0 ? "first load: " : "load after change " + std::to_string(i) + ": ";
        if (i > 0) {
            Loaded before = LoadBySection(sectionFile);
            SettleProfileCache(keyFile);
            Apply(changes[i - 1], before, keyFile);
            SettleProfileCache(keyFile);
            Apply(changes[i - 1], before, sectionFile);
        }
        SeenAsChanged(keyFile);
        SeenAsChanged(sectionFile);
        SettleProfileCache(keyFile);
        Loaded a = LoadKeyByKey(keyFile);
        SettleProfileCache(keyFile);
        Loaded b = LoadBySection(sectionFile);
        std::string difference = Differ(a, b);
        if (!difference.empty())
            return at + difference;
        std::string fa = Slurp(keyFile), fb = Slurp(sectionFile);
        if (fa != fb)
            return at + "files differ\n  key by key: " + Show(Cut(fa)) + "\n  by section: " + Show(Cut(fb));
    }
    return "";
}

std::string HundredNames(int length)
{
    std::string text =
        test::NormalIni({{"ReportTradeReject", false}, {"AutoReject", false}}, "\r\n") + "AutoDelay=40\r\n[Names]\r\n";
    for (int i = 0; i < 100; i++)
        text += "Name" + std::to_string(i) + "=" + std::string((size_t)length, (char)('a' + i % 26)) + "\r\n";
    return text;
}

struct LoadCase {
    const char* what;
    const std::string* text;
    std::vector<LoadStep> changes;
};

/* Files whose first rewrite makes an earlier line the first section of
 * a name (see RepeatedSections). The load reads the later section; after
 * it, each flag reads TRUE or FALSE through the key read as it does
 * through the load, and a fresh load of the file gives what the first
 * one took: no option or name gives way to the earlier section's.
 * Returns the failures. */
int CompareMovedSections(const std::string& path)
{
    const std::string bom = "\xef\xbb\xbf";
    const std::string earlier = "AutoDelay=40\r\nAutoAcceptEveryone=TRUE\r\nAutoReject=TRUE\r\n";
    const std::string later = "[Settings]\r\nAutoAcceptEveryone=FALSE\r\nAutoReject=FALSE\r\n";
    const std::string names = "[Names]\r\nName0=Bob\r\nName1=carl\r\n";
    const std::string texts[] = {
        " " + bom + "[Settings]\r\n" + earlier + names + later,
        " " + bom + "[Names]\r\nName0=dan\r\n" + later + names,
        Bytes("[Settings \0]\r\n") + earlier + later + names,
        Bytes(" [ settings \0\0] \r\n") + earlier + "[Names]\r\nName0=dan\r\n" + later + names,
        " " + bom + "[Settings]\r\n; caf\xc3\xb6\r\n" + earlier + names + later + "[settings]\r\nAutoDelay=9\r\n",
    };
    int failed = 0;
    for (size_t t = 0; t < sizeof texts / sizeof texts[0]; t++) {
        RemoveFile(path);
        Put(path, texts[t]);
        SeenAsChanged(path);
        Loaded first = LoadBySection(path);
        std::string problem;
        static char value[TextBufferSize];
        for (int f = 0; f < FlagCount && problem.empty(); f++) {
            KeyRead("Settings", FlagKeys[f].c_str(), "(missing)", value, sizeof value, path.c_str());
            if (strcmp(value, first.flags[f] ? "TRUE" : "FALSE") != 0)
                problem = FlagKeys[f] + " reads '" + value + "', the load took " + (first.flags[f] ? "TRUE" : "FALSE");
        }
        if (problem.empty()) {
            SeenAsChanged(path);
            problem = Differ(first, LoadBySection(path));
            if (!problem.empty())
                problem = "a fresh load differs (key by key: the load, by section: the fresh one): " + problem;
        }
        if (!problem.empty()) {
            failed++;
            printf("FAIL moved sections, file %zu: %s\n  file before: %s\n  after: %s\n", t + 1, problem.c_str(),
                   Show(texts[t]).c_str(), Show(Slurp(path)).c_str());
        }
    }
    RemoveFile(path);
    printf("moved sections: %d failed\n", failed);
    return failed;
}

/* Runs the hand-written cases and rounds random ones; returns failures. */
int CompareLoads(int rounds, const std::string& keyFile, const std::string& sectionFile)
{
    const std::string empty = "";
    const std::string normal = HundredNames(8);
    const std::string longNames = HundredNames(1000); /* beyond one section buffer */
    std::string bigSettings = "[Settings]\r\nAutoAcceptEveryone=FALSE\r\n";
    for (int i = 0; i < 2000; i++)
        bigSettings += "Junk" + std::to_string(i) + "=" + std::string(40, 'j') + "\r\n";
    bigSettings += "AutoReject=true\r\nAutoDelay=15\r\n[Names]\r\nName0=Bob\r\n";
    const std::string examples =
        "[Settings]\r\nAutoAcceptEveryone=true\r\nReportTradeReject=on\r\nEchoTradeInfo=\r\nAutoDelay=151\r\n"
        "[Names]\r\nName0=Bob\r\nName3=ALICE\r\nName100=Carl\r\nFriend=Dan\r\nName1=bob\r\n";
    const std::string noEquals =
        "[Settings]\r\nAutoAcceptEveryone\r\nAutoAcceptEveryone=FALSE\r\nautoreject = \"TRUE\"\r\n[Names]\r\n"
        "Name0\r\nName0=Bob\r\n;Name1=hidden\r\nName2=\"quoted\"\r\n";
    const std::string twice = "[Names]\r\nName0=first\r\n[Settings]\r\nEchoTradeInfo=FALSE\r\n[settings]\r\n"
                              "AutoReject=FALSE\r\n[NAMES]\r\nName1=second\r\n";
    const std::string accents = "[Settings]\r\n; caf\xe9\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\nName0=Bj\xf6rn\r\n"
                                "\xc9lodie=x\r\nName1=\xc9LODIE\r\n";
    const std::string accentsUtf8 = "\xef\xbb\xbf" + Utf8(accents);
    const std::string accentsUtf16 = Utf16(accents, true);
    /* (A blank, then a mark, is not among them: the first write of the
     * load makes it a Unicode file, so a load key by key reads its later
     * keys in the new form, as the platform's functions do.) */
    const std::string finding = FuzzFinding124();
    std::vector<LoadCase> cases = {
        {"no file", nullptr, {{Change::Flag, "EchoTradeInfo", 0}, {Change::Names, "Bob", -1}}},
        {"empty file", &empty, {{Change::Number, "20", 0}}},
        {"100 names in normal form", &normal,
         {{Change::Flag, "AutoReject", 0}, {Change::Names, "Newcomer", -1}, {Change::Names, "", 50},
          {Change::Names, "Newcomer", -1}, {Change::Number, "0", 0}}},
        {"100 names of 1000 characters", &longNames, {{Change::Names, "", 3}, {Change::Flag, "AutoReject", 0}}},
        {"a Settings section beyond one buffer", &bigSettings, {{Change::Flag, "AutoReject", 0}}},
        {"the documented examples", &examples, {{Change::Names, "", 0}}},
        {"lines without '=' and comments", &noEquals, {{Change::Flag, "AutoAcceptEveryone", 0}}},
        {"sections twice", &twice, {{Change::Names, "x", -1}, {Change::Flag, "AutoReject", 0}}},
        {"UTF-8, accents", &accentsUtf8, {{Change::Names, "J\xfcrgen", -1}, {Change::Flag, "AutoReject", 0}}},
        {"UTF-16, accents", &accentsUtf16, {{Change::Names, "J\xfcrgen", -1}, {Change::Names, "", 0}}},
        {"the fuzzer's first finding", &finding, {{Change::Names, "Fuzzed Name", -1}, {Change::Flag, "ReportTradeReject", 0}}},
    };
    int failed = 0;
    for (const LoadCase& c : cases) {
        std::string difference = RunLoads(c.text, c.changes, keyFile, sectionFile);
        if (!difference.empty()) {
            failed++;
            printf("FAIL load, %s: %s\n", c.what, difference.c_str());
        }
    }
    std::mt19937 rng(20261223);
    for (int i = 0; i < rounds; i++) {
        std::string text = RandomFile(rng);
        std::vector<LoadStep> changes = RandomChanges(rng);
        std::string difference = RunLoads(&text, changes, keyFile, sectionFile);
        if (!difference.empty()) {
            failed++;
            printf("FAIL load, random file %d: %s\n  file: %s\n", i + 1, difference.c_str(), Show(Cut(text)).c_str());
        }
    }
    RemoveFile(keyFile);
    RemoveFile(sectionFile);
    RemoveSettlers(keyFile);
    printf("loads: %zu hand-written and %d random files, %d failed\n", cases.size(), rounds, failed);
    return failed;
}
} /* namespace */

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 200;
    int loadRounds = argc > 2 ? atoi(argv[2]) : rounds;
    int failed = 0;
#if defined(_WIN32)
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    /* Other runs may share the Wine prefix and its temporary folder. */
    std::string run = std::to_string(GetCurrentProcessId());
    std::string platformFile = std::string(temp) + "kestrin-diff-platform-" + run + ".ini";
    std::string ownFile = std::string(temp) + "kestrin-diff-ours-" + run + ".ini";
    int passed = 0;
    auto check = [&](const std::vector<Step>& steps, const std::string& name) {
        std::string difference = Run(steps, platformFile, ownFile);
        if (difference.empty()) {
            passed++;
        } else {
            failed++;
            printf("FAIL %s: %s\n", name.c_str(), difference.c_str());
            for (size_t i = 0; i < steps.size(); i++)
                printf("  %zu: %s\n", i + 1, Describe(steps[i]).c_str());
        }
    };
    std::vector<std::vector<Step>> cases = HandWritten();
    std::vector<std::vector<Step>> forms = EditorForms();
    cases.insert(cases.end(), forms.begin(), forms.end());
    std::vector<std::vector<Step>> marked = MarkedForms();
    cases.insert(cases.end(), marked.begin(), marked.end());
    std::vector<std::vector<Step>> repeated = RepeatedSections();
    cases.insert(cases.end(), repeated.begin(), repeated.end());
    for (size_t i = 0; i < cases.size(); i++)
        check(cases[i], "hand-written case " + std::to_string(i + 1));
    std::mt19937 rng(20261222);
    for (int i = 0; i < rounds; i++)
        check(Random(rng), "random sequence " + std::to_string(i + 1));
    DeleteFileA(platformFile.c_str());
    DeleteFileA(ownFile.c_str());
    printf("%d passed, %d failed\n", passed, failed);
    failed += CompareEveryCharacter(platformFile, ownFile);
    std::string keyFile = std::string(temp) + "kestrin-load-keys-" + run + ".ini";
    std::string sectionFile = std::string(temp) + "kestrin-load-section-" + run + ".ini";
    failed += CompareLoads(loadRounds, keyFile, sectionFile);
    failed += CompareMovedSections(sectionFile);
#else
    char dir[] = "/tmp/kestrin-load-XXXXXX";
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        return 2;
    }
    std::string keyFile = std::string(dir) + "/keys.ini";
    std::string sectionFile = std::string(dir) + "/section.ini";
    failed += CompareLoads(loadRounds, keyFile, sectionFile);
    failed += CompareMovedSections(sectionFile);
    rmdir(dir);
#endif
    return failed == 0 ? 0 : 1;
}
