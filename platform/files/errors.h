// Run-time errors of the file services: DOS numbers, the failing call's stable address, and the
// report of each program's main.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace dos {

// DOS and run-time error numbers that the programs report.
enum ErrorNumber : int {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kBadHandle = 6,
    kNotSameDevice = 17,
    kReadPastEnd = 100,
    kDiskWriteError = 101,
    kFileNotOpen = 103,
    kBadNumericFormat = 106,
};

// A file operation that failed where no message is specified. `segment:offset` is the return
// address of the failing call relative to the executable's load address, so it is the same from
// run to run and addr2line finds it.
class RunTimeError : public std::exception {
  public:
    RunTimeError(int number, std::uint32_t address, std::string path, std::string reason);
    int Number() const { return number_; }
    std::uint16_t Segment() const { return static_cast<std::uint16_t>(address_ >> 16); }
    std::uint16_t Offset() const { return static_cast<std::uint16_t>(address_ & 0xFFFF); }
    std::uint32_t Address() const { return address_; }
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

  private:
    int number_;
    std::uint32_t address_;
    std::string path_;
    std::string reason_;
};

// The address as a run-time error reports it: `returnAddress` minus the load address.
std::uint32_t StableAddress(const void* returnAddress);

// Throws a RunTimeError. `returnAddress` is what the public file service got from
// __builtin_return_address(0), so the report names the caller's line, not ours.
[[noreturn]] void Fail(int number, std::string_view path, std::string_view reason,
                       const void* returnAddress);

// Throws the RunTimeError for an errno value: the DOS number that PLATFORM rules give it.
[[noreturn]] void FailErrno(int err, std::string_view path, const void* returnAddress,
                            bool writing = false);

// A write past the process's file size limit fails as a disk write error (101) instead of
// killing the program; RunMain and the door kit's start call it.
void IgnoreFileSizeSignal();

// Runs a program's body and turns an escaping RunTimeError into the DOS report on standard
// error ("Runtime error N at SSSS:OOOO." and the file and reason) and exit status N; a
// ProgramEnd (a Ctrl-C) gives its status once the stack has unwound.
int RunMain(const std::function<int()>& body);

} // namespace dos
