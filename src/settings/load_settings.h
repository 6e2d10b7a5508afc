/*
 * The load: Kestrin.ini read into TradeOptions and AlwaysTradeList, the
 * flags written back in normal form, and what this client remembers of
 * its loads (the file as the last load left it, whether it could be read).
 * Built on the work bracket (settings_work.h), the section reads and the
 * file; called by the change session, the command, the watcher and the
 * lifecycle, never by anything below it.
 */
#ifndef KESTRIN_SETTINGS_LOAD_SETTINGS_H
#define KESTRIN_SETTINGS_LOAD_SETTINGS_H

/* Reads the whole settings file into TradeOptions and AlwaysTradeList,
 * writing the flags back as "TRUE" or "FALSE", under the settings
 * lock. Prints nothing, but for a file it cannot read (see
 * load_settings.cpp): then options and list stay as they are, nothing is
 * written, and the player is told once; and when another client holds the
 * lock past a command's wait: then nothing is read, and the player is
 * told. */
void LoadSettings();

/* InitializePlugin's load: it waits longer for the lock, and when another
 * client still holds it, keeps the start-up state (every option off, no
 * names), tells the player, and leaves the load to a later frame. */
void LoadSettingsAtStart();
/* The load InitializePlugin left for later, when the lock can be had
 * within a frame's share; nothing otherwise. */
void RetryStartLoad();

/* Loads the file when one look shows it changed since the last load (by
 * another client or by hand); otherwise touches nothing but that look.
 * Waits for the lock only a frame's share: while another client holds it,
 * memory stands. Nothing while the load left at start is pending: each
 * frame's RetryStartLoad takes that up. */
void RefreshSettingsIfChanged();

/* Loads the file under a lock already held. */
void LoadHeldSettings();

/* The line for a change refused because the file's folder is gone. */
void TellSettingsGone();

/* Tells the player, once since the last good load, that the file could not
 * be read and what is kept. Again (the player asked for a change that is
 * now refused) prints it however often it was told. */
void TellSettingsKept(bool again);

/* Loads the file when it changed since this client's last load, or when
 * that load could not read it, under a lock already held. True when the
 * options and list in memory are the file's own, or the file is gone and
 * memory stands for it; false when it cannot be read. */
bool BringSettingsUpToDate();

/* True when the settings file was not there at the look that
 * BringSettingsUpToDate made for the change (under the lock, so it is
 * still so). */
bool SettingsFileMissing();

/* Forgets the loads of this module; called at unload. */
void ForgetLoadHistory();

#endif
