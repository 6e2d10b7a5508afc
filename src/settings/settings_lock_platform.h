/*
 * The platform's half of the settings lock (settings_lock.h): how one
 * process holds the settings folder against the others. One file each,
 * behind this header: settings_lock_windows.cpp, settings_lock_posix.cpp.
 * The counting of nested calls, and what a failure is told as, stay in
 * settings_lock.cpp.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_LOCK_PLATFORM_H
#define KESTRIN_SETTINGS_SETTINGS_LOCK_PLATFORM_H

#include <stddef.h>

/* What one attempt to take the folder's lock came to. */
enum FolderLockResult { FolderLockHeld, FolderLockBusy, FolderLockNoFolder };

/* Takes the lock of SettingsFilePath's folder, waiting at most waitMs for
 * another process: held, busy in another process, or no folder to lock. */
FolderLockResult TakeFolderLock(int waitMs);
/* Gives back a lock TakeFolderLock took; nothing when none is held. */
void GiveBackFolderLock();
/* Gives back the lock if held, and closes whatever the platform keeps
 * open between locks; called at unload. */
void CloseFolderLock();

/* The folder part of SettingsFilePath, as written ("." for none; the root
 * keeps its separator), cut to size-1 bytes. */
void WrittenSettingsFolder(char* folder, size_t size);

#endif
