// A door on a scratch data directory with its kit over pipes: the test types the caller's keys
// ahead (or, for a question that drops keys typed ahead, once it is asked), runs one door
// operation, and reads what the caller got; listings are written and read back record by record.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "door/door.h"
#include "platform/doorkit/doorkit_testing.h"
#include "tests/support/kit_exit.h"
#include "tests/support/scratch_dir.h"

namespace entries {

using testsupport::Ended;

inline ListingEntry Entry(const std::string& name, const std::string& poster = "John Smith") {
    ListingEntry entry;
    entry.name = name;
    entry.phone = "555-0100";
    entry.location = "Springfield";
    entry.sysop = "Sysop of " + name;
    entry.poster = poster;
    return entry;
}

class DoorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DOORKIT_DROPFILE", "/nonexistent/DORINFO1.DEF", 1);
        ::unsetenv("DOORKIT_PORT");
        ::unsetenv("DOORKIT_LOCAL");
        doorkit::Init();
        testsupport::CatchKitExits();
        ASSERT_EQ(::pipe(keys_), 0);
        ASSERT_EQ(::pipe(caller_), 0);
        // Room for every screen a test draws, so the door never waits for the test to read.
        ::fcntl(caller_[1], F_SETPIPE_SZ, 1 << 20);
        ::fcntl(caller_[0], F_SETFL, O_NONBLOCK);
        doorkit::LinkDescriptors link;
        link.Input = keys_[0];
        link.Output = caller_[1];
        doorkit::AttachLink(link);
        doorkit::CallData& call = doorkit::Call();
        call.AnsiOn = true;
        call.CallerName = "John Smith";
        call.SysopName = "Jane Doe";

        ResetDoor();
        DoorState& door = Door();
        door.DataDirectory = dir_.Path();
        for (std::size_t role = 0; role < kColorSchemeSize; ++role)
            door.Colors[role] = SplitAttribute(kDoorDefaultColors.bytes[role]);
        door.MayNuke = true;
    }

    void TearDown() override {
        if (answerer_.joinable()) answerer_.join();
        doorkit::Init();
        for (int* pair : {keys_, caller_}) {
            for (int i = 0; i < 2; ++i) {
                if (pair[i] >= 0) ::close(pair[i]);
            }
        }
    }

    void Type(std::string_view keys) {
        ASSERT_EQ(::write(keys_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Types `keys` once the caller has got `question` (the kit sends what it holds when it waits
    // for a key), from a thread of its own while the door operation runs. What the caller got
    // meanwhile stays for Caller().
    void TypeWhenAsked(std::string question, std::string keys) {
        if (answerer_.joinable()) answerer_.join();
        answerer_ = std::thread([this, question, keys] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < deadline) {
                pollfd fd{caller_[0], POLLIN, 0};
                if (::poll(&fd, 1, 100) <= 0) continue;
                char buffer[4096];
                const ssize_t n = ::read(caller_[0], buffer, sizeof buffer);
                if (n > 0) seen_.append(buffer, static_cast<std::size_t>(n));
                if (seen_.find(question) != std::string::npos) {
                    (void)!::write(keys_[1], keys.data(), keys.size());
                    return;
                }
            }
        });
    }

    // What the caller got since the last call.
    std::string Caller() {
        if (answerer_.joinable()) answerer_.join();
        doorkit::Flush();
        std::string bytes = std::move(seen_);
        seen_.clear();
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(caller_[0], buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return bytes;
        }
    }

    // The listing with the entries in this order, numbered 1, 2, 3, ...
    void WriteListing(const std::vector<ListingEntry>& entries) {
        dos::RecordFile file = dos::RecordFile::Create(ListingPath(), kListingEntrySize);
        std::int16_t number = 0;
        for (ListingEntry entry : entries) {
            entry.number = ++number;
            WriteEntry(file, entry);
        }
        file.Close();
    }
    void WriteNames(const std::vector<std::string>& names) {
        std::vector<ListingEntry> entries;
        for (const std::string& name : names) entries.push_back(Entry(name));
        WriteListing(entries);
    }

    std::vector<ListingEntry> ReadListing() {
        std::vector<ListingEntry> entries;
        auto file = dos::RecordFile::TryOpenRead(ListingPath(), kListingEntrySize);
        if (!file) return entries;
        while (!file->Eof()) entries.push_back(ReadEntry(*file));
        return entries;
    }
    // "1 Name" per entry, in file order.
    std::vector<std::string> NumberedNames() {
        std::vector<std::string> lines;
        for (const ListingEntry& entry : ReadListing())
            lines.push_back(std::to_string(entry.number) + " " + entry.name);
        return lines;
    }
    std::string ListingBytes() { return dir_.Read(std::string(kListingFileName)); }

    // Runs `action` and yields the exit status it ended the program with, or -1.
    template <typename F>
    int EndStatus(F action) {
        return testsupport::EndStatus(action);
    }

    ScratchDir dir_;
    int keys_[2] = {-1, -1};
    int caller_[2] = {-1, -1};

  private:
    std::thread answerer_;
    std::string seen_; // read by the answerer, handed on by Caller()
};

} // namespace entries
