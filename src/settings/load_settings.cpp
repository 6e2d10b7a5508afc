#include "settings/load_settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "settings/always_trade_list.h"
#include "settings/option_table.h"
#include "settings/settings_clock.h"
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

/* Whether the file, as the load in progress read it, already holds each
 * flag in normal form: its write would change nothing, so it is not made. */
static bool FlagHeldNormal[MaxFlagOptions];

/* Why the last load left the options and list in memory as they were. */
enum KeptReason {
    KeptNothing,    /* it took the file */
    KeptFileGone,   /* the file had gone after a load had found it */
    KeptUnreadable, /* there but not to be read: not a file, a failed or short read, no memory */
    KeptMidSave     /* caught in the middle of a save, or not yet still (CaughtMidSave) */
};

/* What this client knows of its loads, read together by every load, by the
 * frame's look and by the change's look. All zero at load and at unload. */
static struct {
    bool started;      /* InitializePlugin's load has run */
    bool startPending; /* no load has taken the file since InitializePlugin:
                        * memory holds the start-up state, every frame tries again */
    bool temporariesCleared; /* the start-up clean-up of other clients' temporaries is done */
    bool fileFound;    /* a load has found (or made) the file */
    SettingsStamp taken; /* the file as the last load that took it left it (for
                          * a gone file, the look that found it gone) */
    bool takenIsOwn;   /* taken is the file as this client's own write left it:
                        * a look that finds it so needs no load, even while recent */
    bool heldNormal[MaxFlagOptions]; /* each flag was in normal form in the taken file */
    KeptReason kept;   /* why the last load kept memory; KeptNothing when it took the file */
    bool keptTold;     /* the player was told of this run of loads kept for the same reason */
    unsigned long notices; /* lines told of kept loads, ever; a change tells only when none was */
    bool noFileAtChange; /* the change's look found no file */
    bool emptySeen;    /* emptyLook holds an empty file a load left alone */
    bool emptyWaiting; /* the last load left it for that reason alone */
    SettingsStamp emptyLook; /* that file, as the first load to leave it saw it */
    uint64_t emptySince; /* when (SettingsClockMs) */
} History;

/* How long an empty file with an old time must be seen unchanged before a
 * load takes it: the system sets the size of a file emptied for a save a
 * moment before its time, so for that moment it looks empty and old. */
enum { EmptySettleMs = 50 };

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

/* The number of row i from the Settings section as read: the rule's
 * reading of its text, its default when the key is absent. */
static int32_t ReadNumber(int i)
{
    const NumberRule* number = &Options[i].Number;
    char byDefault[OptionTextSize];
    NumberText(byDefault, sizeof byDefault, number->Default);
    char value[TextBufferSize];
    SectionValue(&Section, Options[i].Key, byDefault, value, sizeof value);
    return NumberFromText(number, value);
}

/* Every key of Settings a load reads, into options; nothing is written
 * and nothing in force changes here. */
static void ReadOptionKeys(TradeOptionsRecord* options)
{
    ReadSettingsSection("Settings", &Section);
    for (int i = 0; i < FlagOptionCount; i++)
        options->*FlagOptions[i].Field = ReadFlag(i);

    for (int i = FlagOptionCount; i < OptionCount; i++)
        options->*Options[i].Number.Field = ReadNumber(i);
}

/* The name under key number i of the Names section as read, lower-cased;
 * false when the key is absent or empty, which no load takes. */
static bool ReadName(int i, char* value, size_t size)
{
    SectionNumberedValue(&Section, NAME_KEY_PREFIX, i, value, size);
    if (value[0] == '\0')
        return false;
    LowerAscii(value);
    return true;
}

/* The names into the loaded names, not yet in force. first: Names is the
 * load's first read (a read-back of the list alone), which looks at the
 * file; otherwise it is read as the same look gave Settings, so a load
 * sees one consistent file. False when a name could not be kept for want
 * of memory. */
