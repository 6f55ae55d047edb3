/*
 * Runs the DOS-style file layer and the listing replacement built on it against real files, then
 * compares the bytes and names left on disk. Failures are read through RunTimeErrorOf, which turns
 * what a lambda throws into its run-time error number. AppendEntry is the writer shared by the
 * ReplaceListing tests: it copies the current listing into a temporary file and adds one entry.
 * Forked children stand in for other programs, because the lock has to work between processes.
 * Environment variables and children outlive a scope, so tests that use them unset or reap them
 * before they end.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "listing/listing.h"
#include "platform/files.h"
#include "tests/support/run_time_error.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(CaseInsensitiveNames, OpenFindsAnyCaseAndExactMatchWins) {
    ScratchDir dir;
    dir.Write("quillard.bbs", "lower");
    EXPECT_EQ(dos::ResolveName(dir / "QUILLARD.BBS"), dir / "quillard.bbs");
    // Both spellings exist side by side from here on, which needs a file system that tells case
    // apart.
    dir.Write("Quillard.Bbs", "mixed");
    // Two variants and no exact one: the first in byte order.
    EXPECT_EQ(dos::ResolveName(dir / "QUILLARD.bbs"), dir / "Quillard.Bbs");
    // "Quillard.Bbs" sorts before "quillard.bbs" because capitals come first in byte order, so
    // only the preference for an exact match can give this result.
    EXPECT_EQ(dos::ResolveName(dir / "quillard.bbs"), dir / "quillard.bbs");
    // A name with no match stays as spelled.
    EXPECT_EQ(dos::ResolveName(dir / "New.File"), dir / "New.File");
}

TEST(CaseInsensitiveNames, CreatingRewritesTheExistingVariant) {
    ScratchDir dir;
    // The old content is longer than the one 4-byte record written below, so any of it left behind
    // would show up in the comparison.
    dir.Write("temporv.dat", std::string(452, 'x'));
    dos::RecordFile f = dos::RecordFile::Create(dir / "TEMPORV.DAT", 4);
    f.Write("abcd");
    f.Close();
    EXPECT_EQ(dir.Read("temporv.dat"), "abcd");
    EXPECT_FALSE(dir.Exists("TEMPORV.DAT"));
}

TEST(RecordFiles, PartialTrailingRecordIsNeverRead) {
    ScratchDir dir;
    // Ten bytes at 4 per record make two whole records, and the two bytes "cc" count neither in
    // Count() nor against Eof().
    dir.Write("r.dat", "aaaabbbbcc");
    dos::RecordFile f = dos::RecordFile::OpenRead(dir / "r.dat", 4);
    EXPECT_EQ(f.Count(), 2u);
    char rec[4];
    f.Read(rec);
    f.Read(rec);
    EXPECT_EQ(std::string(rec, 4), "bbbb");
    EXPECT_TRUE(f.Eof());
    // A read at the end throws rather than handing back the two leftover bytes.
    EXPECT_EQ(RunTimeErrorOf([&] { f.Read(rec); }), dos::kReadPastEnd);
}

TEST(RecordFiles, SeekReadAndWriteInPlace) {
    ScratchDir dir;
    {
        dos::RecordFile f = dos::RecordFile::Create(dir / "r.dat", 2);
        // Write takes a bare pointer and copies the record size given to Create, here 2 bytes, so
        // the terminating zero never reaches the file.
        for (const char* r : {"00", "11", "22", "33"}) f.Write(r);
        f.Close();
    }
    dos::RecordFile f = dos::RecordFile::OpenUpdate(dir / "r.dat", 2);
    char rec[2];
    // Seek counts records from zero: record 2 at 2 bytes each starts at byte 4, where "22" lies.
    f.Seek(2);
    f.Read(rec);
    EXPECT_EQ(std::string(rec, 2), "22");
    f.Seek(1);
    // Reads and writes share one position. The write covers bytes 2 and 3 and moves on to record
    // 2, so the next Read returns "22" without another Seek.
    f.Write("xx");
    f.Read(rec);
    EXPECT_EQ(std::string(rec, 2), "22");
    f.Seek(0);
    f.Read(rec);
    EXPECT_EQ(std::string(rec, 2), "00");
    f.Close();
    EXPECT_EQ(dir.Read("r.dat"), "00xx2233");
}

TEST(RecordFiles, ErrorsCarryDosNumbersAndAStableAddress) {
    ScratchDir dir;
    // DOS keeps the two failures apart: 2 is file not found in a directory that exists, 3 is path
    // not found when the directory itself is missing.
    EXPECT_EQ(RunTimeErrorOf([&] { dos::RecordFile::OpenRead(dir / "missing.bbs", 452); }), 2);
    EXPECT_EQ(RunTimeErrorOf([&] { dos::RecordFile::OpenRead(dir / "nodir/missing.bbs", 452); }),
              3);
    std::uint32_t first = 0, second = 0;
    // Both rounds fail at the same call, so the address carried by the error must come out the
    // same. Starting from 0 lets the check for a nonzero value also prove that the catch was
    // reached.
    for (std::uint32_t* address : {&first, &second}) {
        try {
            dos::RecordFile::OpenRead(dir / "missing.bbs", 452);
        } catch (const dos::RunTimeError& e) {
            *address = e.Address();
        }
    }
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    // The Try form reports a missing file through an empty result, where OpenRead throws.
    EXPECT_FALSE(dos::RecordFile::TryOpenRead(dir / "missing.bbs", 452));
}

TEST(DosRename, RefusesAnExistingTarget) {
    ScratchDir dir;
    dir.Write("quillard.bbs", "new");
    dir.Write("QUILLARD.OLD", "old");
    // The target is spelled in lower case while the file there is in capitals, so the refusal must
    // look at variants of the name too. A plain POSIX rename would have put a second file beside
    // it, or replaced one of the same spelling.
    EXPECT_EQ(RunTimeErrorOf([&] { dos::RenameFile(dir / "quillard.bbs", dir / "quillard.old"); }),
              dos::kAccessDenied);
    EXPECT_EQ(dir.Read("QUILLARD.OLD"), "old");
    EXPECT_EQ(dir.Read("quillard.bbs"), "new");
    dos::RenameFile(dir / "QUILLARD.BBS", dir / "moved.bbs");
    EXPECT_EQ(dir.Read("moved.bbs"), "new");
    EXPECT_FALSE(dir.Exists("quillard.bbs"));
    EXPECT_EQ(RunTimeErrorOf([&] { dos::RenameFile(dir / "gone", dir / "x"); }), 2);
}

TEST(TextFiles, LinesEndInCrLfOrLfAndAreCutAtTheAskedLength) {
    ScratchDir dir;
    // With a limit of 5, "three is long" comes back as "three" and its rest is dropped, not
    // returned as another line. The blank line is kept as an empty string, and "last" counts
    // although nothing ends it.
    dir.Write("t.txt", "one\r\ntwo\nthree is long\r\n\nlast");
    dos::TextReader in = dos::TextReader::Open(dir / "T.TXT");
    std::string line;
    std::vector<std::string> lines;
    while (in.ReadLine(line, 5)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));

    dos::TextWriter out = dos::TextWriter::Create(dir / "w.txt");
    out.WriteLine("a");
    out.Write("b");
    // Without an argument WriteLine just ends the line that Write began, so "b" gets its CR LF
    // here.
    out.WriteLine();
    out.Close();
    EXPECT_EQ(dir.Read("w.txt"), "a\r\nb\r\n");
    ASSERT_TRUE(dos::TextWriter::TryAppend(dir / "W.TXT"));
    EXPECT_FALSE(dos::TextWriter::TryAppend(dir / "none.txt"));
}

TEST(DataDirectory, KeepsCaseAndEndsInASeparator) {
    // A separator is added only where one is missing, and the capitals of the value stay. An empty
    // value and an unset variable both give the root.
    struct Case {
        const char* value;
        std::string directory;
    } cases[] = {{"/srv/Bbs", "/srv/Bbs/"}, {"/srv/bbs/", "/srv/bbs/"}, {"", "/"}, {nullptr, "/"}};
    for (auto& c : cases) {
        if (c.value) {
            setenv("QUILLARD", c.value, 1);
        } else {
            unsetenv("QUILLARD");
        }
        EXPECT_EQ(dos::DataDirectoryFromEnvironment(), c.directory);
    }
    unsetenv("QUILLARD");
}

// Appends one entry named after `tag` under the listing lock, as every writer does.
ReplaceOutcome AppendEntry(const std::string& dir, const std::string& tag) {
    // The callback gets the current listing, empty when there is none yet, and the temporary file
    // that is to replace it. Reading the last number and writing the next one both happen inside
    // this call; done outside the lock, two writers could pick the same number.
    return ReplaceListing(dir, "temporv2.dat", [&](auto& listing, dos::RecordFile& temp) {
        std::int16_t n = 0;
        if (listing) {
            while (!listing->Eof()) {
                ListingEntry e = ReadEntry(*listing);
                WriteEntry(temp, e);
                // Ends up as the number of the last entry. With no listing it stays 0, so the
                // first entry gets number 1.
                n = e.number;
            }
        }
        ListingEntry added;
        added.number = static_cast<std::int16_t>(n + 1);
        added.name = tag;
        WriteEntry(temp, added);
        // True asks for the temporary file to take the listing's place; false would leave the
        // listing unchanged.
        return true;
    });
}

TEST(ReplaceListing, RacingProcessesLoseNoUpdateAndReadersSeeWholeListings) {
    ScratchDir dir;
    constexpr int kWriters = 3, kAppends = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // The child works on a copy of the parent's memory and shares only the directory, so its
        // result comes back through the exit status alone.
        pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < kAppends; ++i) {
                if (AppendEntry(dir.Path(), "w" + std::to_string(w) + "-" + std::to_string(i)) !=
                    ReplaceOutcome::Replaced) {
                    _exit(1);
                }
            }
            // _exit skips destructors and exit handlers, so the child does not tear down its
            // copies of the parent's scratch directory and test run.
            _exit(0);
        }
        children.push_back(pid);
    }
    // While they write, the listing is always there and whole once it first appears.
    bool seen = false;
    int badReads = 0;
    for (int i = 0; i < 2000; ++i) {
        // The size is polled without taking the lock, as a plain reader would. A size that is no
        // multiple of the entry size would mean a half-written listing, and an absent file after a
        // first sighting would mean a gap during the replacement.
        auto size = dos::FileSize(dir / "QUILLARD.BBS");
        if (size) {
            seen = true;
            if (*size % kListingEntrySize != 0) ++badReads;
        } else if (seen) {
            ++badReads;
        }
    }
    // All children must have ended before the final listing is counted.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(badReads, 0);
    dos::RecordFile f = dos::RecordFile::OpenRead(dir / "QUILLARD.BBS", kListingEntrySize);
    // Three writers with 40 appends each leave 120 entries. An update lost to a race would lower
    // the count, and two writers starting from the same listing would upset the numbering or the
    // set of names below.
    ASSERT_EQ(f.Count(), std::uint64_t{kWriters * kAppends});
    std::set<std::string> names;
    for (int i = 1; i <= kWriters * kAppends; ++i) {
        ListingEntry e = ReadEntry(f);
        EXPECT_EQ(e.number, i);
        names.insert(e.name);
    }
    EXPECT_EQ(names.size(), std::size_t{kWriters * kAppends});
    EXPECT_FALSE(dir.Exists("temporv2.dat"));
}

// Writes one record, then fails as a full disk would.
bool FailingWriter(std::optional<dos::RecordFile>&, dos::RecordFile& temp) {
    // Something is already in the temporary file when the error comes, so the cleanup has a partly
    // written file to deal with.
    WriteEntry(temp, ListingEntry{});
    throw dos::RunTimeError(dos::kDiskWriteError, 0, "temp", "No space left on device");
}

TEST(ReplaceListing, DeclinedOrFailedWritesLeaveTheListingAsItWas) {
    ScratchDir dir;
    ASSERT_EQ(AppendEntry(dir.Path(), "first"), ReplaceOutcome::Replaced);
    std::string before = dir.Read("QUILLARD.BBS");
    EXPECT_EQ(ReplaceListing(dir.Path(), "temporv.dat", [](auto&, auto&) { return false; }),
              ReplaceOutcome::Unchanged);
    EXPECT_THROW(ReplaceListing(dir.Path(), "temporv.dat", FailingWriter), dos::RunTimeError);
    EXPECT_EQ(dir.Read("QUILLARD.BBS"), before);
    EXPECT_FALSE(dir.Exists("temporv.dat"));
}

TEST(ReplaceListing, TimesOutWhileAnotherProcessHoldsTheLock) {
    ScratchDir dir;
    // The holder sends one byte through this pipe after its LockListing call, and the parent's
    // read blocks until then, so the append below cannot start too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        auto lock = LockListing(dir.Path());
        char c = 'x';
        (void)!write(ready[1], &c, 1);
        // Far longer than the 0.2 seconds the parent is willing to wait, so the lock is still held
        // when that wait runs out.
        sleep(3);
        _exit(lock ? 0 : 1);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    setenv("QUILLARD_LOCKWAIT", "0.2", 1);
    EXPECT_EQ(AppendEntry(dir.Path(), "late"), ReplaceOutcome::LockTimeout);
    unsetenv("QUILLARD_LOCKWAIT");
    EXPECT_FALSE(dir.Exists("QUILLARD.BBS"));
    kill(holder, SIGKILL);
    // Waits until the holder is really gone, so that its lock is released before the next append
    // is tried.
    waitpid(holder, nullptr, 0);
    // The killed holder's lock died with it.
    EXPECT_EQ(AppendEntry(dir.Path(), "next"), ReplaceOutcome::Replaced);
}

// The names in a directory, "." and ".." left out.
std::set<std::string> NamesIn(const ScratchDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        // Exact spellings are kept, so comparing the whole set catches both a stray temporary file
        // and a changed case.
        names.insert(e.path().filename().string());
    }
    return names;
}

TEST(TextReplacement, TheTargetIsTheOldFileUntilTheNewOneIsWhole) {
    ScratchDir dir;
    dir.Write("Page.html", "old page");
    {
        // Another case of the name replaces the file that is there.
        dos::TextReplacement page(dir / "PAGE.HTML");
        page.Writer().Write("new ");
        page.Writer().Write("page\n");
        EXPECT_EQ(dir.Read("Page.html"), "old page");
        EXPECT_EQ(NamesIn(dir).size(), 2u); // the old file and the temporary one beside it
        page.Commit();
    }
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"Page.html"});
    EXPECT_EQ(dir.Read("Page.html"), "new page\n");

    // Given up before the commit (a failed write on the way): the old file stays, the
    // temporary one goes.
    {
        dos::TextReplacement page(dir / "Page.html");
        page.Writer().Write(std::string(100000, 'x'));
    }
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"Page.html"});
    EXPECT_EQ(dir.Read("Page.html"), "new page\n");

    // A directory that does not exist is path not found, and leaves nothing behind.
    EXPECT_EQ(RunTimeErrorOf([&] { dos::TextReplacement page(dir / "no/page.html"); }), 3);
}

TEST(RecordReplacement, TheTargetIsTheOldFileUntilTheNewOneIsWhole) {
    ScratchDir dir;
    dir.Write("quillard.clr", "OLDCOLOUR");
    {
        // The record size is 9, the length of each string written here, so one Write makes up the
        // whole file.
        dos::RecordReplacement colours(dir / "QUILLARD.CLR", 9);
        colours.File().Write("NEWCOLOUR");
        EXPECT_EQ(dir.Read("quillard.clr"), "OLDCOLOUR");
        colours.Commit();
    }
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"quillard.clr"});
    EXPECT_EQ(dir.Read("quillard.clr"), "NEWCOLOUR");
    {
        dos::RecordReplacement colours(dir / "quillard.clr", 9);
        colours.File().Write("GIVEN UP!");
    }
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"quillard.clr"});
    EXPECT_EQ(dir.Read("quillard.clr"), "NEWCOLOUR");
}

// Descriptors open in this process.
std::size_t OpenDescriptors() {
    // Linux lists the descriptors of the process here, including the one the iterator itself
    // holds. Each count is therefore one too high, which cancels out when two counts are compared.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator{}));
}

TEST(FileMoves, AFileReplacedByAMoveIsWrittenOutAndClosed) {
    ScratchDir dir;
    dir.Write("in1.txt", "one\r\n");
    dir.Write("in2.txt", "two\r\n");
    const std::size_t before = OpenDescriptors();
    {
        dos::TextWriter writer = dos::TextWriter::Create(dir / "first.txt");
        writer.WriteLine("kept line");
        // The assignment must write out the buffered line and close first.txt before the writer
        // takes over the new file; the read on the next line would otherwise miss "kept line".
        writer = dos::TextWriter::Create(dir / "second.txt");
        EXPECT_EQ(dir.Read("first.txt"), "kept line\r\n");
        writer.WriteLine("second");

        dos::TextReader reader = dos::TextReader::Open(dir / "in1.txt");
        // Nothing was read from in1.txt, and the next line must come from in2.txt, not from
        // anything kept of the replaced reader.
        reader = dos::TextReader::Open(dir / "in2.txt");
        std::string line;
        EXPECT_TRUE(reader.ReadLine(line));
        EXPECT_EQ(line, "two");

        dos::RecordFile records = dos::RecordFile::Create(dir / "first.dat", 4);
        records.Write("abcd");
        records = dos::RecordFile::Create(dir / "second.dat", 4);
        EXPECT_EQ(dir.Read("first.dat"), "abcd");
        // One descriptor each for writer, reader and records. Had the three replaced files stayed
        // open, the difference would be 6.
        EXPECT_EQ(OpenDescriptors(), before + 3);
        writer.Close();
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(dir.Read("second.txt"), "second\r\n");
}

TEST(LockWait, SecondsHeldToADayAndANonNumberRefusedByName) {
    struct Case {
        const char* value;
        long long milliseconds; // -1: run-time error 106
    };
    // An empty value means the default of 30 seconds, and blanks around a number are allowed.
    // Negative values become 0, while huge or infinite ones are held to 24 * 60 * 60 * 1000 =
    // 86400000 ms. Text after the number, as in "5s", is an error and not read as 5.
    const Case cases[] = {
        {"", 30000},       {"2.5", 2500}, {" 7 ", 7000}, {"-3", 0},  {"1e30", 86400000},
        {"inf", 86400000}, {"nan", -1},   {"abc", -1},   {"5s", -1},
    };
    for (const Case& c : cases) {
        ::setenv("QUILLARD_LOCKWAIT", c.value, 1);
        if (c.milliseconds < 0) {
            EXPECT_EQ(RunTimeErrorOf([] { dos::LockWait(); }), dos::kBadNumericFormat) << c.value;
        } else {
            EXPECT_EQ(dos::LockWait().count(), c.milliseconds) << c.value;
        }
    }
    ::unsetenv("QUILLARD_LOCKWAIT");
    EXPECT_EQ(dos::LockWait().count(), 30000);
}

TEST(PrivateDirectory, ADirectorySwappedForALinkIsNotFollowedWhenRemoved) {
    ScratchDir shared;
    ScratchDir victim;
    victim.Write("keep", "kept");
    // No temporary directory to be had: made in the fallback, a directory others may write.
    const std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", (shared / "none").c_str(), 1);
    // Held in an optional so that reset() can run the destructor, and with it the removal, right
    // after the swap.
    std::optional<dos::PrivateDirectory> made(dos::PrivateDirectory::Make(shared.Path()));
    // Restored before the assertion below, which may leave the test early.
    savedTmp.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", savedTmp.c_str(), 1);
    ASSERT_EQ(made->Path().rfind(shared.Path(), 0), 0u) << made->Path();
    // Another writer of that directory renames it away and puts a link to elsewhere in its place.
    const std::string name = made->Path().substr(0, made->Path().size() - 1);
    std::filesystem::rename(name, shared / "moved");
    std::filesystem::create_directory_symlink(victim.Path(), name);
    made.reset();
    // Removal that followed the link would have deleted this file.
    EXPECT_EQ(victim.Read("keep"), "kept");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name)));
}

} // namespace
