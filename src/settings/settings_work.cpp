#include "settings/settings_work.h"

#include "identity/plugin_identity.h"
#include "settings/settings_file.h"
#include "settings/settings_lock.h"
#include "text/chat_line.h"

bool BeginSettingsWork(int waitMs)
{
    if (!LockSettingsFile(waitMs))
        return false;
    if (SettingsLockDepth() == 1) {
        SettingsForgetFile();
        /* A file another program holds for a moment is waited out within
         * this work's own budget: a frame's share on a frame, never more
         * than a command's (a start has the lock already and must not
         * stall on an unreadable file as well). */
        SetSettingsFileWait(waitMs < CommandWaitMs ? waitMs : CommandWaitMs);
    }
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
