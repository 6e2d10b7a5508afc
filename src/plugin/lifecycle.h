/* The plug-in's frame: what each call from the system loader and the host
 * does, in order. The exported entry points only forward here. */
#ifndef KESTRIN_PLUGIN_LIFECYCLE_H
#define KESTRIN_PLUGIN_LIFECYCLE_H

/* Library attach: debug line, settings path, plug-in name. */
void PluginAttach();
/* Library detach: debug line, then the always-trade list and the parsed
 * settings file are released. */
void PluginDetach();
/* Loads the settings (or, with the file busy in another client,
 * unreadable or in the middle of a save, keeps the start-up state and
 * leaves the load to a later frame; without a usable settings path keeps
 * that state and tells the player), then registers /autotrade. */
void PluginInitialize();
/* Removes /autotrade and drops a press waiting on its delay. Nothing is
 * saved. */
void PluginShutdown();
/* One frame, only in the in-game state: a load left by PluginInitialize
 * when the lock is free within the frame's share, then the trade watcher.
 * Any other state drops a press waiting on its delay. */
void PluginPulse();

#endif
