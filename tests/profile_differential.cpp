/*
 * Kestrin's own INI layer against the platform's private-profile functions:
 * the same sequences of reads and writes on two files, hand-written and
 * random, and every read and the final file compared. Windows only (Wine).
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "config/ini_profile.h"

namespace {

enum class Op { Read, Write, ClearSection, WriteSection, Replace, Remove };

struct Step {
    Op op;
    std::string section, key, value; /* value: the default for Read, the text for Replace */
    size_t size = 64;                /* the buffer of a Read */
};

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

std::string Describe(const Step& s)
{
    static const char* const names[] = {"read", "write", "clear", "section", "replace", "remove"};
    std::string d = names[(int)s.op];
    if (s.op == Op::Replace)
        return d + " " + Show(s.value);
    if (s.op != Op::Remove)
        d += " [" + s.section + "]";
    if (!s.key.empty())
        d += " '" + s.key + "'";
    if (s.op != Op::ClearSection && s.op != Op::Remove)
        d += " '" + s.value + "'";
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
            std::vector<char> a(s.size, 'x'), b(s.size, 'y');
            GetPrivateProfileStringA(s.section.c_str(), s.key.c_str(), s.value.c_str(), a.data(), (DWORD)a.size(),
                                     platformFile.c_str());
            IniGetString(s.section.c_str(), s.key.c_str(), s.value.c_str(), b.data(), b.size(), ownFile.c_str());
            if (strcmp(a.data(), b.data()) != 0)
                return at + "read [" + s.section + "] " + Show(s.key.substr(0, 40)) + ": platform '" +
                       Show(std::string(a.data()).substr(0, 80)) + "' (" + std::to_string(strlen(a.data())) +
                       "), ours '" + Show(std::string(b.data()).substr(0, 80)) + "' (" +
                       std::to_string(strlen(b.data())) + ")";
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
/* A read into the 2048-byte buffer the plug-in reads every key into. */
Step R2048(const std::string& sec, const std::string& key, const std::string& def = "")
{
    Step s{Op::Read, sec, key, def};
    s.size = 2048;
    return s;
}
Step W(const std::string& sec, const std::string& key, const std::string& v) { return {Op::Write, sec, key, v}; }
Step Text(const std::string& t) { return {Op::Replace, "", "", t}; }

/* A literal with its NUL bytes. */
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

std::string Utf16(const std::string& ascii, bool little)
{
    std::string out = little ? std::string("\xff\xfe") : std::string("\xfe\xff");
    for (char c : ascii) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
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
        with({Text(Bytes("[Se\0ttings]\r\nk=1\r\n[Settings]\r\nk=2\r\n[Names]\r\nName0=\"a\0\"\r\n"))},
             {R("Se", "k"), R("Settings", "k"), R("Names", "Name0"), W("Settings", "k", "3")}),
        with({Text(Utf16("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n", true).substr(2))},
             {R("Settings", "AutoAcceptEveryone"), W("Settings", "New", "x")}),
        {Text("[Names]\r\nName0=" + long2047 + "\r\nName1=" + long2048 + "\r\nName2=" + long3000 + "\r\n" + key2047 +
              "=long key\r\nName3=\"" + std::string(2046, 'q') + "\"\r\nName4=\"" + std::string(2047, 'r') +
              "\"\r\nName5=\"" + std::string(2048, 's') + "\"\r\n"),
         R2048("Names", "Name0"), R2048("Names", "Name1"), R2048("Names", "Name2"), R2048("Names", key2047),
         R2048("Names", "Name3"), R2048("Names", "Name4"), R2048("Names", "Name5"),
         R2048("Names", "Missing", "\"" + std::string(2047, 'd') + "\""), R2048("Names", "Missing", long3000),
         W("Names", "Name6", long2047), R2048("Names", "Name6"), W("Names", key2047, "v"), R2048("Names", key2047)},
        {Text(plain), R("Settings", "k"), Text("[Settings]\r\nk = w \r\n"), R("Settings", "k"), W("Settings", "j", "1"),
         Text(bom + "[Settings]\r\nk=x\r\n"), R("Settings", "k"), W("Settings", "j", "2"),
         Text("[Settings]\rk=y\r"), R("Settings", "k"), W("Settings", "j", "3")},
    };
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
    };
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
        case 7: steps.push_back({Op::ClearSection, sec, "", ""}); break;
        case 8: steps.push_back({Op::WriteSection, sec, "", std::string(keys[rng() % 8]) + "=" + val + "|" + key + "=2"}); break;
        default: steps.push_back(rng() % 4 ? Text(texts[rng() % 6]) : Step{Op::Remove, "", "", ""}); break;
        }
    }
    return steps;
}

} /* namespace */

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 200;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    /* Names of this run's own: other runs may share the Wine prefix. */
    std::string tag = std::to_string((unsigned long)GetCurrentProcessId());
    std::string platformFile = std::string(temp) + "kestrin-diff-platform-" + tag + ".ini";
    std::string ownFile = std::string(temp) + "kestrin-diff-ours-" + tag + ".ini";
    int passed = 0, failed = 0;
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
    for (size_t i = 0; i < cases.size(); i++)
        check(cases[i], "hand-written case " + std::to_string(i + 1));
    std::mt19937 rng(20261222);
    for (int i = 0; i < rounds; i++)
        check(Random(rng), "random sequence " + std::to_string(i + 1));
    DeleteFileA(platformFile.c_str());
    DeleteFileA(ownFile.c_str());
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
