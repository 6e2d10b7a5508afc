/*
 * What each directive means: its form, checked before anything plays, and
 * what it does to the simulated world when it runs.
 */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "scenario.h"
#include "scenario_words.h"
#include "settings_file_view.h"
#include "sim_host.h"
#include "trade_model.h"

namespace sim {

namespace {

/* The game's own commands that the simulated host carries out. */
bool GameCommand(const std::string& word)
{
    // Matching ignores letter case. The refusal text of the type directive spells out the same
    // five words, so a command added here has to be added there too.
    static const char* const known[] = {"/tell", "/popup", "/notify", "/timed", "/nomodkey"};
    for (const char* k : known)
        if (strcasecmp(word.c_str(), k) == 0)
            return true;
    return false;
}

/* Why free and toplevel are held against each other. */
const char FreeRule[] = ": an empty top-level slot is a free slot too, so free is at least toplevel";

} /* namespace */

// With apply false a directive is only tested for its form and for what the lines alone can tell;
// with apply true the same tests run again and then the world is changed. Each branch therefore
// has to finish its tests first and guard whatever touches world, Type, Frames or Emit by apply.
PlayResult ScenarioPlayer::Directive(const std::vector<std::string>& w, const std::string& rest, bool apply)
{
    World& world = Game();
    const std::string& d = w[0];
    long long n = 0;
    auto bad = [&](const std::string& why) {
        error_ = where_ + ": " + why;
        return PlayResult::BadInput;
    };
    // Counts the words after the directive itself. size() is unsigned, so w must hold at least one
    // word, which reading w[0] above needs anyway.
    auto argc = [&](size_t low, size_t high) { return w.size() - 1 >= low && w.size() - 1 <= high; };
    /* The window starts closed and only open opens it: what needs a window
     * before any open is a mistake the check finds. */
    auto needsWindow = [&](const std::string& why) {
        // How a trade ends depends on the play, so the check asks only whether the window was
        // opened at all; whether it is still open is tested when the directive runs.
        if (!apply)
            return checkOpened_ ? PlayResult::Done : bad(why);
        if (world.windowOpen)
            return PlayResult::Done;
        // Zero means that Flush has met no trade event yet, so there is no closing line to tell of
        // and the plain reason is enough.
        if (!closedLine_)
            return bad(why);
        /* A trade that ends closes its window: a scenario that goes on as
         * if it were open is told what closed it. */
        bool completed = closedBy_.find(" completed") != std::string::npos;
        // closedBy_ is the event's text up to its first colon. Its last word is cut off at the
        // last blank, and "completed" or "was cancelled" is put in its place so that the sentence
        // reads on.
        return bad(why + ": the " + closedBy_.substr(0, closedBy_.rfind(' ')) + (completed ? " completed" : " was cancelled") +
                   " at line " + std::to_string(closedLine_) +
                   ", and that closed its window (a trade that completes or is cancelled closes it: nothing is left to close)");
    };

    if (d == "type") {
        if (rest.empty() || rest[0] != '/')
            return bad("type takes a command line that starts with '/'");
        // PlayFile checks all lines before the plug-in is started, so no plug-in command could be
        // found at that point. Whether the command exists is left to the play.
        if (!apply)
            return PlayResult::Done;
        std::string command = FirstWord(rest);
        CommandRegistration registration;
        if (!Registration(command, &registration) && !GameCommand(command)) {
            std::string known;
            for (const std::string& c : RegisteredCommands())
                known += " " + c;
            return bad("type: no command '" + command + "': the plug-in registered" +
                       (known.empty() ? std::string(" none") : known) +
                       ", and the game knows /tell /popup /notify /timed /nomodkey");
        }
        Type(rest);
    } else if (d == "frame" || d == "frames") {
        if (!argc(0, 1) || (w.size() == 2 && !WholeNumber(w[1], 1, 1000000, &n)))
            return bad("frame takes a count of frames from 1 to 1000000");
        // n is still 0 when no count was given, so the bare directive is turned into one frame
        // here.
        if (apply)
            Frames(w.size() == 2 ? n : 1);
    } else if (d == "wait") {
        char* end = nullptr;
        // A wrong number of words gives -1 and leaves end null. The test below is written as
        // !(seconds > 0) so that "nan" is refused too, while "inf" fails the upper limit.
        double seconds = argc(1, 1) ? strtod(w[1].c_str(), &end) : -1;
        if (!argc(1, 1) || !end || *end || !(seconds > 0) || seconds > 3600)
            return bad("wait takes seconds, more than 0 and at most 3600, such as 2.5");
        // Adding 0.999 before the cast rounds a part of a frame up. With frames of 100 ms, 2.5
        // seconds are 25 frames (25.999 cut to 25) and 2.55 seconds are 26 (25.5 + 0.999 cut to
        // 26).
        if (apply)
            Frames((long long)(seconds * 1000 / options_.frameMs + 0.999));
    } else if (d == "state") {
        // The limits are those of int32_t, so the cast below loses nothing.
        if (!argc(1, 1) || !WholeNumber(w[1], INT32_MIN, INT32_MAX, &n))
            return bad("state takes the host's game state, a number (5 is in game)");
        if (apply)
            SetGameState((int32_t)n);
    } else if (d == "free") {
        if (!argc(1, 1) || !WholeNumber(w[1], 0, 100000, &n))
            return bad("free takes the number of free inventory slots, 0 or more");
        if (!apply) {
            // A line number of 0 means no toplevel line came before, and then there is nothing to
            // compare. After toplevel 4, free 2 is refused because 2 is less than 4.
            if (checkTopLine_ && n < checkTop_)
                return bad("free " + w[1] + " is fewer than the " + std::to_string(checkTop_) +
                           " empty top-level slots of line " + std::to_string(checkTopLine_) + FreeRule);
            // Remembered only once accepted, and replaced by each later free line, so a toplevel
            // line is held against the latest one.
            checkFree_ = n;
            checkFreeLine_ = number_;
        }
        if (apply)
            world.freeSlots = (int)n;
    } else if (d == "toplevel") {
        if (!argc(1, 1) || !WholeNumber(w[1], 0, TopLevelSlots, &n))
            return bad("toplevel takes the number of empty top-level slots, 0 to 10");
        if (!apply) {
            // The same rule from the other side: whichever of the two directives comes second is
            // the one refused. After free 3, toplevel 5 fails because 5 is more than 3.
            if (checkFreeLine_ && n > checkFree_)
                return bad("toplevel " + w[1] + " is more than the " + std::to_string(checkFree_) +
                           " free slots of line " + std::to_string(checkFreeLine_) + FreeRule);
            checkTop_ = n;
            checkTopLine_ = number_;
        }
        // An empty name stands for an empty slot. toplevel 3 empties indexes 0 to 2 and puts
        // "Backpack" in the rest, so slots filled or emptied by an earlier toplevel line are all
        // set anew.
        for (int i = 0; apply && i < TopLevelSlots; i++)
            world.topLevel[i] = i < n ? "" : "Backpack";
    } else if (d == "stack") {
        long long count = 0, size = 0;
        // StackSpec limits the two numbers one by one, so count against size is tested here: 25/20
        // passes StackSpec and is refused by the last condition.
        if (!argc(2, 2) || w[1].empty() || !StackSpec(w[2], 1, &count, &size) || count > size) {
            std::string why =
                "stack takes an item name and COUNT/SIZE, such as \"Arrow\" 15/20 (count from 1 up to the size)";
            // More than two arguments suggest a name without its quotes. For stack Bronze Arrow
            // 15/20 all words but the last are joined, and the message offers stack "Bronze Arrow"
            // 15/20.
            if (w.size() > 3) {
                std::string name = w[1];
                for (size_t j = 2; j + 1 < w.size(); j++)
                    name += " " + w[j];
                why += NameHint + std::string(": stack \"") + name + "\" " + w.back();
            }
            return bad(why);
        }
        // Each stack line adds an entry; giving the same name again does not replace the earlier
        // one.
        if (apply)
            world.stacks.push_back(Stack{w[1], count, size});
    } else if (d == "time") {
        if (!argc(1, 1) || !ClockText(w[1]))
            return bad("time takes the clock as HH:MM:SS, 00:00:00 to 23:59:59, such as 21:30:00");
        if (apply)
            world.timeText = w[1];
    } else if (d == "open") {
        if (!argc(1, 1))
            return bad(std::string("open takes the trader's name") +
                       (w.size() > 2 ? NameHint + std::string(": open \"") + rest + "\"" : ""));
        if (!apply)
            return PlayResult::Done;
        // Tested only in play, because a ready or a frame between two open lines may have ended
        // the first trade, which the check cannot tell.
        if (world.windowOpen)
            return bad("a trade window is already open (with " + world.trader + ", since line " +
                       std::to_string(openLine_) + "): give 'close' first, or 'frame' to let Kestrin decide it");
        // Frames clears watcherDecided_ when a frame begins with the window closed. If it is still
        // set here, no such frame came between the two trades. The play goes on after the warning.
        if (watcherDecided_)
            Warn(where_ + ": warning: no frame ran since the last trade's window closed: Kestrin takes this one"
                          " for the trade it has decided and will not decide it (give 'frame' before 'open')");
        OpenTrade(world, w[1]);
        openLine_ = number_;
    } else if (d == "close") {
        if (!argc(0, 0))
            return bad("close takes nothing");
        PlayResult r = needsWindow("no trade window is open");
        // In the check needsWindow answers Done when all is well, and the branch must still leave
        // before it changes the world. One return of r serves both cases.
        if (r != PlayResult::Done || !apply)
            return r;
        Note(EventKind::Trade, CancelTrade(world) + " (the trader closed the window)");
    } else if (d == "coin" || d == "mycoin") {
        std::string why;
        int64_t money[4];
        // Coins would accept a line without amounts as no money at all, so the word count is
        // tested first. why is then still empty and the general form is shown instead.
        if (w.size() < 2 || !Coins(w, money, &why))
            return bad(why.empty() ? "coin takes amounts such as 10p 5g" : why);
        PlayResult r = needsWindow("no trade window is open: " + d + " comes after open");
        if (r != PlayResult::Done || !apply)
            return r;
        // All four amounts are handed over, with 0 for each kind the line does not name: coin 5g
        // passes 0 platinum, 5 gold, 0 silver and 0 copper.
        SetCoins(world, d == "mycoin", money);
    } else if (d == "item" || d == "myitem") {
        bool mine = d == "myitem";
        // Slots are numbered 1 to 16 across both sides, the player's first. Taking low away gives
        // an index from 0 on either side: myitem 3 becomes 2 and item 12 becomes 3.
        long long low = mine ? 1 : 9, high = mine ? 8 : 16;
        if (w.size() < 3 || !WholeNumber(w[1], low, high, &n))
            return bad(std::string(d) + " takes a slot (" + std::to_string(low) + " to " + std::to_string(high) +
                       ") and a name, then 'bag SLOTS' or 'stack COUNT/SIZE'");
        Item item;
        item.present = true;
        item.name = w[2];
        // 'bag' and 'stack' may come in either order, and a repeated one overrides the earlier.
        // Each takes two words, so the branches step i once more to pass over the value.
        for (size_t i = 3; i < w.size(); i++) {
            long long a = 0, b = 0;
            if (w[i] == "bag" && i + 1 < w.size() && WholeNumber(w[i + 1], 1, 100, &a)) {
                item.container = (int)a;
                // A bag with a missing or bad size does not get here but falls to the last branch,
                // where the message quotes the word 'bag' itself.
                i++;
            } else if (w[i] == "stack" && i + 1 < w.size() && StackSpec(w[i + 1], 0, &a, &b)) {
                // A count of 0 is accepted here, unlike in the stack directive.
                item.stackable = true;
                item.stack = (int)a;
                item.stackSize = (int)b;
                i++;
            } else {
                std::string why = "after the item's name come 'bag SLOTS' (1 to 100) or 'stack COUNT/SIZE': '" + w[i] + "'";
                // Only a stray word right after the name hints at missing quotes. item 9 Bronze
                // Sword bag 8 stops at "Sword", and the words up to 'bag' are joined to offer item
                // 9 "Bronze Sword".
                if (i == 3 && w[i] != "bag" && w[i] != "stack") {
                    std::string name = w[2];
                    for (size_t j = 3; j < w.size() && w[j] != "bag" && w[j] != "stack"; j++)
                        name += " " + w[j];
                    why += NameHint + std::string(", such as ") + d + " " + w[1] + " \"" + name + "\"";
                }
                return bad(why);
            }
        }
        PlayResult r = needsWindow("no trade window is open: " + d + " comes after open");
        if (r != PlayResult::Done || !apply)
            return r;
        PutItem(world, mine, (int)(n - low), item);
    } else if (d == "ready" || d == "unready") {
        if (!argc(0, 0))
            return bad(d + " takes nothing");
        PlayResult r = needsWindow("no trade window is open");
        if (r != PlayResult::Done || !apply)
            return r;
        // A text comes back only when this press completed the trade; it is noted as a trade
        // event, from which Flush learns what closed the window.
        std::string completed = SetTraderReady(world, d == "ready");
        if (!completed.empty())
            Note(EventKind::Trade, completed);
    } else if (d == "value") {
        // The expression ends at the first brace that a blank follows. "${Me.Level} 50" splits at
        // index 10: the first 11 characters, brace included, are the expression, and the value
        // "50" starts at index 12.
        size_t split = rest.find("} ");
        if (rest.rfind("${", 0) != 0 || split == std::string::npos)
            return bad("value takes an expression ${...} and the text it gives");
        if (apply)
            SetValue(rest.substr(0, split + 1), rest.substr(split + 2));
    } else if (d == "settings") {
        if (!argc(0, 0))
            return bad("settings takes nothing");
        if (!apply)
            return PlayResult::Done;
        // Events already made must be shown before the file's lines, which go straight to Emit;
        // otherwise the Flush in Line would put them after.
        Flush();
        std::vector<std::string> lines;
        if (!RegularOrAbsent(directory_ + "/Kestrin.ini"))
            Emit("file", "(not a regular file)", Clock());
        else if (!SettingsFileLines(directory_ + "/Kestrin.ini", &lines))
            Emit("file", "(no settings file)", Clock());
        // Emitted as "file" lines, these are kept like other output, so expect lines can match
        // them one by one.
        for (const std::string& line : lines)
            Emit("file", line, Clock());
    } else {
        std::string nearest = NearestDirective(d);
        return bad("unknown directive '" + d + "'" +
                   (nearest.empty() ? std::string(" (tivsim --help lists the directives)")
                                    : ": did you mean '" + nearest + "'?"));
    }
    return PlayResult::Done;
}

} /* namespace sim */