static bool ReadNameKeys(bool first)
{
    if (first)
        ReadSettingsSection("Names", &Section);
    else
        ReadKeptSettingsSection("Names", &Section);
    char value[TextBufferSize];
    ClearLoadedNames();
    bool whole = true;
    for (int i = 0; i < MaxTradeNames; i++) {
        if (ReadName(i, value, sizeof value))
            whole = AppendLoadedName(value) && whole;
    }
    return whole;
}

/* The flags back in normal form, in the table's order; a flag the file
 * already holds so is left alone. All in one change of the file. True
 * when anything was written. */
static bool WriteFlagsBack(const TradeOptionsRecord* options)
{
    bool any = false;
    for (int i = 0; i < FlagOptionCount; i++)
        any = any || !FlagHeldNormal[i];
    if (!any)
        return false;
    BeginFileChange(false);
    for (int i = 0; i < FlagOptionCount; i++)
        if (!FlagHeldNormal[i])
            SettingsWriteString("Settings", FlagOptions[i].Key, FlagText(options->*FlagOptions[i].Field));
    EndFileChange();
    return true;
}

/* The names of the Names section just read, in order, are the list in
 * force. */
static bool NamesReadAsListed()
{
    char value[TextBufferSize];
    int listed = 0;
    for (int i = 0; i < MaxTradeNames; i++)
        if (ReadName(i, value, sizeof value)) {
            if (listed >= TradeNameCount() || strcmp(value, TradeNameAt(listed)) != 0)
                return false;
            listed++;
        }
    return listed == TradeNameCount();
}

/* After the flags were written back, the file read again must still mean
 * what the load took from it; where it does not, what the load took is
 * written once more, to the sections that now count. A rewrite stores
 * the file in the platform's written form, and that can make an earlier
 * line the first section of a name: a blank before a UTF-8 mark is not
 * kept, so the mark comes first, the file is Unicode and its first line
 * a section line; a section name cut at a NUL byte, or with a blank
 * before its ']', is written so that it matches. The first section of a
 * name is the one every read and write uses, so the writes after that
 * rewrite, and every later load, would use that section, not the one the
 * load read, and the player's options and list would give way to what it
 * holds. The file as the write-back left it is in written form, so this
 * second write means what it writes; a write-back that failed, wholly
 * or after its first rewrite, is so tried once more. Nothing is written
 * when the read back fails: a file that cannot be read is never taken
 * for one that lacks the settings. */
static void KeepMeaningOfWriteBack(const TradeOptionsRecord* read, int sectionsRead)
{
    unsigned long failures = SettingsFailedReads();
    bool flagMoved[MaxFlagOptions];
    bool numberMoved[MaxOptions];
    bool moved = false;
    char value[TextBufferSize];
    ReadKeptSettingsSection("Settings", &Section);
    for (int i = 0; i < FlagOptionCount; i++) {
        const char* text = FlagText(read->*FlagOptions[i].Field);
        SectionValue(&Section, FlagOptions[i].Key, "", value, sizeof value);
        flagMoved[i] = strcmp(value, text) != 0;
        moved = moved || flagMoved[i];
    }
    for (int i = FlagOptionCount; i < OptionCount; i++) {
        numberMoved[i] = ReadNumber(i) != read->*Options[i].Number.Field;
        moved = moved || numberMoved[i];
    }
    bool namesMoved = false;
    if (sectionsRead & ChangedList) {
        ReadKeptSettingsSection("Names", &Section);
        namesMoved = !NamesReadAsListed();
    }
    if (SettingsFailedReads() != failures || !(moved || namesMoved))
        return;
    BeginFileChange(false);
    for (int i = 0; i < FlagOptionCount; i++)
        if (flagMoved[i])
            SettingsWriteString("Settings", FlagOptions[i].Key, FlagText(read->*FlagOptions[i].Field));
    for (int i = FlagOptionCount; i < OptionCount; i++)
        if (numberMoved[i]) {
            char text[OptionTextSize];
            NumberText(text, sizeof text, read->*Options[i].Number.Field);
            SettingsWriteString("Settings", Options[i].Key, text);
        }
    char* keyList = namesMoved ? NamesKeyList(NULL, NULL) : NULL;
    if (keyList)
        SettingsWriteSection("Names", keyList);
    free(keyList);
    EndFileChange();
}

