/* Every route to one settings folder meets one lock: client processes
 * with the built module, each reaching the folder its own way, and another
 * process holding the lock through the plug-in's own lock code
 * (settings_lock_holder). On the Windows build they run under Wine, where
 * the routes are made as Wine makes them: a second drive letter is a link
 * in the prefix's dosdevices folder, a symbolic link one of the Unix side,
 * and Z: leads to the same folder as C:. */
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client_process.h"
#include "plugin_fixture.h"
#include "shared_settings_fixture.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace {

using test::Client;
using test::SharedSettings;

/* One way of naming the settings folder: the client's spelling, and the
 * holder's (the plain one, unless the route is the holder's). */
struct Route {
    std::string what;
    std::string client;
    std::string holder;
    /* Through a link to Kestrin.ini itself: the route needs the file. */
    bool linkedFile = false;
};

#if defined(_WIN32)

std::string Backslashed(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != NULL;
}

/* The Unix name of a Windows path, as Wine maps it. */
std::string UnixName(const std::string& path)
{
    typedef char*(CDECL * UnixNameOf)(const WCHAR*);
    UnixNameOf unixName = (UnixNameOf)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    WCHAR wide[MAX_PATH * 2];
    if (!unixName || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2))
        return "";
    char* name = unixName(wide);
    std::string out = name ? name : "";
    if (name)
        HeapFree(GetProcessHeap(), 0, name);
    return out;
}

/* The folder of drive C: on the Unix side: the prefix's drive_c. */
std::string UnixDriveC()
{
    std::string c = UnixName("C:\\");
    size_t at = c.rfind("/dosdevices/c:");
    return at == std::string::npos ? "" : c.substr(0, at) + "/drive_c";
}

/* Starts a Unix program under Wine from its command line (Wine starts
 * Unix programs too); it runs on its own, unseen by the wait functions. */
