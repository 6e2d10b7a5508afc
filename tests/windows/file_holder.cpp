/*
 * Another program opening the settings file, as editors, backup and sync
 * tools, scanners and indexers do, for the tests of the Windows build.
 *
 *   file_holder FILE hold MS READY
 *       opens FILE without any sharing, makes READY, keeps it open MS ms
 *   file_holder FILE flicker-shared|flicker-exclusive READY STOP
 *       opens FILE for 3 ms every 5 ms (with read, write and delete
 *       sharing, or with none) until STOP exists; READY after the first
 *
 * Exit status: 0 done (for flicker: the file was opened at least once),
 * 2 bad use, 3 the file could never be opened.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

bool Exists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void Touch(const char* path)
{
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}

/* Read access, as a reader of the file asks for it. */
HANDLE Open(const char* path, DWORD sharing)
{
    return CreateFileA(path, GENERIC_READ, sharing, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

} /* namespace */

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[2], "hold") == 0) {
        HANDLE h = INVALID_HANDLE_VALUE;
        for (int attempt = 0; attempt < 5000 && h == INVALID_HANDLE_VALUE; attempt++) {
            h = Open(argv[1], 0);
            if (h == INVALID_HANDLE_VALUE)
                Sleep(1);
        }
        if (h == INVALID_HANDLE_VALUE)
            return 3;
        Touch(argv[4]);
        Sleep((DWORD)atoi(argv[3]));
        CloseHandle(h);
        return 0;
    }
    if (argc == 5 && (strcmp(argv[2], "flicker-shared") == 0 || strcmp(argv[2], "flicker-exclusive") == 0)) {
        DWORD sharing = strcmp(argv[2], "flicker-shared") == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
        unsigned long opened = 0;
        while (!Exists(argv[4])) {
            HANDLE h = Open(argv[1], sharing);
            if (h != INVALID_HANDLE_VALUE) {
                if (opened++ == 0)
                    Touch(argv[3]);
                Sleep(3);
                CloseHandle(h);
            }
            Sleep(2);
        }
        printf("%lu\n", opened);
        return opened > 0 ? 0 : 3;
    }
    fprintf(stderr, "usage: file_holder FILE hold MS READY | FILE flicker-shared|flicker-exclusive READY STOP\n");
    return 2;
}
