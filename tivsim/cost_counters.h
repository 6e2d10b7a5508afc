/*
 * Counts what the plug-in itself costs, apart from the simulated host: heap
 * allocations and file accesses made outside every host service. Linked
 * into a program it takes the place of malloc and friends and of the file
 * calls (on glibc, forwarding to the C library).
 */
#ifndef TIVSIM_COST_COUNTERS_H
#define TIVSIM_COST_COUNTERS_H

namespace sim {

/* Since the program started. */
unsigned long PluginAllocations();
/* Every file call below (opens, looks, locks, replacements); opens of a
 * file (to read or write it, not a folder's for its lock) and renames
 * (replacements) also on their own. */
unsigned long PluginFileAccesses();
unsigned long PluginFileOpens();
unsigned long PluginFileRenames();

} /* namespace sim */

#endif
