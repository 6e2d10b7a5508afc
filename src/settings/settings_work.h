/*
 * The bracket around any piece of settings work, a load or a change: the
 * cross-process lock (settings_lock.h), and at its outermost level a fresh
 * look at the file, so that the work starts from what another client may
 * have written. The load and the change session both build on it; it calls
 * neither.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_WORK_H
#define KESTRIN_SETTINGS_SETTINGS_WORK_H

/* Takes the lock, waiting at most waitMs; the outermost call also drops
 * what is kept of the file, so the work reads what another client may
 * have written. False when the lock could not be had: nothing may be
 * read or written then. */
bool BeginSettingsWork(int waitMs);
/* Ends one successful BeginSettingsWork. */
void EndSettingsWork();

/* The line for settings work refused because another client holds the
 * lock. */
void TellSettingsBusy();

#endif
