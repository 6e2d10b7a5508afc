/*
 * One piece of settings work: a load, or a change with the loads around
 * it. Each runs under the cross-process lock (settings_lock.h) and starts
 * from the file as it is on disk, so several clients sharing Kestrin.ini
 * take turns and each change applies to the file's current contents. A
 * change is told as made only when the file, read back, shows it.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_SESSION_H
#define KESTRIN_SETTINGS_SETTINGS_SESSION_H

/* Takes the lock, waiting at most waitMs; the outermost call also drops
 * what is kept of the file, so the work reads what another client may
 * have written. False when the lock could not be had: nothing may be
 * read or written then. */
bool BeginSettingsWork(int waitMs);
/* Ends one successful BeginSettingsWork. */
void EndSettingsWork();

/* Opens a change that the player asked for: the lock with a command's
 * wait, and the options and list brought up to the file as it is now.
 * False, with the player told in one line, when the change is refused:
 * another client holds the file, it cannot be read, or its folder is
 * gone. After true, EndSettingsChange closes it. */
bool BeginSettingsChange();
void EndSettingsChange();

/* The writes of one change: a file that is gone gets the whole of memory
 * written first (options and list), so nothing is lost, and the player is
 * told so. */
void StartChangeWrites();
/* Puts the change in the file's place and loads the file back, so memory
 * holds what the file now holds: the change's caller then tells the player
 * it was made only when memory shows it. */
void FinishChangeWrites();
/* The one line for a change that the file did not take. */
void TellNotSaved();

/* Loads the file under a lock already held. */
void LoadHeldSettings();

/* The line for settings work refused because another client holds the
 * lock. */
void TellSettingsBusy();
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