bool StartUnixProgram(const std::string& command)
{
    STARTUPINFOA start;
    memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    PROCESS_INFORMATION process;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &start, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

/* Makes a symbolic link on the Unix side and waits until Windows sees it
 * at the name shown. */
bool UnixLink(const std::string& target, const std::string& link, const std::string& seenAs)
{
    if (!StartUnixProgram("Z:\\bin\\ln -sfn \"" + target + "\" \"" + link + "\""))
        return false;
    for (int i = 0; i < 1000 && GetFileAttributesA(seenAs.c_str()) == INVALID_FILE_ATTRIBUTES; i++)
        Sleep(10);
    return GetFileAttributesA(seenAs.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/* Removes a Unix name the way UnixLink made one, and waits until Windows
 * no longer sees it. */
void UnixRemove(const std::string& name, const std::string& seenAs)
{
    if (!StartUnixProgram("Z:\\bin\\rm -f \"" + name + "\""))
        return;
    for (int i = 0; i < 1000 && GetFileAttributesA(seenAs.c_str()) != INVALID_FILE_ATTRIBUTES; i++)
        Sleep(10);
}

/* A drive letter of its own for the folder while it lives: under Wine a
 * link in the prefix's dosdevices, elsewhere what subst makes. */
class SecondDrive {
public:
    explicit SecondDrive(const std::string& folder)
    {
        DWORD used = GetLogicalDrives();
        for (char letter = 'K'; letter <= 'Y' && !letter_; letter++)
            if (!(used & (1u << (letter - 'A'))))
                letter_ = letter;
        if (!letter_)
            return;
        std::string drive = std::string(1, letter_) + ":";
        if (UnderWine()) {
            std::string c = UnixName("C:\\");
            dosdevice_ = c.substr(0, c.rfind("/c:")) + "/" + std::string(1, (char)(letter_ - 'A' + 'a')) + ":";
            made_ = UnixLink(UnixName(Backslashed(folder)), dosdevice_, drive + "\\");
        } else {
            made_ = DefineDosDeviceA(0, drive.c_str(), Backslashed(folder).c_str()) != 0;
        }
    }
    ~SecondDrive()
    {
        if (!made_)
            return;
        std::string drive = std::string(1, letter_) + ":";
        if (!dosdevice_.empty())
            UnixRemove(dosdevice_, drive + "\\");
        else
            DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive.c_str(), NULL);
    }
    /* The drive's root ("K:\"); empty when no drive could be made. */
    std::string Root() const { return made_ ? std::string(1, letter_) + ":\\" : ""; }

private:
    char letter_ = 0;
    bool made_ = false;
    std::string dosdevice_;
};

/* A symbolic link at link to target (a folder or a file). */
/* Removes a link MakeLink made, and only the link: the folder's own
 * clean-up would follow a link Wine shows as a folder, and then stop. */
void RemoveLink(const std::string& link, bool folder)
{
    const std::string parent = Backslashed(link.substr(0, link.find_last_of("\\/")));
    if (UnderWine()) {
        UnixRemove(UnixName(parent) + "/" + link.substr(link.find_last_of("\\/") + 1), Backslashed(link));
        /* A link to a file that is gone is not seen at all: the folder
         * that held it (a folder of its own) goes once the link has. */
        for (int i = 0; !folder && i < 1000 && !RemoveDirectoryA(parent.c_str()); i++)
            Sleep(10);
    } else if (folder)
        RemoveDirectoryA(Backslashed(link).c_str());
    else
        DeleteFileA(Backslashed(link).c_str());
}

bool MakeLink(const std::string& target, const std::string& link, bool folder)
{
    if (UnderWine())
        return UnixLink(UnixName(Backslashed(target)), UnixName(Backslashed(link.substr(0, link.find_last_of("\\/")))) +
                                                         "/" + link.substr(link.find_last_of("\\/") + 1),
                        Backslashed(link));
    DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 2 /* unprivileged, in developer mode */;
    return CreateSymbolicLinkA(Backslashed(link).c_str(), Backslashed(target).c_str(), flags) != 0;
}

#else

bool MakeLink(const std::string& target, const std::string& link, bool)
{
    return symlink(target.c_str(), link.c_str()) == 0;
}

void RemoveLink(const std::string& link, bool)
{
    unlink(link.c_str());
}

#endif

class SettingsLockRoutes : public SharedSettings {
protected:    void TearDown() override
    {
#if defined(_WIN32)
        drive_.reset();
#endif
        for (const auto& link : links_)
            RemoveLink(link.first, link.second);
    }

    /* A folder whose Kestrin.ini is a symbolic link to the settings file. */
    std::string LinkedFileFolder()
    {
        std::string folder = dir.file("linked file");
        if (!std::filesystem::exists(folder)) {
            std::filesystem::create_directory(folder);
            EXPECT_TRUE(MakeLink(Settings() + "/Kestrin.ini", folder + "/Kestrin.ini", false));
            links_.push_back({folder + "/Kestrin.ini", false});
        }
        return folder;
    }
    /* A symbolic link to the settings folder. */
    std::string LinkedFolder()
    {
        std::string link = dir.file("folder link");
        if (!std::filesystem::exists(link)) {
            EXPECT_TRUE(MakeLink(Settings(), link, true));
            links_.push_back({link, true});
        }
        return link;
    }

    /* The routes every platform has, then the platform's own. */
    std::vector<Route> Routes()
    {
        std::string plain = Settings();
        std::vector<Route> routes;
        routes.push_back({"a symbolic link to the folder", LinkedFolder(), plain});
        routes.push_back({"a symbolic link to Kestrin.ini", LinkedFileFolder(), plain, true});
        routes.push_back({"the holder through the linked Kestrin.ini", plain, LinkedFileFolder(), true});
#if defined(_WIN32)
        std::string back = Backslashed(plain);
        std::string upper = back;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return (char)toupper((unsigned char)c); });
        std::string lower = back;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return (char)tolower((unsigned char)c); });
        std::string mixedForward = back.substr(0, back.find_last_of('\\')) + "/" + back.substr(back.find_last_of('\\') + 1);
        std::string mixedBack = back;
        std::replace(mixedBack.begin(), mixedBack.end(), '\\', '/');
        mixedBack[mixedBack.find_last_of('/')] = '\\';
        routes.push_back({"letter case", upper, lower});
        routes.push_back({"a trailing separator", back + "\\", back});
        routes.push_back({"a \\\\?\\ prefix", "\\\\?\\" + back, back});
        routes.push_back({"a forward slash before the folder's name", mixedForward, back});
        routes.push_back({"forward slashes but before the folder's name", mixedBack, back});
        if (!drive_)
            drive_.reset(new SecondDrive(back));
        EXPECT_NE(drive_->Root(), "") << "no drive letter made for the folder";
        if (drive_->Root() != "")
            routes.push_back({"a second drive letter", drive_->Root(), back});
        if (UnderWine()) {
            std::string c = UnixDriveC();
            std::string unix = UnixName(back);
            size_t at = unix.find("/dosdevices/c:/");
            EXPECT_NE(at, std::string::npos) << unix;
            if (at != std::string::npos)
                routes.push_back({"C: and Z:", back, "Z:" + Backslashed(c + unix.substr(at + 14))});
        }