/* Two looks that show the same file, whatever its age. */
static bool SameLook(const SettingsStamp* a, const SettingsStamp* b)
{
    return a->exists == b->exists && a->regular == b->regular && a->size == b->size &&
           a->modified == b->modified && a->identity[0] == b->identity[0] && a->identity[1] == b->identity[1];
}

/* A file this client knows already: as its last load left it (and
 * settled), or exactly as its own last write left it. */
static bool KnownFile(const SettingsStamp* now)
{
    if (History.takenIsOwn && SameLook(now, &History.taken))
        return true;
    return SameSettingsStamp(now, &History.taken);
}

/* An empty file with an old time has stood only once this client has
 * seen it so, unchanged, for EmptySettleMs: the first sighting starts the
 * count. */
static bool EmptyHasStood(const SettingsStamp* now)
{
    uint64_t clock = SettingsClockMs();
    if (!History.emptySeen || !SameLook(now, &History.emptyLook)) {
        History.emptySeen = true;
        History.emptyLook = *now;
        History.emptySince = clock;
        return false;
    }
    return clock - History.emptySince >= EmptySettleMs;
}

/* The file a load has just read may be a save caught half-way: it changed
 * while it was read; or, while it is newer than the file clock's step
 * (recent), it is empty, or it is cut short: it lacks a flag in normal
 * form that the taken file held so. An editor that saves in place empties
 * the file and writes it from the top, so what it has not written yet is
 * missing; Kestrin's own changes never take a flag out of normal form. (A
 * file's size cannot tell: another client's change shortens it too, and
 * no look tells a file written in place from one replaced on every
 * system.) A file this client has just written itself is whole. Once a
 * file has stood for the file clock's step, it is what the player saved,
 * even when it is empty (an empty one once it has also stood in this
 * client's sight: EmptyHasStood). */
static bool CaughtMidSave(const SettingsStamp* before, const SettingsStamp* after, bool own)
{
    if (!SameLook(before, after))
        return true;
    if (own || !after->exists)
        return false;
    if (after->size == 0 && !after->recent) {
        History.emptyWaiting = !EmptyHasStood(after);
        return History.emptyWaiting;
    }
    if (!after->recent)
        return false;
    if (after->size == 0)
        return true;
    for (int i = 0; i < FlagOptionCount; i++)
        if (History.heldNormal[i] && !FlagHeldNormal[i])
            return true;
    return false;
}

/* What memory keeps, as the player is told it. */
static const char* WhatIsKept()
{
    return History.startPending ? "every option off until it can be read" : "your options and list, and writing nothing";
}

static void TellKept(KeptReason why)
{
    History.notices++;
    if (why == KeptFileGone)
        WriteChatLine("\ar%s\aw::\ay%s is gone; keeping your options and list, and writing nothing until it is back.",
                      PluginName, SettingsFilePath);
    else if (why == KeptMidSave)
        WriteChatLine("\ar%s\aw::\ay%s is still being written; keeping %s.", PluginName, SettingsFilePath,
                      WhatIsKept());
    else
        WriteChatLine("\ar%s\aw::\ayCannot read %s; keeping %s.", PluginName, SettingsFilePath, WhatIsKept());
}

void TellSettingsGone()
{
    TellKept(KeptFileGone);
}

/* The line for a settings path that cannot be used at all. */
static void TellNoSettingsPath()
{
    WriteChatLine("\ar%s\aw::\ayThe settings folder's name is too long: settings will not be read or saved.",
                  PluginName);
}

/* Memory kept for a file that could not be taken. A gone or unreadable
 * file is told once for a run of such loads; a save in progress is over
 * in a moment, so only a command that meets it tells it. */
static void KeepMemory(KeptReason why)
{
    if (History.kept != why)
        History.keptTold = false;
    History.kept = why;
    if (why == KeptMidSave || History.keptTold)
        return;
    History.keptTold = true;
    TellKept(why);
}

