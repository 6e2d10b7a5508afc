/*
 * The load: Kestrin.ini read into TradeOptions and AlwaysTradeList, the
 * flags written back in normal form, and what this client remembers of
 * its loads (the file as the last load left it, whether it could be read,
 * whether it was caught in the middle of a save). Built on the work
 * bracket (settings_work.h), the section reads and the file; called by the
 * change session, the command, the watcher and the lifecycle, never by
 * anything below it.
 *
 * A load takes the file into memory only when it has seen it whole and
 * still (see load_settings.cpp): a file that cannot be read, or that is
 * caught in the middle of a save, leaves options and list as they are and
 * gets no write, and a later frame or command reads it again.
 */
#ifndef KESTRIN_SETTINGS_LOAD_SETTINGS_H
#define KESTRIN_SETTINGS_LOAD_SETTINGS_H

/* Reads the whole settings file into TradeOptions and AlwaysTradeList,
 * writing the flags back as "TRUE" or "FALSE", under the settings lock.
 * Prints nothing, but for a file it cannot read or that is in the middle
 * of a save (then options and list stay as they are, nothing is written,
 * and the player is told), when another client holds the lock past a
 * command's wait (nothing is read, and the player is told), and when there
 * is no usable settings path. */
void LoadSettings();

/* InitializePlugin's load: it waits longer for the lock. Until a load
 * takes the file (another client holds the lock, the file cannot be read
 * or is in the middle of a save) it keeps the start-up state (every option
 * off, no names), tells the player when the lock is busy or the file
 * unreadable, and leaves the load to a later frame. Without a usable
 * settings path it keeps that state for good and tells the player once. */
void LoadSettingsAtStart();
/* The load InitializePlugin left for later, when the lock can be had
 * within a frame's share; nothing otherwise. */
void RetryStartLoad();

/* Loads the file when one look shows it changed since the last load (by
 * another client or by hand), or when the last load could not take it;
 * otherwise touches nothing but that look. Waits for the lock only a
 * frame's share: while another client holds it, memory stands. Nothing
 * while the load left at start is pending: each frame's RetryStartLoad
 * takes that up. */
void RefreshSettingsIfChanged();

/* Loads the whole file under a lock already held. */
void LoadHeldSettings();

/* The sections of the file a change wrote, and so the ones its read-back
 * reads: Settings for an option, Names for the list, both for a whole new
 * file. */
enum ChangedSections {
    ChangedOptions = 1,
    ChangedList = 2,
    ChangedBoth = ChangedOptions | ChangedList
};

/* Reads back, under the lock, the sections a change this client has just
 * made wrote (the others hold what memory holds: the change began from the
 * file as it was, under the same lock). The file as it stands then is this
 * client's own write: a look that finds it so later needs no load. */
void LoadChangeBack(ChangedSections written);

/* The line for a change refused because the file's folder is gone. */
void TellSettingsGone();

/* Loads the file when it changed since this client's last load, or when
 * that load could not take it, under a lock already held. True when the
 * options and list in memory are the file's own, or the file is gone and
 * memory stands for it; false, with the player told why, when it cannot
 * be read, is in the middle of a save, or there is no settings path. */
bool BringSettingsUpToDate();

/* True when the look that BringSettingsUpToDate made for the change found
 * no settings file (under the lock, so it is still so): the change is to
 * write the whole file from memory. */
bool ChangeFindsNoFile();

/* Forgets the loads of this module; called at unload. */
void ForgetLoadHistory();

#endif
