/*
 * Links to a file as players make them, for the tests of a linked
 * Kestrin.ini, on each build the way its system makes them. Under Wine a
 * symbolic link made through the platform's call is not made at all, so
 * the system's own ln is run (Wine starts Unix programs too), on the Unix
 * names of the two files.
 */
#ifndef KESTRIN_TESTS_FILE_LINKS_H
#define KESTRIN_TESTS_FILE_LINKS_H

#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace test {

#if defined(_WIN32)
/* The Unix name of a Windows path under Wine; empty on Windows itself. */
inline std::string UnixName(const std::string& path)
{
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    ToUnix toUnix = (ToUnix)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!toUnix)
        return "";
    wchar_t wide[MAX_PATH * 2];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2);
    char* unix = toUnix(wide);
    std::string name = unix ? unix : "";
    if (unix)
        HeapFree(GetProcessHeap(), 0, unix);
    return name;
}

/* The Unix name a new file of that Windows path would have: Wine names
 * only what exists, so its folder is named. */
inline std::string UnixNameOfNew(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return "";
    std::string folder = UnixName(path.substr(0, cut));
    return folder.empty() ? "" : folder + "/" + path.substr(cut + 1);
}

/* Starts a Unix program under Wine (its words without blanks or quotes:
 * the tests' folders have none). Wine hands back neither its end nor its
 * exit status: the caller looks for what it makes. */
inline bool StartUnix(const std::string& commandLine)
{
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::string line = commandLine;
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

/* The system's identity of the file a path opens (links followed). */
inline bool FileIdOf(const std::string& path, BY_HANDLE_FILE_INFORMATION* info)
{
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(h, info) != 0;
    CloseHandle(h);
    return ok;
}
#endif

/* True when link, a symbolic link made by MakeSymbolicLink, still opens
 * target: on Windows by its reparse point, under Wine (which shows none)
 * by opening the very file target is, as only a link can while the two
 * have one name each. */
inline bool StillLinks(const std::string& link, const std::string& target)
{
#if defined(_WIN32)
    DWORD attributes = GetFileAttributesA(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    BY_HANDLE_FILE_INFORMATION a, b;
    return FileIdOf(link, &a) && FileIdOf(target, &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow && b.nNumberOfLinks == 1;
#else
    struct stat st;
    (void)target;
    return lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
#endif
}

/* Makes link a symbolic link to the file target; true when it is one. */
inline bool MakeSymbolicLink(const std::string& target, const std::string& link)
{
#if defined(_WIN32)
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), 0) && GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    std::string from = UnixName(target), to = UnixNameOfNew(link);
    if (from.empty() || to.empty() || !StartUnix("Z:\\bin\\ln -s " + from + " " + to))
        return false;
    for (int i = 0; i < 1000; i++) {
        if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES)
            return StillLinks(link, target);
        Sleep(10);
    }
    return false;
#else
    return symlink(target.c_str(), link.c_str()) == 0;
#endif
}

/* Gives the file target a second name, link (a hard link). */
inline bool MakeHardLink(const std::string& target, const std::string& link)
{
#if defined(_WIN32)
    return CreateHardLinkA(link.c_str(), target.c_str(), NULL) != 0;
#else
    return ::link(target.c_str(), link.c_str()) == 0;
#endif
}

/* How many names the file has. */
inline unsigned long NameCountOf(const std::string& path)
{
#if defined(_WIN32)
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info;
    unsigned long links = GetFileInformationByHandle(h, &info) ? info.nNumberOfLinks : 0;
    CloseHandle(h);
    return links;
#else
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (unsigned long)st.st_nlink : 0;
#endif
}

} /* namespace test */

#endif
