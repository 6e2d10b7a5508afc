/*
 * A scenario file: read whole, checked whole, then played line by line.
 */
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "scenario.h"
#include "scenario_words.h"

namespace sim {

namespace {

const size_t MaxScenarioBytes = 1 << 20;

} /* namespace */

PlayResult PlayFile(const std::string& path, const PlayOptions& options, FILE* out, std::string* error,
                    size_t* checked)
{
    // stat follows links, so a link to a regular file is accepted. The kind and size are tested
    // before the file is opened, because reading a pipe could wait without end.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        *error = path + ": cannot open: " + strerror(errno);
        return PlayResult::BadInput;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = path + ": not a regular file";
        return PlayResult::BadInput;
    }
    if ((size_t)st.st_size > MaxScenarioBytes) {
        *error = path + ": too large for a scenario (" + std::to_string((long long)st.st_size) +
                 " bytes; at most 1 MiB)";
        return PlayResult::BadInput;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A stream that could not be opened has failed without reaching the end of a file. An empty
    // file gets past this test and is refused below as having no directive.
    if (!in && !in.eof()) {
        *error = path + ": cannot read";
        return PlayResult::BadInput;
    }
    if (text.find('\0') != std::string::npos) {
        *error = path + ": a binary file, not a scenario";
        return PlayResult::BadInput;
    }
    /* An editor's byte-order mark is no part of the first directive. */
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<std::string> lines;
    std::stringstream split(text);
    std::string line;
    bool any = false;
    while (std::getline(split, line)) {
        lines.push_back(line);
        bool unbalanced = false;
        std::vector<std::string> w = Words(line, &unbalanced);
        // A line with an unclosed quote counts as a directive, so that Check reports the quote
        // instead of the file being called empty. A first word of "" is empty, and reading its [0]
        // gives a null character, which is well defined.
        any = any || unbalanced || (!w.empty() && w[0][0] != '#');
    }
    if (!any) {
        *error = path + ": empty scenario: no directive in it";
        return PlayResult::BadInput;
    }
    ScenarioPlayer player(options, out);
    std::string mistakes;
    // All lines are checked and all mistakes gathered, one to a line, before anything is played.
    for (size_t i = 0; i < lines.size(); i++) {
        if (player.Check(lines[i], path, (int)i + 1) != PlayResult::Done)
            mistakes += (mistakes.empty() ? "" : "\n") + player.Error();
    }
    if (!mistakes.empty()) {
        *error = mistakes;
        return PlayResult::BadInput;
    }
    // Line checks each line again, so the play must not start with what the first pass remembered:
    // a free line at the top would be held against a toplevel line further down.
    player.RestartChecks();
    for (size_t i = 0; i < lines.size(); i++) {
        PlayResult r = player.Line(lines[i], path, (int)i + 1);
        if (r != PlayResult::Done) {
            *error = player.Error();
            return r;
        }
    }
    PlayResult r = player.Finish();
    if (r != PlayResult::Done)
        *error = player.Error();
    // Filled in even when Finish reports a difference, but left untouched by the earlier returns.
    // A null pointer means the caller does not want the count.
    if (checked)
        *checked = player.Checked();
    return r;
}

} /* namespace sim */
