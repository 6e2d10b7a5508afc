/*
 * One piece of settings work: a load, or a change with the loads around it.
 * Each runs under the cross-process lock (settings_lock.h) and starts from
 * the file as it is on disk, so several clients sharing Kestrin.ini take
 * turns and each change applies to the file's current contents.
 */
#ifndef KESTRIN_CONFIG_SETTINGS_SESSION_H
#define KESTRIN_CONFIG_SETTINGS_SESSION_H

/* Takes the lock; the outermost call also drops what is kept of the file,
 * so the work reads what another client may have written. */
void BeginSettingsWork();
/* Ends one BeginSettingsWork. */
void EndSettingsWork();

/* Work opened by a write from outside any work (see settings_file.cpp) and
 * closed by the LoadSettings that follows it. */
void OpenWorkForChange();
void CloseWorkForChange();

/* Loads the file when it changed since this client's last load, or when
 * that load could not read it. True when the options and list in memory
 * are the file's own; false when the file cannot be read, and then nothing
 * is to be written: the player is told, by the load or, when it told them
 * before, again here, since the change they asked for is refused. */
bool BringSettingsUpToDate();

/* True when this client had loaded the file and it is gone now. */
bool SettingsFileGone();

/* Tells the player, once since the last good load, that the file could not
 * be read and what is kept. Again (the player asked for a change that is
 * now refused) prints it however often it was told. */
void TellSettingsKept(bool again);

/* Forgets the loads of this module; called at unload. */
void ForgetLoadHistory();

#endif
