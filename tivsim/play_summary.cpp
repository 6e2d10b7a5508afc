/*
 * Counts the recorded events into trades decided, completed and cancelled, then prints those
 * totals, the reasons for refusals, what the player gave and the settings file. The counting is
 * one pass over Events() that goes by the wording of the event texts, so a change to that wording
 * changes the totals.
 */
#include "play_summary.h"

#include <map>
#include <vector>

#include "settings_file_view.h"
#include "sim_host.h"
#include "trade_model.h"

namespace sim {

void PrintSummary(FILE* out, const std::string& settingsPath)
{
    int accepted = 0, refused = 0, completed = 0, cancelled = 0, changed = 0;
    std::map<std::string, int> reasons;
    for (const Event& e : Events()) {
        if (e.kind == EventKind::Command) {
            if (e.text.find("TRDW_Trade_Button") != std::string::npos)
                accepted++;
            else if (e.text.find("TRDW_Cancel_Button") != std::string::npos || e.text.rfind("/popup", 0) == 0)
                refused++;
        } else if (e.kind == EventKind::Trade) {
            // A trade event without this word is counted as cancelled.
            if (e.text.find(" completed") != std::string::npos)
                completed++;
            else
                cancelled++;
        } else if (e.kind == EventKind::Chat && e.text.rfind("Reason: ", 0) == 0) {
            // The 8 characters skipped are "Reason: ", so equal reasons share one count.
            reasons[e.text.substr(8)]++;
        } else if (e.kind == EventKind::Chat && e.text.find("changed during the delay") != std::string::npos) {
            /* The cancel just before this line is the accept that Kestrin
             * called off during its delay, not a refusal of its own. */
            refused--;
            accepted++;
            // An accept that was called off, first counted as refused 1, ends as accepted 1 and
            // refused 0, which leaves the total decided at 1.
            changed++;
        }
    }
    fprintf(out, "-- summary --\n");
    fprintf(out, "trades decided: %d (accepted %d, refused %d)\n", accepted + refused, accepted, refused);
    for (const auto& reason : reasons)
        fprintf(out, "  refused %dx: %s\n", reason.second, reason.first.c_str());
    if (changed > 0)
        fprintf(out, "  %d accepted with a delay, then cancelled: the offer changed during the delay\n", changed);
    fprintf(out, "trades completed: %d, cancelled: %d\n", completed, cancelled);
    std::string given = GivenText(Game().given, Game().givenMoney);
    if (!given.empty())
        fprintf(out, "you gave: %s\n", given.c_str());
    std::vector<std::string> lines;
    // The kind of file is tested before its lines are asked for, since reading a FIFO could block.
    if (!RegularOrAbsent(settingsPath))
        fprintf(out, "settings file: not a regular file\n");
    else if (!SettingsFileLines(settingsPath, &lines))
        fprintf(out, "settings file: none\n");
    else {
        fprintf(out, "settings file as left:\n");
        for (const std::string& line : lines)
            fprintf(out, "  %s\n", line.c_str());
    }
}

} /* namespace sim */
