/*
 * Another client's hold on the settings lock, and a clock for how long the
 * loaded plug-in waits for it, for tests on every build.
 *
 * The lock is held as another client holds it: natively the folder's
 * advisory lock, taken by the test; on Windows the plug-in's own lock code
 * (the same named mutex) in a thread of the test, since a mutex its owner
 * thread asks for again is granted at once.
 *
 * The wait is measured on a clock the test drives, never in real time:
 * natively the process's sleeps move a virtual clock (virtual_clock.h);
 * on Windows the loaded DLL's import of WaitForSingleObject is pointed at
 * a forwarder that asks the real lock without waiting and, when it is
 * busy, counts the time the DLL asked to wait as waited.
 */
#ifndef KESTRIN_TESTS_OTHER_CLIENT_H
#define KESTRIN_TESTS_OTHER_CLIENT_H

#include <stdint.h>

#include <memory>
#include <string>

namespace test {

/* The settings lock of folder, held by another client from construction
 * until Release or destruction. */
class OtherClientLock {
public:
    explicit OtherClientLock(const std::string& folder);
    ~OtherClientLock();
    OtherClientLock(const OtherClientLock&) = delete;
    OtherClientLock& operator=(const OtherClientLock&) = delete;
    bool held() const { return held_; }
    void Release();
#if defined(_WIN32)
    struct Holder;
#endif

private:
    bool held_ = false;
#if defined(_WIN32)
    std::unique_ptr<Holder> holder_;
#else
    int fd_ = -1;
#endif
};

/* While it lives, the lock waits of the loaded module are timed on a
 * clock the test drives. module is the loaded module's handle. */
class LockWaitClock {
public:
    explicit LockWaitClock(void* module);
    ~LockWaitClock();
    LockWaitClock(const LockWaitClock&) = delete;
    LockWaitClock& operator=(const LockWaitClock&) = delete;
    /* Nanoseconds waited since construction (natively every sleep of the
     * process and a tenth of a microsecond per clock reading, see
     * virtual_clock.h; on Windows the waits the DLL asked for while the
     * lock was busy). */
    int64_t Elapsed() const;

private:
#if defined(_WIN32)
    void* module_;
#else
    struct Native;
    std::unique_ptr<Native> native_;
#endif
};

const int64_t Ms = 1000000;

} /* namespace test */

#endif
