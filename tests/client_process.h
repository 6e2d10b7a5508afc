/*
 * A test program built beside the test, run as a process of its own: a
 * client playing a script (settings_client), or another client holding
 * the settings lock (settings_lock_holder). For the tests of several
 * clients on one settings folder.
 */
#ifndef KESTRIN_TESTS_CLIENT_PROCESS_H
#define KESTRIN_TESTS_CLIENT_PROCESS_H

#include <stdint.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#  include <process.h>
#  include <windows.h>
#else
#  include <limits.h>
#  include <signal.h>
#  include <spawn.h>
#  include <sys/wait.h>
#  include <unistd.h>
extern char** environ;
#endif

namespace test {

/* A test program built beside this one. */
inline std::string Beside(const std::string& name)
{
#if defined(_WIN32)
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, self, sizeof self);
    std::string path(self, n);
    return path.substr(0, path.find_last_of("\\/") + 1) + name + ".exe";
#else
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? (size_t)n : 0);
    return path.substr(0, path.find_last_of('/') + 1) + name;
#endif
}

/* One process of a test program: a client playing a script, or the
 * holder of the settings lock. */
class Client {
public:
    Client(const std::string& settings, const std::string& script, const std::string& log)
        : Client("settings_client", {settings, script, log})
    {
    }
    Client(const std::string& name, const std::vector<std::string>& arguments)
    {
        std::string program = Beside(name);
        std::vector<std::string> copies(1, program);
        copies.insert(copies.end(), arguments.begin(), arguments.end());
#if defined(_WIN32)
        std::vector<std::string> quoted;
        for (const std::string& a : copies) {
            /* As the C runtime splits a command line: backslashes before
             * a quote (the closing one too) are doubled, so that a folder
             * ending in a backslash arrives whole. */
            std::string q = "\"";
            size_t backslashes = 0;
            for (char c : a) {
                if (c == '\\') {
                    backslashes++;
                    continue;
                }
                q.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
                backslashes = 0;
                q += c;
            }
            q.append(2 * backslashes, '\\');
            quoted.push_back(q + "\"");
        }
        std::vector<const char*> args;
        for (const std::string& q : quoted)
            args.push_back(q.c_str());
        args.push_back(NULL);
        /* Under Wine a start right after a process was stopped by force
         * can fail once; that says nothing about the plug-in. */
        for (int attempt = 0; attempt < 5 && handle_ == -1; attempt++) {
            handle_ = _spawnv(_P_NOWAIT, program.c_str(), args.data());
            if (handle_ == -1)
                Sleep(100);
        }
        if (handle_ != -1)
            id_ = (long)GetProcessId((HANDLE)handle_);
#else
        std::vector<char*> args;
        for (std::string& a : copies)
            args.push_back(&a[0]);
        args.push_back(NULL);
        if (posix_spawn(&pid_, program.c_str(), NULL, NULL, args.data(), environ) != 0)
            pid_ = -1;
#endif
    }
    /* A test that stops early (a failed assertion) leaves no process
     * behind. */
    ~Client() { Kill(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /* The exit status; -1 when the client could not start (or was already
     * waited for or stopped), -2 when it hung (and was stopped), -3 when it crashed. */
    int Finish(int seconds)
    {
#if defined(_WIN32)
        if (handle_ == -1 || ended_)
            return -1;
        HANDLE h = (HANDLE)handle_;
        ended_ = true;
        if (WaitForSingleObject(h, (DWORD)seconds * 1000) != WAIT_OBJECT_0) {
            TerminateProcess(h, 99);
            WaitForSingleObject(h, INFINITE);
            CloseHandle(h);
            return -2;
        }
        DWORD code = 0;
        GetExitCodeProcess(h, &code);
        CloseHandle(h);
        return code >= 0xC0000000u ? -3 : (int)code;
#else
        if (pid_ < 0 || ended_)
            return -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        pid_t pid = pid_;
        ended_ = true;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
#endif
    }

    /* Stops the process at once, as a crash or the task manager would. */
    void Kill()
    {
#if defined(_WIN32)
        if (handle_ == -1 || ended_)
            return;
        ended_ = true;
        TerminateProcess((HANDLE)handle_, 99);
        WaitForSingleObject((HANDLE)handle_, INFINITE);
        CloseHandle((HANDLE)handle_);
#else
        if (pid_ < 0 || ended_)
            return;
        ended_ = true;
        kill(pid_, SIGKILL);
        waitpid(pid_, NULL, 0);
#endif
    }
    /* The process number; -1 before it started. */
    long Id() const
    {
#if defined(_WIN32)
        return id_;
#else
        return (long)pid_;
#endif
    }

private:
#if defined(_WIN32)
    intptr_t handle_ = -1;
    long id_ = -1; /* kept: the handle is closed once the process ended */
#else
    pid_t pid_ = -1;
#endif
    bool ended_ = false; /* waited for or stopped: the number may be another's now */
};

} /* namespace test */

#endif
