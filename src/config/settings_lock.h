/*
 * Kestrin's settings work, one process at a time. Several game clients on
 * one machine load Kestrin with the same Kestrin.ini; each load and each
 * change runs under this lock, so no client reads the file while another
 * rewrites it, and no change is made from a list another client has just
 * replaced. On Windows it is a named mutex made from the settings path;
 * elsewhere an advisory lock on the settings folder, which the atomic
 * rename of the file does not disturb.
 */
#ifndef KESTRIN_CONFIG_SETTINGS_LOCK_H
#define KESTRIN_CONFIG_SETTINGS_LOCK_H

/* Takes the lock; nested calls only count. Waits at most LockWaitMs for
 * another process, then goes on without it rather than stall the game. */
void LockSettingsFile();
/* Gives back one LockSettingsFile; the last one releases the lock. */
void UnlockSettingsFile();
/* How many LockSettingsFile calls are open now. */
int SettingsLockDepth();
/* True while this process holds the lock itself. */
bool SettingsLockHeld();
/* Closes what the lock keeps open; called at unload. */
void ReleaseSettingsLock();

enum { LockWaitMs = 100 };

#endif
