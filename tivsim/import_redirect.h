/* A loaded module's imports pointed elsewhere: the simulated host gives the
 * plug-in its clock this way, and tests count the plug-in's calls of the
 * platform's functions without the plug-in knowing. */
#ifndef TIVSIM_IMPORT_REDIRECT_H
#define TIVSIM_IMPORT_REDIRECT_H

namespace sim {

/* Points every import of the function name in the loaded module (a
 * Windows module handle, or a handle from dlopen) at to; returns how many
 * it found. */
int RedirectImport(void* module, const char* name, void* to);

} /* namespace sim */

#endif
