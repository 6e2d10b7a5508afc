/*
 * The options as a player meets them: their keys and defaults in
 * Kestrin.ini, the words that change them, their status and help lines,
 * and for a number its limits and how it is shown. Written down here once,
 * apart from the plug-in, for every test, fuzzer, benchmark and the
 * differential test to take them from: an option Kestrin adds is a row
 * here, and the suites then expect it wherever a file, a status block or
 * the help shows every option.
 *
 * Header only, without GoogleTest, so the fuzzers and benchmarks take it
 * too.
 */
#ifndef KESTRIN_TESTS_EXPECTED_OPTIONS_H
#define KESTRIN_TESTS_EXPECTED_OPTIONS_H

#include <stddef.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

namespace test {

struct ExpectedFlag {
    const char* key;  /* in [Settings] */
    bool byDefault;   /* when the file does not hold it */
    const char* word; /* the toggling sub-command; nullptr: set by on/off */
    const char* help;
};

/* The flags in the order a load writes them and the status block and the
 * help show them. */
inline const std::vector<ExpectedFlag>& ExpectedFlags()
{
    static const std::vector<ExpectedFlag> flags = {
        {"AutoAcceptEveryone", true, nullptr,
         "You can set auto-accepting with everyone by typing '/autotrade on' or '/autotrade off'"},
        {"ReportTradeReject", true, "report",
         "You can toggle reporting trade reject to person trading by typing /autotrade report"},
        {"EchoTradeInfo", true, "echo",
         "You can toggle echoing trade information in the Tiv window by typing /autotrade echo"},
        {"AllowGoldandLowerDump", true, "gold",
         "You can toggle allowing receiving gold and lower (Gold, Silver, or Copper Dump) by typing /autotrade gold"},
        {"AutoReject", true, "reject", "You can toggle rejecting trades automatically by typing /autotrade reject"},
    };
    return flags;
}

/* How a number's status line and the command's confirmation show it. */
inline std::string ShownInTenths(int value)
{
    char text[64];
    snprintf(text, sizeof text, "%d (%.2f secs)", value, value / 10.0);
    return text;
}

inline std::string ShownWhole(int value)
{
    return std::to_string(value);
}

struct ExpectedNumber {
    const char* key;      /* in [Settings] */
    int byDefault;        /* when the file does not hold it, or holds a value outside the limits */
    int minimum, maximum; /* what "/autotrade <word> N" takes */
    const char* word;     /* the sub-command */
    const char* label;    /* in the command's lines: "Kestrin::<label> is set to ..." */
    const char* help;     /* nullptr: no help line */
    std::string (*shown)(int value);
};

/* The numbers, after the flags, in the order the status block and the
 * help show them. */
inline const std::vector<ExpectedNumber>& ExpectedNumbers()
{
    static const std::vector<ExpectedNumber> numbers = {
        {"AutoDelay", 0, 0, 150, "delay", "Delay", nullptr, ShownInTenths},
    };
    return numbers;
}

inline std::vector<std::string> FlagKeys()
{
    std::vector<std::string> keys;
    for (const ExpectedFlag& f : ExpectedFlags())
        keys.push_back(f.key);
    return keys;
}

/* Values by key; a flag not named takes its default. */
typedef std::map<std::string, bool> FlagValues;

inline bool FlagValue(const FlagValues& values, const ExpectedFlag& flag)
{
    auto it = values.find(flag.key);
    return it == values.end() ? flag.byDefault : it->second;
}

/* "Key=TRUE" or "Key=FALSE" for every flag in order, each ended by eol:
 * the flags of a file in normal form. */
inline std::string FlagLines(const FlagValues& values = {}, const std::string& eol = "\n")
{
    std::string text;
    for (const ExpectedFlag& f : ExpectedFlags())
        text += std::string(f.key) + "=" + (FlagValue(values, f) ? "TRUE" : "FALSE") + eol;
    return text;
}

/* The lines a load adds at the end of a Settings section that holds the
 * flags named in present (and no others): the rest at their defaults, in
 * order. */
inline std::string MissingFlagLines(const std::vector<std::string>& present, const std::string& eol = "\n")
{
    std::string text;
    for (const ExpectedFlag& f : ExpectedFlags()) {
        bool there = false;
        for (const std::string& key : present)
            there = there || key == f.key;
        if (!there)
            text += std::string(f.key) + "=" + (f.byDefault ? "TRUE" : "FALSE") + eol;
    }
    return text;
}

/* The file a first load writes where there was none, or a Settings
 * section of the flags with the values given. */
inline std::string NormalIni(const FlagValues& values = {}, const std::string& eol = "\n")
{
    return "[Settings]" + eol + FlagLines(values, eol);
}

/* Values of numbers by key; a number not named takes its default. */
typedef std::map<std::string, int> NumberValues;

/* The Settings section as a file written whole from memory holds it
 * (after the file went away): every flag, then every number. */
inline std::string WholeSettings(const FlagValues& flags = {}, const NumberValues& numbers = {},
                                 const std::string& eol = "\n")
{
    std::string text = NormalIni(flags, eol);
    for (const ExpectedNumber& n : ExpectedNumbers()) {
        auto it = numbers.find(n.key);
        text += std::string(n.key) + "=" + std::to_string(it == numbers.end() ? n.byDefault : it->second) + eol;
    }
    return text;
}

/* "\agON" or "\arOFF", as status and "is now" lines show a flag. */
inline std::string StateWord(bool on)
{
    return on ? "\agON" : "\arOFF";
}

inline std::string StatusLine(const std::string& key, bool on)
{
    return "Status " + key + " is Currently: " + StateWord(on);
}

inline std::string DelayStatusLine(const std::string& shown)
{
    return "Status AutoDelay is Currently: " + shown;
}

inline std::string NameCountLine(int names)
{
    return "There are <" + std::to_string(names) + "> name(s) in your list of people to always trade with";
}

inline std::string NumberStatusLine(const ExpectedNumber& number, int value)
{
    return "Status " + std::string(number.key) + " is Currently: " + number.shown(value);
}

/* The lines between the status block's separators: each flag's, each
 * number's (the delay's as shown in delay, empty: its default; the others
 * at their defaults) and the count of names. */
inline std::vector<std::string> StatusLines(const FlagValues& values = {}, const std::string& delay = "", int names = 0)
{
    std::vector<std::string> lines;
    for (const ExpectedFlag& f : ExpectedFlags())
        lines.push_back(StatusLine(f.key, FlagValue(values, f)));
    for (const ExpectedNumber& n : ExpectedNumbers())
        lines.push_back(std::string(n.key) == "AutoDelay" && !delay.empty() ? DelayStatusLine(delay)
                                                                              : NumberStatusLine(n, n.byDefault));
    lines.push_back(NameCountLine(names));
    return lines;
}

/* The first line that starts with prefix, or a text saying there is none
 * (so that a comparison with it fails showing why). */
inline std::string FindLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    return "(no line starting \"" + prefix + "\")";
}

/* The status line of key ("AutoDelay" too) among chat lines. */
inline std::string FindStatusLine(const std::vector<std::string>& lines, const std::string& key)
{
    return FindLine(lines, "Status " + key + " is Currently: ");
}

/* The help, as "/autotrade help" shows it between its separators. */
inline std::vector<std::string> HelpLines()
{
    std::vector<std::string> lines = {"You can view the current settings by typing /autotrade"};
    for (const ExpectedFlag& f : ExpectedFlags())
        lines.push_back(f.help);
    for (const ExpectedNumber& n : ExpectedNumbers())
        if (n.help)
            lines.push_back(n.help);
    lines.push_back("You can add someone to your list of people to always trade with by typing /autotrade <CharName>");
    lines.push_back(
        "You can remove someone from your list of people to always trade with by typing /autotrade remove <CharName>");
    lines.push_back("You can display your list of people to always trade with by typing /autotrade list");
    lines.push_back("You can reload your options from your INI file by typing /autotrade reload");
    return lines;
}

} /* namespace test */

#endif
