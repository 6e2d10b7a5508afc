/*
 * Pairs lock and unlock around settings work, which may nest or stay open between calls.
 */
#include "config/settings_session.h"

#include "config/settings_file.h"
#include "config/settings_lock.h"

static bool ChangeOpen;

void BeginSettingsWork()
{
    LockSettingsFile();
    if (SettingsLockDepth() == 1)
        SettingsForgetFile();
}

void EndSettingsWork()
{
    UnlockSettingsFile();
}

void OpenWorkForChange()
{
    // Later writes join the change already open, so one close balances the lock count.
    if (ChangeOpen)
        return;
    BeginSettingsWork();
    ChangeOpen = true;
}

void CloseWorkForChange()
{
    if (!ChangeOpen)
        return;
    ChangeOpen = false;
    EndSettingsWork();
}