#else
        std::string parent = plain.substr(0, plain.find_last_of('/'));
        std::string name = plain.substr(plain.find_last_of('/') + 1);
        routes.push_back({"a trailing separator", plain + "/", plain});
        routes.push_back({"a backslash before the folder's name", parent + "\\" + name, plain});
        routes.push_back({"backslashes but before the folder's name",
                          [&] {
                              std::string s = parent;
                              std::replace(s.begin(), s.end(), '/', '\\');
                              return s + "/" + name;
                          }(),
                          plain});
#endif
        return routes;
    }

#if defined(_WIN32)
    std::unique_ptr<SecondDrive> drive_;
#endif
    /* Each link made, and whether it leads to a folder. */
    std::vector<std::pair<std::string, bool>> links_;

    /* A change typed by a client through one spelling while the holder
     * has the lock through another. The client starts before the holder
     * takes the lock, or (noFile) after, so that no load makes the file.
     * Returns the client's log. */
    std::vector<std::string> ChangeWhileHeld(const std::string& client, const std::string& holder, const std::string& n,
                                             bool noFile = false)
    {
        Client held("settings_lock_holder", {holder, Mark("up" + n), Mark("held" + n), Mark("released" + n), "-",
                                             Mark("typed" + n)});
        std::string started = noFile ? "touch " + Mark("up" + n) + "\nwait " + Mark("held" + n) + "\nstart\n"
                                     : "start\ntouch " + Mark("up" + n) + "\nwait " + Mark("held" + n) + "\n";
        auto logs = Play({started + "type /autotrade report\ntouch " + Mark("typed" + n) + "\n"}, 120, {client});
        EXPECT_EQ(held.Finish(60), 0) << "the holder had the lock (3: it could not, 5: the file changed under it)";
        return logs[0];
    }
};

const std::string Busy = "chat \arKestrin\aw::\ayKestrin.ini is busy in another client; nothing changed.";

/* The holder has the folder through one route, a client comes through
 * another: the client's change is refused as busy, with the file there
 * and (but for a link to the file) before there is any. A lock on
 * another folder beside it holds nothing here. */
TEST_F(SettingsLockRoutes, EveryRouteToTheFolderMeetsTheHoldersLock)
{
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nReportTradeReject=FALSE\nEchoTradeInfo=FALSE\n"
           "AllowGoldandLowerDump=FALSE\nAutoReject=FALSE\n[Names]\nName0=bob\n");
    std::string file = Ini();
    std::vector<Route> routes = Routes();
    for (size_t i = 0; i < routes.size(); i++) {
        SCOPED_TRACE(routes[i].what + ": " + routes[i].client + " against " + routes[i].holder);
        std::vector<std::string> log = ChangeWhileHeld(routes[i].client, routes[i].holder, std::to_string(i));
        EXPECT_EQ(log, std::vector<std::string>({Busy}));
        EXPECT_EQ(Ini(), file);
    }
    std::string beside = dir.file("another folder");
    ASSERT_TRUE(std::filesystem::create_directory(beside));
    std::vector<std::string> changed = ChangeWhileHeld(Settings(), beside, "beside");
    EXPECT_EQ(changed, std::vector<std::string>({"chat ReportTradeReject is now: \agON"}));
    std::filesystem::remove(Settings() + "/Kestrin.ini");
    const std::string startBusy =
        "chat \arKestrin\aw::\ayKestrin.ini is busy in another client; all options stay off until it is read.";
    for (size_t i = 0; i < routes.size(); i++) {
        if (routes[i].linkedFile)
            continue;
        SCOPED_TRACE("no Kestrin.ini yet, " + routes[i].what + ": " + routes[i].client + " against " + routes[i].holder);
        std::vector<std::string> log =
            ChangeWhileHeld(routes[i].client, routes[i].holder, "none" + std::to_string(i), true);
        EXPECT_EQ(log, std::vector<std::string>({startBusy, Busy}));
        EXPECT_FALSE(test::FileExists(Settings() + "/Kestrin.ini"));
    }
}

