/* A file held open by the test's own process for as long as the hold
 * lives, sharing what the test says: how another program keeps a file
 * from being read, replaced or deleted. */
#ifndef KESTRIN_TESTS_WINDOWS_FILE_HOLD_H
#define KESTRIN_TESTS_WINDOWS_FILE_HOLD_H

#include <windows.h>

#include <string>

namespace test {

class FileHold {
public:
    FileHold(const std::string& path, DWORD sharing)
        : h_(CreateFileA(path.c_str(), GENERIC_READ, sharing, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL))
    {
    }
    ~FileHold() { Release(); }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    bool Held() const { return h_ != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

} /* namespace test */

#endif
