/*
 * For the tests that link the plug-in's library instead of loading the
 * module: /autotrade handed straight to the command.
 */
#ifndef KESTRIN_TESTS_LIBRARY_COMMAND_H
#define KESTRIN_TESTS_LIBRARY_COMMAND_H

#include <string>
#include <vector>

#include "command/autotrade_command.h"
#include "plugin_fixture.h"

namespace test {

/* The command's words after "/autotrade", in a buffer with room to spare,
 * as the host hands a typed line over (the command may write into it). */
inline void TypeIntoLibrary(const std::string& args)
{
    std::vector<char> buffer(args.begin(), args.end());
    buffer.resize(args.size() + 2048, '\0');
    AutoTradeCommand(nullptr, buffer.data());
}

/* The chat lines that typing args gives. */
inline std::vector<std::string> SayToLibrary(const std::string& args)
{
    sim::ClearEvents();
    TypeIntoLibrary(args);
    return sim::Texts(sim::EventKind::Chat);
}

} /* namespace test */

#endif
