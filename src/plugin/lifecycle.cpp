#include "plugin/lifecycle.h"

#include "command/autotrade_command.h"
#include "settings/always_trade_list.h"
#include "settings/load_settings.h"
#include "settings/settings_file.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "identity/plugin_identity.h"
#include "trade/delayed_press.h"
#include "trade/trade_watcher.h"

void PluginAttach()
{
    NamePlugin();
    DebugSpewAlways("%s Module Loaded", PluginName);
    ComposeSettingsPath(gszINIPath, sizeof gszINIPath);
    if (SettingsFilePath[0] == '\0')
        DebugSpewAlways("%s settings directory name too long; settings will not be read or saved", PluginName);
}

void PluginDetach()
{
    DebugSpewAlways("%s Module Unloaded", PluginName);
    ClearTradeList();
    SettingsRelease();
    ForgetLoadHistory();
}

void PluginInitialize()
{
    DebugSpewAlways("Initializing %s", PluginName);
    /* Without a usable path this keeps the start-up state and says so. */
    LoadSettingsAtStart();
    AddCommand("/autotrade", AutoTradeCommand, 0, 1, 0);
}

void PluginShutdown()
{
    DebugSpewAlways("Shutting down %s", PluginName);
    RemoveCommand("/autotrade");
    ForgetDelayedPress();
}

void PluginPulse()
{
    /* A press waiting on its delay is dropped: the window it was decided
     * for is gone or out of sight once the game leaves the world. */
    if (gGameState != InGameState) {
        ForgetDelayedPress();
        return;
    }
    RetryStartLoad();
    RunTradeWatcher();
}
