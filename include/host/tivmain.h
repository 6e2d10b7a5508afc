/*
 * What Kestrin imports from the host library TivMain, and nothing more.
 * These declarations are the plug-in's host ABI: any host that exports these
 * names with these C signatures can load the plug-in.
 */
#ifndef KESTRIN_HOST_TIVMAIN_H
#define KESTRIN_HOST_TIVMAIN_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(TIVMAIN_EXPORTS)
#    define TIVMAIN_API __declspec(dllexport)
#  else
#    define TIVMAIN_API __declspec(dllimport)
#  endif
#else
#  define TIVMAIN_API __attribute__((visibility("default")))
#endif

/* Lets the compiler check every format the plug-in passes. */
#if defined(__GNUC__)
#  define TIVMAIN_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#  define TIVMAIN_PRINTF(f, a)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Handler of a slash command: an opaque player pointer and the text after
 * the command word and its blank (empty when nothing follows). */
typedef void (*TivCommandHandler)(void* player, char* args);

TIVMAIN_API void AddCommand(const char* command, TivCommandHandler handler, int a, int b, int c);
TIVMAIN_API void RemoveCommand(const char* command);

/* Copies the n-th blank-separated word of src into dest (empty when there is
 * no such word). No size passes: dest must hold 2048 bytes. */
TIVMAIN_API char* GetArg(char* dest, const char* src, int n, int a, int b, int c, int d, int e);

/* Replaces each ${...} in buffer by its value, in place. No size passes:
 * the buffer must hold 2048 bytes. */
TIVMAIN_API char* ParseMacroData(char* buffer);

/* Runs a command line as if the player had typed it. */
TIVMAIN_API void HideDoCommand(void* player, const char* line, int a);

/* The value of gGameState in the game world; Kestrin acts only then. */
enum { InGameState = 5 };

TIVMAIN_API void WriteChatColor(const char* line, int color, int filter);
TIVMAIN_API void WriteChatf(const char* format, ...) TIVMAIN_PRINTF(1, 2);
TIVMAIN_API void DebugSpewAlways(const char* format, ...) TIVMAIN_PRINTF(1, 2);

/* InGameState while the player is in the game world. */
TIVMAIN_API extern int32_t gGameState;
/* The host's settings directory. */
TIVMAIN_API extern char gszINIPath[260];

#ifdef __cplusplus
}
#endif

#endif
