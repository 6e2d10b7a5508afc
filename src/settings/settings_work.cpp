/*
 * Ties the settings lock to a fresh look at the file, and words the refusal.
 */
#include "settings/settings_work.h"

#include "identity/plugin_identity.h"
#include "settings/settings_file.h"
#include "settings/settings_lock.h"
#include "text/chat_line.h"

bool BeginSettingsWork(int waitMs)
{
    if (!LockSettingsFile(waitMs))
        return false;
    // A nested call, at depth 2 or more, keeps what the outer work has read.
    if (SettingsLockDepth() == 1)
        SettingsForgetFile();
    return true;
}

void EndSettingsWork()
{
    UnlockSettingsFile();
}

void TellSettingsBusy()
{
    WriteChatLine("\ar%s\aw::\ay%s.ini is busy in another client; nothing changed.", PluginName, PluginName);
}
