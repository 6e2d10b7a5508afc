/*
 * Kestrin's settings work, one process at a time. Several game clients on
 * one machine load Kestrin with the same Kestrin.ini, not always under the
 * same spelling of its folder; each load and each change runs under this
 * lock, so no client reads the file while another rewrites it, and no
 * change is made from a list another client has just replaced. The lock
 * belongs to the folder that really holds the file (after a link to
 * Kestrin.ini, the folder it leads to), whatever route names it: on
 * Windows a named mutex named after the folder's file-system identity;
 * elsewhere an advisory lock on the folder, which the rename of the file
 * does not disturb. Nothing reads or writes the file without it. The
 * platform's halves: settings_lock_platform.h.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_LOCK_H
#define KESTRIN_SETTINGS_SETTINGS_LOCK_H

/* How long each kind of settings work waits for another client. A typed
 * command may stall one frame noticeably; InitializePlugin runs once; a
 * frame spends no more than a small share of its time. */
enum { CommandWaitMs = 250, StartWaitMs = 2000, FrameWaitMs = 2 };

/* Takes the lock, waiting at most waitMs for another process. True when
 * it is held (nested calls only count, and hold while the outer one does);
 * then UnlockSettingsFile gives it back. False when it could not be had:
 * nothing is to be read or written, and SettingsFolderMissing says why. */
bool LockSettingsFile(int waitMs);
/* Gives back one successful LockSettingsFile; the last one releases. */
void UnlockSettingsFile();
/* How many LockSettingsFile calls are open now. */
int SettingsLockDepth();
/* Why the last LockSettingsFile failed: the settings folder is not there
 * (otherwise another client holds the lock). */
bool SettingsFolderMissing();
/* Closes what the lock keeps open; called at unload. */
void ReleaseSettingsLock();

#endif
