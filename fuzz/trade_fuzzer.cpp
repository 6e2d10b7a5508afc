/* Any texts for every expression the watcher and the evaluator read, over
 * several frames: at most one response per window (a delayed press
 * included), only the command lines the plug-in may send, a tell only to a
 * plain character name. */
#include <string.h>

#include <regex>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plugin/lifecycle.h"
#include "sim_host.h"
#include "trade/trade_state.h"

namespace {

std::vector<std::string> Expressions()
{
    std::vector<std::string> e = {
        "${Window[tradewnd].Open}",
        "${InvSlot[trade1].Item}",
        "${Window[Tradewnd].Child[TRDW_MyMoney0].Text.Equal[0]}",
        "${Window[Tradewnd].Child[TRDW_MyMoney1].Text.Equal[0]}",
        "${Window[Tradewnd].Child[TRDW_MyMoney2].Text.Equal[0]}",
        "${Window[Tradewnd].Child[TRDW_MyMoney3].Text.Equal[0]}",
        "${Window[Tradewnd].HisTradeReady}",
        "${Window[Tradewnd].Child[TRDW_HisName].Text}",
        "${Me.FreeInventory}",
        "${Time}",
    };
    for (int i = 0; i < 4; i++)
        e.push_back("${Window[Tradewnd].Child[TRDW_HisMoney" + std::to_string(i) + "].Text}");
    for (int s = 23; s <= 32; s++)
        e.push_back("${Me.Inventory[" + std::to_string(s) + "]}");
    static const char* const fields[] = {"", ".Container", ".Stackable", ".Stack", ".StackSize"};
    for (int t = 9; t <= 16; t++)
        for (const char* f : fields)
            e.push_back("${InvSlot[trade" + std::to_string(t) + "].Item" + f + "}");
    return e;
}

const std::regex& TellForm()
{
    static const std::regex form(
        "/tell ([^ ]+) (Keep your chump change -- I only accept plat!|I don't have any room for bags|"
        "I only have room for -?[0-9]+ bags?|I don't have any room in my inventory|"
        "I only have room for -?[0-9]+ items? in my inventory|I'm not interested in anything you have)");
    return form;
}

const std::regex& ButtonForm()
{
    static const std::regex form(
        "/nomodkey /notify tradewnd TRDW_(Trade|Cancel)_Button leftmouseup ");
    return form;
}

bool IsResponse(const std::string& line)
{
    return std::regex_match(line, ButtonForm()) || line == "/popup Manually accept or reject";
}

/* Checks every command handed over since from; returns the decisions. */
int CheckCommands(size_t from, const std::string& trader)
{
    int decisions = 0;
    const std::vector<sim::Event>& events = sim::Events();
    for (size_t i = from; i < events.size(); i++) {
        if (events[i].kind != sim::EventKind::Command)
            continue;
        const std::string& line = events[i].text;
        std::smatch m;
        if (IsResponse(line)) {
            decisions++;
        } else if (std::regex_match(line, m, TellForm())) {
            FuzzCheck(m[1] == trader, "a tell goes to the trader");
            FuzzCheck(IsPlainCharacterName(trader.c_str()), "a tell only for a plain character name");
        } else {
            FuzzCheck(line == " ", "only the plug-in's own command lines are handed over");
        }
    }
    return decisions;
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t flags = data[0];
    std::string ini = "[Settings]\r\n";
    ini += std::string("AutoAcceptEveryone=") + (flags & 1 ? "TRUE" : "FALSE") + "\r\n";
    ini += std::string("ReportTradeReject=") + (flags & 2 ? "TRUE" : "FALSE") + "\r\n";
    ini += std::string("EchoTradeInfo=") + (flags & 4 ? "TRUE" : "FALSE") + "\r\n";
    ini += std::string("AllowGoldandLowerDump=") + (flags & 8 ? "TRUE" : "FALSE") + "\r\n";
    ini += std::string("AutoReject=") + (flags & 16 ? "TRUE" : "FALSE") + "\r\n";
    ini += "AutoDelay=" + std::to_string((flags >> 5) * 21) + "\r\n[Names]\r\nName0=listed\r\n";
    FuzzStart(ini.data(), ini.size());

    static const std::vector<std::string> expressions = Expressions();
    std::vector<std::string> values;
    size_t start = 1;
    while (start <= size && values.size() < expressions.size()) {
        size_t end = start;
        while (end < size && data[end] != '\n')
            end++;
        std::string value((const char*)data + start, end - start);
        for (char& c : value)
            if (c == '\0')
                c = '\x01';
        if (value.size() > 2047)
            value.resize(2047);
        values.push_back(value);
        start = end + 1;
    }
    for (size_t i = 0; i < values.size(); i++) {
        sim::SetValue(expressions[i], values[i]);
        /* Room in the player's stacks, for a name as the evaluator holds it. */
        if (expressions[i].find("].Item}") != std::string::npos)
            sim::SetValue("${FindItem[=" + values[i].substr(0, 63) + "].FreeStack}", values.back());
    }
    std::string trader = values.size() > 7 ? values[7] : "NULL";

    /* The window as the input says, for a few frames: one decision at most. */
    /* Five seconds a frame: a press that waits on its delay (at most 14.7
     * seconds here) lands within the frames of one window, and is still
     * the one response of that window. */
    size_t from = sim::Events().size();
    for (int frame = 0; frame < 4; frame++) {
        sim::AdvanceClock(5000);
        PluginPulse();
    }
    FuzzCheck(CheckCommands(from, trader) <= 1, "at most one decision per window");

    /* Closed for a frame, then open again: a new window, one decision at most. */
    sim::SetValue(expressions[0], "FALSE");
    sim::AdvanceClock(5000);
    PluginPulse();
    sim::SetValue(expressions[0], values.empty() ? "TRUE" : values[0]);
    from = sim::Events().size();
    for (int frame = 0; frame < 4; frame++) {
        sim::AdvanceClock(5000);
        PluginPulse();
    }
    FuzzCheck(CheckCommands(from, trader) <= 1, "at most one decision per window");
    FuzzStop();
    return 0;
}
