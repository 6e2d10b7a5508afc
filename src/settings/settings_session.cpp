#include "settings/settings_session.h"

#include <stdio.h>

#include "settings/always_trade_list.h"
#include "settings/settings_file.h"
#include "settings/load_settings.h"
#include "settings/option_table.h"
#include "settings/settings_lock.h"
#include "settings/settings_work.h"
#include "settings/trade_options.h"
#include "identity/plugin_identity.h"
#include "text/chat_line.h"

/* The change in progress: whether it writes the whole file, and the
 * options as it began, which its read-back compares with. */
static bool ChangeIsWhole;
static TradeOptionsRecord OptionsBefore;

bool BeginSettingsChange()
{
    if (!BeginSettingsWork(CommandWaitMs)) {
        if (SettingsFolderMissing())
            TellSettingsGone();
        else
            TellSettingsBusy();
        return false;
    }
    if (!BringSettingsUpToDate()) {
        EndSettingsWork();
        return false;
    }
    return true;
}

void EndSettingsChange()
{
    EndSettingsWork();
}

/* Everything memory holds, in the order a first load writes the flags. */
static void WriteWholeMemory()
{
    for (int i = 0; i < FlagOptionCount; i++)
        SettingsWriteString("Settings", FlagOptions[i].Key, FlagText(TradeOptions.*FlagOptions[i].Field));
    char digits[16];
    snprintf(digits, sizeof digits, "%d", (int)TradeOptions.AutoDelay);
    SettingsWriteString("Settings", "AutoDelay", digits);
    if (TradeNameCount() > 0)
        SaveTradeList();
}

void StartChangeWrites()
{
    ChangeIsWhole = SettingsFilePath[0] != '\0' && ChangeFindsNoFile();
    OptionsBefore = TradeOptions;
    BeginFileChange(ChangeIsWhole);
    if (ChangeIsWhole)
        WriteWholeMemory();
}

void FinishChangeWrites()
{
    bool stored = EndFileChange();
    /* Read back from the disk, not from what the layer kept of its own
     * write; only the section the change shows in, unless it wrote the
     * whole file. */
    SettingsForgetFile();
    LoadChangeBack(ChangeIsWhole ? NULL : &OptionsBefore);
    if (stored && ChangeIsWhole)
        WriteChatLine("\ar%s\aw::\ay%s was gone; wrote it again from your options and list.", PluginName,
                      SettingsFilePath);
    ChangeIsWhole = false;
}

void TellNotSaved()
{
    WriteChatLine("\ar%s\aw::\ayCould not write %s; nothing changed.", PluginName, SettingsFilePath);
}