/* The file, seen whole and still, into memory; the flags written back
 * when the file is still enough to be written. Only the sections read
 * are taken: a section not read holds what memory holds. */
static void TakeFile(const TradeOptionsRecord* read, int sectionsRead, const SettingsStamp* after, bool own)
{
    TradeOptions = *read;
    if (sectionsRead & ChangedList)
        KeepLoadedNames();
    History.taken = *after;
    History.takenIsOwn = own;
    History.fileFound = History.fileFound || after->exists;
    if (sectionsRead & ChangedOptions) {
        if (WriteFlagsBack(read)) {
            KeepMeaningOfWriteBack(read, sectionsRead);
            LookAtSettingsFile(&History.taken);
            History.takenIsOwn = true;
            History.fileFound = History.fileFound || History.taken.exists;
        }
        /* As read, not as written: a file whose writes do not read back so
         * (a second section of the name, an odd form) must not look cut
         * short at the next load. Settings not read is as the last load
         * read it. */
        for (int i = 0; i < FlagOptionCount; i++)
            History.heldNormal[i] = FlagHeldNormal[i];
    }
    History.kept = KeptNothing;
    History.keptTold = false;
}

/* One load under a lock already held, looking at the file before and
 * after it reads. A file that is gone after this client had loaded it,
 * that is there but cannot be read, or that is caught in the middle of a
 * save leaves the options and list as they are and gets no write: writing
 * the defaults would replace the player's list and switch to accepting
 * everyone. Only a first load without any file creates one. own: the file
 * is this client's change, just made; sections: what to read (ChangedBoth
 * for a load; a change's read-back reads what the change wrote). */
static void LoadFile(bool own, int sections)
{
    History.started = true;
    History.emptyWaiting = false;
    SettingsStamp before;
    LookAtSettingsFile(&before);
    if (!before.exists && History.fileFound) {
        History.taken = before;
        History.takenIsOwn = false;
        KeepMemory(KeptFileGone);
        return;
    }
    if (before.exists && !before.regular) {
        KeepMemory(KeptUnreadable);
        return;
    }
    unsigned long failures = SettingsFailedReads();
    TradeOptionsRecord read;
    memset(&read, 0, sizeof read); /* padding too: the record is copied whole */
    if (sections & ChangedOptions)
        ReadOptionKeys(&read);
    else
        read = TradeOptions;
    bool whole = !(sections & ChangedList) || ReadNameKeys(!(sections & ChangedOptions));
    SettingsStamp after;
    LookAtSettingsFile(&after);
    if (!whole || SettingsFailedReads() != failures) {
        ClearLoadedNames();
        KeepMemory(KeptUnreadable);
    } else if (CaughtMidSave(&before, &after, own)) {
        ClearLoadedNames();
        KeepMemory(KeptMidSave);
    } else {
        TakeFile(&read, sections, &after, own);
    }
}

/* A load under a lock already held; the first to take the file after
 * InitializePlugin ends the start-up state, and the first after it clears
 * the temporaries of clients stopped in the middle of a change. */
void LoadHeldSettings()
{
    if (History.startPending && !History.temporariesCleared) {
        RemoveStaleTemporaries();
        History.temporariesCleared = true;
    }
    LoadFile(false, ChangedBoth);
    if (History.kept == KeptNothing)
        History.startPending = false;
}

/* A load for a command or InitializePlugin, which may wait: an empty file
 * with an old time, seen so for the first time, is looked at again after
 * EmptySettleMs. */
static void LoadHeldForCommand()
{
    LoadHeldSettings();
    if (History.kept == KeptMidSave && History.emptyWaiting) {
        PauseSettingsMs(EmptySettleMs);
        LoadHeldSettings();
    }
}

void LoadChangeBack(ChangedSections written)
{
    LoadFile(true, written);
}

/* What a load gives when the settings folder itself is not there: nothing
 * to read, so nothing is looked at. A client that had loaded a file keeps
 * what it has; one that never had any takes the defaults, as for a first
 * load without a file (which could not be written either). */
