// Outside programs: found without a shell, run on the caller's link, their status returned,
// a program that cannot start reported, and what the caller sent meanwhile discarded.
#include "kit_fixture.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

using namespace doorkit;
using kittest::KitTest;

TEST_F(KitTest, AProgramRunsOnTheCallersLinkWithItsWordsSplitAtBlanks) {
    // echo joins its arguments with single blanks, so the expected output shows that runs of
    // blanks were collapsed and the outer ones dropped.
    std::optional<int> status = RunProgram("echo", "  one   two;three *  ");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(Caller(), "one two;three *\n") << "no shell: nothing is expanded";
    // A failing program still yields its status; nullopt is kept for one that did not start.
    EXPECT_EQ(RunProgram("false", ""), std::optional<int>(1));
}

TEST_F(KitTest, AProgramThatCannotStartIsReported) {
    EXPECT_EQ(RunProgram("no-such-program-here", "x"), std::nullopt);
    EXPECT_EQ(RunProgram("/nonexistent/SEND.EXE", "x"), std::nullopt);
    EXPECT_EQ(RunProgram("", ""), std::nullopt);
}

TEST_F(KitTest, TheCurrentDirectoryComesFirstAndNamesIgnoreCase) {
    auto dir =
        std::filesystem::temp_directory_path() / ("doorkit_prog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The script prints its own prefix, so the output tells whether this file or the system's echo
    // ran.
    std::ofstream(dir / "echo") << "#!/bin/sh\nprintf 'local echo %s' \"$1\"\n";
    ::chmod((dir / "echo").c_str(), 0755);
    std::optional<int> ran = RunProgram("ECHO", "x");
    // The working directory belongs to the whole process, so it is put back before the directory
    // is removed and the results are checked.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(ran, std::optional<int>(0));
    EXPECT_EQ(Caller(), "local echo x");
}

TEST_F(KitTest, WhatTheCallerSentDuringTheProgramIsNotAKey) {
    // "true" reads no input, so these bytes are still in the pipe when it ends and RunProgram has
    // to discard them.
    Type("OO protocol leftovers");
    ASSERT_EQ(RunProgram("true", ""), std::optional<int>(0));
    Type("k");
    EXPECT_EQ(ReadKey(), 'k');
}

TEST_F(KitTest, PathUnsetStillFindsTheUsualPrograms) {
    // Copied, because unsetenv may invalidate the pointer getenv returned.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::unsetenv("PATH");
    std::optional<int> status = RunProgram("true", "");
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(status, std::optional<int>(0));
}

} // namespace
