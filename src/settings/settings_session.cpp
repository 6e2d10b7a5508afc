#include "settings/settings_session.h"

#include <stdlib.h>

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
 * sections its caller writes, which its read-back reads. */
static bool ChangeIsWhole;
static ChangedSections ChangeWrites;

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
        // Closed here because a caller that gets false must not call EndSettingsChange.
        EndSettingsWork();
        return false;
    }
    return true;
}

void EndSettingsChange()
{
    EndSettingsWork();
}

/* Everything memory holds: every option in the table's order (the order a
 * first load writes the flags), then the list. */
static void WriteWholeMemory()
{
    for (int i = 0; i < OptionCount; i++) {
        char text[OptionTextSize];
        StoredOptionText(&Options[i], &TradeOptions, text, sizeof text);
        SettingsWriteString("Settings", Options[i].Key, text);
    }
    char* names = TradeNameCount() > 0 ? NamesKeyList(NULL, NULL) : NULL;
    if (names)
        SettingsWriteSection("Names", names);
    free(names);
}

void StartChangeWrites(ChangedSections writes)
{
    ChangeIsWhole = SettingsFilePath[0] != '\0' && ChangeFindsNoFile();
    ChangeWrites = ChangeIsWhole ? ChangedBoth : writes;
    BeginFileChange(ChangeIsWhole);
    if (ChangeIsWhole)
        WriteWholeMemory();
}

void FinishChangeWrites()
{
    bool stored = EndFileChange();
    /* Read back from the disk, not from what the layer kept of its own
     * write; only the sections the change wrote (both for a whole file). */
    SettingsForgetFile();
    LoadChangeBack(ChangeWrites);
    if (stored && ChangeIsWhole)
        WriteChatLine("\ar%s\aw::\ay%s was gone; wrote it again from your options and list.", PluginName,
                      SettingsFilePath);
    ChangeIsWhole = false;
}

void TellNotSaved()
{
    WriteChatLine("\ar%s\aw::\ayCould not write %s; nothing changed.", PluginName, SettingsFilePath);
}
