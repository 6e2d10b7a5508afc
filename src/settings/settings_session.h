/*
 * A change of the settings that the player asked for, with the loads
 * around it. Each runs under the cross-process lock (settings_lock.h) and starts
 * from the file as it is on disk, so several clients sharing Kestrin.ini
 * take turns and each change applies to the file's current contents. A
 * change is told as made only when the file, read back, shows it. A change
 * stands on the load (load_settings.h) and the work bracket
 * (settings_work.h) below it; neither calls back up here.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_SESSION_H
#define KESTRIN_SETTINGS_SETTINGS_SESSION_H

#include "settings/load_settings.h"

/* Opens a change that the player asked for: the lock with a command's
 * wait, and the options and list brought up to the file as it is now.
 * False, with the player told in one line, when the change is refused:
 * another client holds the file, it cannot be read, it is in the middle of
 * a save, its folder is gone, or there is no usable settings path. After
 * true, EndSettingsChange closes it. */
bool BeginSettingsChange();
void EndSettingsChange();

/* The writes of one change, to the sections writes names (options, or
 * the list): a file that is gone gets the whole of memory written first
 * (options and list), so nothing is lost, and the player is told so. */
void StartChangeWrites(ChangedSections writes);
/* Puts the change in the file's place and reads back what it changed (the
 * sections StartChangeWrites was told of; both for a whole new file), so
 * memory holds what the file now holds: the change's caller then tells
 * the player it was made only when memory shows it. The file as it is then is known as this
 * client's own write, so the next command does not load it again. */
void FinishChangeWrites();
/* The one line for a change that the file did not take. */
void TellNotSaved();

#endif