/* A Settings section in normal form, so that no load writes to it. */
const std::string Flags = test::NormalIni({{"AutoAcceptEveryone", false},
                                           {"ReportTradeReject", false},
                                           {"EchoTradeInfo", false},
                                           {"AllowGoldandLowerDump", false}}) +
                          "AutoDelay=5\n";

/* Two clients on two routes to the folder add fifty names and forty-nine
 * as fast as they can (with the name already there, the list's 100):
 * every name lands once, nothing else changes; then both toggle one flag
 * at the same moment, round after round: two flips each round. */
TEST_F(SettingsLockRoutes, TwoClientsOnTwoRoutesLoseNothing)
{
    SetIni(Flags);
    std::vector<Route> routes = Routes();
    for (size_t round = 0; round < routes.size(); round++) {
        const Route& route = routes[round];
        SCOPED_TRACE(route.what + ": " + route.client + " against " + route.holder);
        SetIni(Flags + "[Names]\nName0=keeper\n");
        std::string n = std::to_string(round);
        std::string a, b;
        std::map<std::string, int> expected{{"keeper", 1}};
        FiftyAndFortyNineAdds(n, &a, &b, &expected);
        const int toggles = 3;
        for (int t = 0; t < toggles; t++) {
            std::string m = n + "-" + std::to_string(t);
            a += "touch " + Mark("a" + m) + "\nwait " + Mark("b" + m) + "\ntype /autotrade report\ntouch " +
                 Mark("a-done" + m) + "\nwait " + Mark("b-done" + m) + "\n";
            b += "touch " + Mark("b" + m) + "\nwait " + Mark("a" + m) + "\ntype /autotrade report\ntouch " +
                 Mark("b-done" + m) + "\nwait " + Mark("a-done" + m) + "\n";
        }
        auto logs = Play({a, b}, 240, {route.holder, route.client});
        EXPECT_EQ(Names(), expected);
        EXPECT_EQ(Only(logs[0], "chat Adding").size(), 50u) << "each add told once";
        EXPECT_EQ(Only(logs[1], "chat Adding").size(), 49u) << "each add told once";
        std::vector<std::string> saidA = Only(logs[0], "chat ReportTradeReject is now: ");
        std::vector<std::string> saidB = Only(logs[1], "chat ReportTradeReject is now: ");
        ASSERT_EQ(saidA.size(), (size_t)toggles);
        ASSERT_EQ(saidB.size(), (size_t)toggles);
        for (int t = 0; t < toggles; t++)
            EXPECT_NE(saidA[t], saidB[t]) << "toggle " << t << ": one client told ON, the other OFF";
        EXPECT_EQ(test::Lf(Ini()).substr(0, Flags.size()), Flags) << "each pair of flips back where it began";
    }
}

/* A client that dies holding the lock hands it over: a client running
 * beside it (on Windows, one that has the mutex open, so that it is handed
 * over abandoned rather than gone) takes it at once, and finds the file as
 * the dead one left it. */
