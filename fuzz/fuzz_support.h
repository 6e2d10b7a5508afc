/*
 * What the fuzz targets share: the plug-in's library linked with the
 * simulated host, a settings folder of the process's own, and a fresh start
 * for every input.
 */
#ifndef KESTRIN_FUZZ_SUPPORT_H
#define KESTRIN_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "settings/trade_options.h"

/* Loads the plug-in's state afresh on the settings file text (none when
 * text is NULL): the list emptied, the parsed file forgotten, attach and
 * initialise run. */
void FuzzStart(const char* text, size_t length);
/* Ends it: shutdown and detach, so nothing leaks between inputs. */
void FuzzStop();

std::string FuzzSettingsPath();
std::string FuzzReadSettings();

/* Reads key from the settings file as the plug-in's layer does. */
std::string FuzzReadKey(const char* section, const char* key);

/* What the plug-in holds in memory: its options and its list. */
struct FuzzHeld {
    TradeOptionsRecord options;
    std::vector<std::string> names;
};
FuzzHeld FuzzTakeHeld();

/* Aborts with a message when ok is false, so the fuzzer reports it. */
void FuzzCheck(bool ok, const char* what);

#endif
