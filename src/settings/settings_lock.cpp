/*
 * The settings lock's counting and what a failed lock means; the lock
 * itself is the platform's (settings_lock_platform.h).
 */
#include "settings/settings_lock.h"

#include <stdio.h>

#include "identity/plugin_identity.h"
#include "settings/settings_lock_platform.h"

static int Depth;
static bool FolderMissing;

void WrittenSettingsFolder(char* folder, size_t size)
{
    size_t length = SettingsFolderLength();
    if (length == 0)
        snprintf(folder, size, ".");
    else /* the root keeps its separator */
        snprintf(folder, size, "%.*s", (int)(length == 1 ? 1 : length - 1), SettingsFilePath);
}

bool LockSettingsFile(int waitMs)
{
    if (Depth > 0) {
        Depth++;
        return true;
    }
    FolderMissing = false;
    /* Without a settings path nothing is read or written at all. */
    if (SettingsFilePath[0] != '\0') {
        FolderLockResult result = TakeFolderLock(waitMs);
        if (result != FolderLockHeld) {
            FolderMissing = result == FolderLockNoFolder;
            return false;
        }
    }
    Depth = 1;
    return true;
}

void UnlockSettingsFile()
{
    if (Depth == 0)
        return;
    if (--Depth == 0)
        GiveBackFolderLock();
}

int SettingsLockDepth()
{
    return Depth;
}

bool SettingsFolderMissing()
{
    return FolderMissing;
}

void ReleaseSettingsLock()
{
    CloseFolderLock();
    Depth = 0;
}