static void LoadWithoutFolder()
{
    History.started = true;
    if (History.fileFound) {
        memset(&History.taken, 0, sizeof History.taken);
        History.takenIsOwn = false;
        KeepMemory(KeptFileGone);
        return;
    }
    TradeOptionsRecord defaults;
    memset(&defaults, 0, sizeof defaults);
    for (int i = 0; i < FlagOptionCount; i++)
        defaults.*FlagOptions[i].Field = FlagOptions[i].Default;
    for (int i = FlagOptionCount; i < OptionCount; i++)
        defaults.*Options[i].Number.Field = Options[i].Number.Default;
    TradeOptions = defaults;
    ClearLoadedNames();
    KeepLoadedNames();
    memset(&History.taken, 0, sizeof History.taken);
    History.takenIsOwn = false;
    History.kept = KeptNothing;
    History.startPending = false;
}

/* Without a usable settings path nothing is read or written: memory keeps
 * the start-up state, never the defaults, which would accept everyone
 * although the file may say otherwise. */
static bool NoSettingsPath()
{
    return SettingsFilePath[0] == '\0';
}

void LoadSettings()
{
    if (NoSettingsPath()) {
        TellNoSettingsPath();
        return;
    }
    if (!BeginSettingsWork(CommandWaitMs)) {
        if (SettingsFolderMissing())
            LoadWithoutFolder();
        else
            TellSettingsBusy();
        return;
    }
    LoadHeldForCommand();
    if (History.kept == KeptMidSave)
        TellKept(KeptMidSave);
    EndSettingsWork();
}

/* The load InitializePlugin makes, or the one it left for later (which,
 * on a frame, does not wait). False when another client holds the lock. */
static bool LoadAtStart(int waitMs)
{
    if (!BeginSettingsWork(waitMs)) {
        if (!SettingsFolderMissing())
            return false;
        LoadWithoutFolder();
        return true;
    }
    if (waitMs == FrameWaitMs)
        LoadHeldSettings();
    else
        LoadHeldForCommand();
    EndSettingsWork();
    return true;
}

void LoadSettingsAtStart()
{
    History.started = true;
    if (NoSettingsPath()) {
        TellNoSettingsPath();
        return;
    }
    History.startPending = true;
    if (!LoadAtStart(StartWaitMs))
        WriteChatLine("\ar%s\aw::\ay%s.ini is busy in another client; all options stay off until it is read.",
                      PluginName, PluginName);
}

void RetryStartLoad()
{
    if (History.startPending)
        LoadAtStart(FrameWaitMs);
}

/* One look; no read while the file is as this client knows it. */
static bool SettingsFileChanged()
{
    SettingsStamp now;
    LookAtSettingsFile(&now);
    return !KnownFile(&now);
}

/* A frame waits for the lock no longer than its small share: while
 * another client holds it, the trade is decided with what memory holds. */
void RefreshSettingsIfChanged()
{
    /* A load left at start was tried by this frame already (PluginPulse
     * runs RetryStartLoad before the watcher); a second try would only
     * wait for the lock again. */
    if (!History.started || History.startPending || NoSettingsPath())
        return;
    bool retry = History.kept == KeptUnreadable || History.kept == KeptMidSave;
    if (!retry && !SettingsFileChanged())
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
    if (NoSettingsPath()) {
        TellNoSettingsPath();
        return false;
    }
    unsigned long notices = History.notices;
    SettingsStamp now;
    LookAtSettingsFile(&now);
    History.noFileAtChange = !now.exists;
    if (History.startPending) {
        LoadHeldForCommand();
        History.noFileAtChange = History.kept == KeptNothing && !History.taken.exists;
    } else if (History.started && History.noFileAtChange) {
        /* Memory stands for the file; the change writes it whole. */
        return true;
    } else if (History.kept != KeptNothing || !KnownFile(&now)) {
        LoadHeldForCommand();
    }
    if (History.kept != KeptNothing && History.notices == notices)
        TellKept(History.kept);
    return History.kept == KeptNothing;
}

bool ChangeFindsNoFile()
{
    return History.noFileAtChange;
}

void ForgetLoadHistory()
{
    memset(&History, 0, sizeof History);
}
