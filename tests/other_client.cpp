/*
 * Takes the settings lock as a second client would and counts the time spent waiting for it. The
 * Windows branch steers a holding thread through two events and swaps one import of the module;
 * the other needs a descriptor and a virtual clock. Release may come before the destructor, which
 * then finds nothing left to do.
 */
#include "other_client.h"

#if defined(_WIN32)
#  include <windows.h>

#  include <string.h>

#  include "identity/plugin_identity.h"
#  include "import_redirect.h"
#  include "settings/settings_lock.h"
#else
#  include <fcntl.h>
#  include <sys/file.h>
#  include <unistd.h>

#  include "virtual_clock.h"
#endif

namespace test {

#if defined(_WIN32)

struct OtherClientLock::Holder {
    std::string folder;
    HANDLE thread = NULL;
    HANDLE ready = NULL;
    HANDLE release = NULL;
    bool held = false;
};

namespace {

/* The other client: its own copy of the lock code, on its own thread. */
DWORD WINAPI HoldLock(void* context)
{
    auto* h = static_cast<OtherClientLock::Holder*>(context);
    ComposeSettingsPath(h->folder.c_str(), h->folder.size() + 1);
    h->held = LockSettingsFile(60000);
    // Set on failure too, so the constructor's wait ends either way; held, written before this,
    // carries the outcome.
    SetEvent(h->ready);
    WaitForSingleObject(h->release, INFINITE);
    // Only the thread that owns a mutex can release it, so the unlock happens here.
    if (h->held)
        UnlockSettingsFile();
    ReleaseSettingsLock();
    return 0;
}

int64_t WaitedNs;

/* The DLL's waits: the real object asked without waiting; a wait that
 * would have timed out counts its whole time. */
DWORD WINAPI CountedWait(HANDLE handle, DWORD ms)
{
    // A zero timeout never blocks, yet a free object is really acquired. A busy one asked for with
    // 250 ms adds 250,000,000 to WaitedNs.
    DWORD result = WaitForSingleObject(handle, 0);
    if (result == WAIT_TIMEOUT)
        WaitedNs += (int64_t)ms * Ms;
    return result;
}

void* RealWait()
{
    return (void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "WaitForSingleObject");
}

} /* namespace */

OtherClientLock::OtherClientLock(const std::string& folder) : holder_(new Holder)
{
    holder_->folder = folder;
    holder_->ready = CreateEventA(NULL, TRUE, FALSE, NULL);
    holder_->release = CreateEventA(NULL, TRUE, FALSE, NULL);
    holder_->thread = CreateThread(NULL, 0, HoldLock, holder_.get(), 0, NULL);
    if (holder_->thread)
        WaitForSingleObject(holder_->ready, 60000);
    held_ = holder_->held;
}

void OtherClientLock::Release()
{
    if (!holder_)
        return;
    SetEvent(holder_->release);
    if (holder_->thread) {
        // The thread still uses the holder and its events, so its end is awaited before they go.
        WaitForSingleObject(holder_->thread, 60000);
        CloseHandle(holder_->thread);
    }
    CloseHandle(holder_->ready);
    CloseHandle(holder_->release);
    holder_.reset();
}

OtherClientLock::~OtherClientLock()
{
    Release();
}

LockWaitClock::LockWaitClock(void* module) : module_(module)
{
    WaitedNs = 0;
    sim::RedirectImport(module_, "WaitForSingleObject", (void*)CountedWait);
}

LockWaitClock::~LockWaitClock()
{
    sim::RedirectImport(module_, "WaitForSingleObject", RealWait());
}

int64_t LockWaitClock::Elapsed() const
{
    return WaitedNs;
}

#else

// flock ties the lock to this opening of the folder, so a separate open in the same process
// conflicts with it too.
OtherClientLock::OtherClientLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY))
{
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
}

void OtherClientLock::Release()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

OtherClientLock::~OtherClientLock()
{
    Release();
}

struct LockWaitClock::Native {
    VirtualClock clock;
};

LockWaitClock::LockWaitClock(void*) : native_(new Native)
{
}

// Defined here because unique_ptr needs Native complete to delete it.
LockWaitClock::~LockWaitClock() = default;

int64_t LockWaitClock::Elapsed() const
{
    return native_->clock.Elapsed();
}

#endif

} /* namespace test */
