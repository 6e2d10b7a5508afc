/*
 * Counts what the plug-in itself costs, apart from the simulated host: heap
 * allocations, file accesses and formatted texts made outside every host
 * service. Linked
 * into a program it takes the place of malloc and friends, of the file
 * calls and of snprintf and friends (on glibc, forwarding to the C
 * library); the program exports the formatting functions
 * (--export-dynamic-symbol) so that a module loaded later binds to them.
 */
#ifndef TIVSIM_COST_COUNTERS_H
#define TIVSIM_COST_COUNTERS_H

#include <stddef.h>

namespace sim {

/* Since the program started. */
unsigned long PluginAllocations();
/* Every file call below (opens, looks, locks, replacements); opens of a
 * file (to read or write it, not a folder's for its lock) and renames
 * (replacements) also on their own. */
unsigned long PluginFileAccesses();
unsigned long PluginFileOpens();
unsigned long PluginFileRenames();

/* Texts the plug-in formatted (snprintf, vsnprintf and their checked
 * forms) outside every host service. */
unsigned long PluginFormats();

/* Makes one allocation of the plug-in fail, as when memory runs out: the
 * first of exactly size bytes after skip others of that size. size 0
 * makes none fail (and keeps what PluginAllocationFailed says). */
void FailPluginAllocation(size_t size, unsigned long skip);
/* Whether the allocation asked for has failed. */
bool PluginAllocationFailed();

} /* namespace sim */

#endif