TEST_F(SettingsLockRoutes, ALockLeftByAClientThatDiedIsTakenOver)
{
    SetIni(Flags + "[Names]\nName0=bob\n");
    std::string a = "start\ntouch " + Mark("up") + "\nwait " + Mark("killed") +
                    "\ntype /autotrade carl\ntype /autotrade report\n";
    std::string script = dir.file("client0.txt");
    test::WriteFile(script, a);
    Client client(Settings(), script, dir.file("client0.log"));
    Client holder("settings_lock_holder",
                  {Settings(), Mark("up"), Mark("held"), Mark("released"), "Name1=tova", Mark("never")});
    AwaitMark("held");
    holder.Kill();
    test::WriteFile(Mark("killed"), "\n");
    EXPECT_EQ(client.Finish(120), 0);
    EXPECT_EQ(test::Lf(test::ReadFile(dir.file("client0.log"))),
              "chat Adding \ay< carl >\ax to list of people you'll always trade with\n"
              "chat ReportTradeReject is now: \agON\n");
    EXPECT_EQ(Names(), (std::map<std::string, int>{{"bob", 1}, {"tova", 1}, {"carl", 1}}));
    EXPECT_EQ(Flag("ReportTradeReject"), "TRUE");
    EXPECT_EQ(Flag("AutoDelay"), "5");
}

/* A client that saw its folder gone, and the folder then made again with
 * a file in it, meets the lock of the new folder, not of the one gone. */
TEST_F(SettingsLockRoutes, AFolderMadeAnewMeetsTheLockOfTheNewOne)
{
    SetIni(Flags + "[Names]\nName0=bob\n");
    std::string a = "start\ntype /autotrade report\ntouch " + Mark("a-up") + "\nwait " + Mark("removed") +
                    "\ntype /autotrade report\ntouch " + Mark("a-gone") + "\nwait " + Mark("held") +
                    "\ntype /autotrade report\ntouch " + Mark("typed") + "\n";
    std::string script = dir.file("client0.txt");
    test::WriteFile(script, a);
    Client client(Settings(), script, dir.file("client0.log"));
    AwaitMark("a-up");
    std::filesystem::remove_all(Settings());
    test::WriteFile(Mark("removed"), "\n");
    AwaitMark("a-gone");
    ASSERT_TRUE(std::filesystem::create_directory(Settings()));
    SetIni(Flags + "[Names]\nName0=bob\n");
    Client holder("settings_lock_holder",
                  {Settings(), Mark("a-gone"), Mark("held"), Mark("released"), "-", Mark("typed")});
    EXPECT_EQ(client.Finish(120), 0);
    EXPECT_EQ(holder.Finish(60), 0);
    std::vector<std::string> said = Only([&] {
        std::vector<std::string> lines;
        std::istringstream log(test::ReadFile(dir.file("client0.log")));
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }(), "chat ");
    ASSERT_FALSE(said.empty());
    EXPECT_EQ("chat " + said.back(), Busy) << "the last change, while the holder had the new folder";
}

#if defined(_WIN32)
/* A drive letter made for the folder while a client runs (a subst, a
 * mapped drive) leads to the lock the client already uses: what names the
 * lock does not change with the drives the folder is reached by. */
TEST_F(SettingsLockRoutes, ADriveLetterMadeWhileAClientRunsMeetsItsLock)
{
    SetIni(Flags + "[Names]\nName0=bob\n");
    std::string a = "start\ntype /autotrade report\ntouch " + Mark("a-up") + "\nwait " + Mark("held") +
                    "\ntype /autotrade report\ntouch " + Mark("typed") + "\n";
    std::string script = dir.file("client0.txt");
    test::WriteFile(script, a);
    Client client(Settings(), script, dir.file("client0.log"));
    AwaitMark("a-up");
    SecondDrive drive(Backslashed(Settings()));
    ASSERT_NE(drive.Root(), "");
    Client holder("settings_lock_holder", {drive.Root(), Mark("a-up"), Mark("held"), Mark("released"), "-", Mark("typed")});
    EXPECT_EQ(client.Finish(120), 0);
    EXPECT_EQ(holder.Finish(60), 0);
    EXPECT_EQ(test::Lf(test::ReadFile(dir.file("client0.log"))),
              "chat ReportTradeReject is now: \agON\n" + Busy + "\n");
}
#endif

} /* namespace */
