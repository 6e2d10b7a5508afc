/*
 * Counts what the plug-in itself costs, apart from the simulated host: heap
 * allocations and file accesses made outside every host service. Linked
 * into a program it takes the place of malloc and friends and of the file
 * calls (on glibc, forwarding to the C library).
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

/* Makes one allocation of the plug-in fail, as when memory runs out: the
 * first of exactly size bytes after skip others of that size. size 0
 * makes none fail (and keeps what PluginAllocationFailed says). */
void FailPluginAllocation(size_t size, unsigned long skip);
/* Whether the allocation asked for has failed. */
bool PluginAllocationFailed();

} /* namespace sim */

#endif
