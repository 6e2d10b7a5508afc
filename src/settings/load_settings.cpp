#include "settings/load_settings.h"

#include <stdio.h>
#include <string.h>

#include "settings/always_trade_list.h"
#include "settings/option_table.h"
#include "settings/settings_file.h"
#include "settings/settings_lock.h"
#include "settings/settings_section.h"
#include "settings/settings_work.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "identity/plugin_identity.h"
#include "text/chat_line.h"
#include "text/text.h"

/* The section being loaded; module-level, as it is too large for the
 * host's stack. */
static SettingsSectionRecord Section;

/* Whether the file already holds each flag in normal form: its write would
 * change nothing, so it is not made. */
static bool FlagHeldNormal[MaxFlagOptions];

/* What this client knows of its loads. */
static bool LoadedOnce;           /* InitializePlugin's load has run */
static SettingsStamp LoadedStamp; /* the file as the last load left it */
static bool LoadedAFile;          /* a load has found (or made) the file */
static bool LastLoadFailed;       /* the last load kept what was in memory */
static bool LastFailureWasGone;
static bool FailureTold;
static unsigned long Notices;
static bool StartPending;         /* InitializePlugin could not have the lock */
static bool MissingNow;           /* the file, as the look of a change found it */

/* True when the first four characters are TRUE in any ASCII case. */
static bool ReadsAsTrue(const char* value)
{
    char head[5];
    CopyText(head, sizeof head, value);
    return EqualIgnoringCase(head, "TRUE");
}

/* Reads the flag of row i (its default when the key is absent) from the
 * Settings section as read, and notes whether the file holds it in normal
 * form already. */
static bool ReadFlag(int i)
{
    const FlagOption* flag = &FlagOptions[i];
    char value[TextBufferSize];
    SectionValue(&Section, flag->Key, FlagText(flag->Default), value, sizeof value);
    bool set = ReadsAsTrue(value);
    FlagHeldNormal[i] = SectionHolds(&Section, flag->Key, FlagText(set));
    return set;
}

/* Every key a load reads, into options and the loaded names; nothing is
 * written and nothing in force changes here. False when a name could not
 * be kept for want of memory. */
static bool ReadSettingsKeys(TradeOptionsRecord* options)
{
    ReadSettingsSection("Settings", &Section);
    for (int i = 0; i < FlagOptionCount; i++)
        options->*FlagOptions[i].Field = ReadFlag(i);

    char value[TextBufferSize];
    for (int i = FlagOptionCount; i < OptionCount; i++) {
        const NumberRule* number = &Options[i].Number;
        char byDefault[OptionTextSize];
        NumberText(byDefault, sizeof byDefault, number->Default);
        SectionValue(&Section, Options[i].Key, byDefault, value, sizeof value);
        options->*number->Field = NumberFromText(number, value);
    }

    /* Names as the same look at the file gave Settings: one consistent
     * file per load. */
    ReadKeptSettingsSection("Names", &Section);
    ClearLoadedNames();
    bool whole = true;
    for (int i = 0; i < MaxTradeNames; i++) {
        SectionNumberedValue(&Section, NAME_KEY_PREFIX, i, value, sizeof value);
        if (value[0] == '\0')
            continue;
        LowerAscii(value);
        whole = AppendLoadedName(value) && whole;
    }
    return whole;
}

/* The flags back in normal form, in the table's order; a flag the file
 * already holds so is left alone. All in one change of the file. */
static void WriteFlagsBack(const TradeOptionsRecord* options)
{
    bool any = false;
    for (int i = 0; i < FlagOptionCount; i++)
        any = any || !FlagHeldNormal[i];
    if (!any)
        return;
    BeginFileChange(false);
    for (int i = 0; i < FlagOptionCount; i++)
        if (!FlagHeldNormal[i])
            SettingsWriteString("Settings", FlagOptions[i].Key, FlagText(options->*FlagOptions[i].Field));
    EndFileChange();
}

static void TellKept(bool gone)
{
    Notices++;
    if (gone)
        WriteChatLine("\ar%s\aw::\ay%s is gone; keeping your options and list, and writing nothing until it is back.",
                      PluginName, SettingsFilePath);
    else
        WriteChatLine("\ar%s\aw::\ayCannot read %s; keeping your options and list, and writing nothing.",
                      PluginName, SettingsFilePath);
}

void TellSettingsKept(bool again)
{
    if (FailureTold && !again)
        return;
    FailureTold = true;
    TellKept(LastFailureWasGone);
}

void TellSettingsGone()
{
    TellKept(true);
}

/* Memory kept for a file that could not be loaded; the player told once
 * for a run of such loads. */
static void KeepForFailedLoad(bool gone, const SettingsStamp* seen)
{
    bool streak = LastLoadFailed && LastFailureWasGone == gone;
    LastLoadFailed = true;
    LastFailureWasGone = gone;
    LoadedStamp = *seen;
    if (!streak)
        FailureTold = false;
    TellSettingsKept(false);
}

/* A file that is gone after this client had loaded it, or that is there
 * but cannot be read, leaves the options and list as they are and gets no
 * write: writing the defaults would replace the player's list and switch
 * to accepting everyone. Only a first load without any file creates one. */
void LoadHeldSettings()
{
    LoadedOnce = true;
    SettingsStamp before;
    LookAtSettingsFile(&before);
    bool gone = !before.exists && LoadedAFile;
    bool unreadable = before.exists && !before.regular;
    if (!gone && !unreadable) {
        unsigned long failures = SettingsFailedReads();
        TradeOptionsRecord read;
        memset(&read, 0, sizeof read); /* padding too: the record is copied whole */
        bool whole = ReadSettingsKeys(&read);
        unreadable = !whole || SettingsFailedReads() != failures;
        if (!unreadable) {
            WriteFlagsBack(&read);
            TradeOptions = read;
            KeepLoadedNames();
        } else {
            ClearLoadedNames();
        }
    }
    if (gone || unreadable) {
        KeepForFailedLoad(gone, &before);
    } else {
        LookAtSettingsFile(&LoadedStamp);
        LoadedAFile = LoadedAFile || LoadedStamp.exists;
        LastLoadFailed = false;
        FailureTold = false;
    }
}

/* What a load gives when the settings folder itself is not there: nothing
 * to read, so nothing is looked at. A client that had loaded a file keeps
 * what it has; one that never had any takes the defaults, as for a first
 * load without a file (which could not be written either). */
static void LoadWithoutFolder()
{
    LoadedOnce = true;
    if (LoadedAFile) {
        SettingsStamp none;
        memset(&none, 0, sizeof none);
        KeepForFailedLoad(true, &none);
        return;
    }
    TradeOptionsRecord defaults;
    memset(&defaults, 0, sizeof defaults);
    for (int i = 0; i < FlagOptionCount; i++)
        defaults.*FlagOptions[i].Field = FlagOptions[i].Default;
    TradeOptions = defaults;
    ClearLoadedNames();
    KeepLoadedNames();
    memset(&LoadedStamp, 0, sizeof LoadedStamp);
    LastLoadFailed = false;
}

void LoadSettings()
{
    if (!BeginSettingsWork(CommandWaitMs)) {
        if (SettingsFolderMissing())
            LoadWithoutFolder();
        else
            TellSettingsBusy();
        return;
    }
    LoadHeldSettings();
    EndSettingsWork();
}

/* The load InitializePlugin makes, or the one it left for later: first
 * the temporaries of clients stopped in the middle of a change. */
static bool LoadAtStart(int waitMs)
{
    if (!BeginSettingsWork(waitMs)) {
        if (!SettingsFolderMissing())
            return false;
        LoadWithoutFolder();
        StartPending = false;
        return true;
    }
    RemoveStaleTemporaries();
    LoadHeldSettings();
    StartPending = false;
    EndSettingsWork();
    return true;
}

void LoadSettingsAtStart()
{
    LoadedOnce = true;
    StartPending = true;
    if (!LoadAtStart(StartWaitMs))
        WriteChatLine("\ar%s\aw::\ay%s.ini is busy in another client; all options stay off until it is read.",
                      PluginName, PluginName);
}

void RetryStartLoad()
{
    if (StartPending)
        LoadAtStart(FrameWaitMs);
}

/* One look; no read while the file is as the last load left it. */
static bool SettingsFileChanged()
{
    SettingsStamp now;
    LookAtSettingsFile(&now);
    return !SameSettingsStamp(&now, &LoadedStamp);
}

/* A frame waits for the lock no longer than its small share: while
 * another client holds it, the trade is decided with what memory holds. */
void RefreshSettingsIfChanged()
{
    /* A load left at start was tried by this frame already (PluginPulse
     * runs RetryStartLoad before the watcher); a second try would only
     * wait for the lock again. */
    if (!LoadedOnce || StartPending)
        return;
    if (!SettingsFileChanged())
        return;
    if (!BeginSettingsWork(FrameWaitMs)) {
        if (SettingsFolderMissing())
            LoadWithoutFolder();
        return;
    }
    LoadHeldSettings();
    EndSettingsWork();
}

bool BringSettingsUpToDate()
{
    unsigned long notices = Notices;
    SettingsStamp now;
    LookAtSettingsFile(&now);
    MissingNow = !now.exists;
    if (StartPending) {
        RemoveStaleTemporaries();
        StartPending = false;
        LoadHeldSettings();
        MissingNow = !LoadedStamp.exists;
    } else if (LoadedOnce && MissingNow) {
        /* Memory stands for the file; the change writes it whole. */
        return true;
    } else if (LastLoadFailed || !SameSettingsStamp(&now, &LoadedStamp)) {
        LoadHeldSettings();
    }
    if (LastLoadFailed && Notices == notices)
        TellSettingsKept(true);
    return !LastLoadFailed;
}

bool SettingsFileMissing()
{
    return MissingNow;
}

void ForgetLoadHistory()
{
    memset(&LoadedStamp, 0, sizeof LoadedStamp);
    LoadedOnce = LoadedAFile = LastLoadFailed = LastFailureWasGone = FailureTold = StartPending = false;
}
