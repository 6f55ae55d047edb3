// Regression tests of what the fuzz targets and the reliability campaigns found: each case is
// the smallest input that showed the fault.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../support/scratch_dir.h"
#include "listing/listing.h"
#include "platform/files.h"
#include "tools/import.h"

namespace {

std::vector<std::string> Keys(const std::string& path) {
    std::vector<std::string> keys;
    dos::RecordFile file = dos::RecordFile::OpenRead(path, kListingEntrySize);
    int number = 0;
    while (!file.Eof()) {
        ListingEntry entry = ReadEntry(file);
        EXPECT_EQ(entry.number, ++number);
        keys.push_back(NameKey(entry.name));
    }
    return keys;
}

ListingEntry Named(std::string name) {
    ListingEntry entry;
    entry.name = std::move(name);
    return entry;
}

// A tab sorts below the blank that fills a name key: "FOO\tBBS" comes before "FOO" in the
// listing, and "FOO " is "FOO" again. Sorted as the unfilled name, the import left the listing
// out of order with the key FOO twice.
TEST(ReliabilityFindings, ImportedNamesWithATabKeepTheListingInNameKeyOrder) {
    ScratchDir dir;
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"FOO", "FOO\tBBS", "FOO ", "BAR"},
          std::vector<std::string>{"a \x01", "a", "A\t", "b"}}) {
        std::vector<ListingEntry> entries;
        for (const std::string& name : names) entries.push_back(Named(name));
        SortByName(entries);
        MergeSource source;
        source.entries = entries;
        dos::DeleteIfExists(dir / "QUILLARD.BBS");
        MergeIntoListing(dir.Path(), source);
        std::vector<std::string> keys = Keys(dir / "QUILLARD.BBS");
        std::vector<std::string> expected = keys;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(keys, expected) << names[0];
    }
}

// A listing-mode import merged its source as it stood: a source out of name-key order left the
// listing out of order, with a key twice.
TEST(ReliabilityFindings, AListingImportOfASourceOutOfOrderKeepsTheListingInOrder) {
    ScratchDir dir;
    auto write = [&](const std::string& name, const std::vector<std::string>& names) {
        dos::RecordFile file = dos::RecordFile::Create(dir / name, kListingEntrySize);
        for (const std::string& entryName : names) WriteEntry(file, Named(entryName));
        file.Close();
    };
    write("QUILLARD.BBS", {"Bravo", "Delta"});
    write("source.bbs", {"Zulu", "Alpha", "Charlie", "alpha "});
    MergeIntoListing(dir.Path(), MergeSource{dir / "source.bbs", {}});
    std::vector<std::string> expected;
    for (const char* name : {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ZULU"}) {
        expected.push_back(NameKey(name));
    }
    EXPECT_EQ(Keys(dir / "QUILLARD.BBS"), expected);
}

// Names without a character below the blank still sort as the tool always sorted them.
TEST(ReliabilityFindings, PlainNamesSortAsBefore) {
    std::vector<ListingEntry> entries;
    for (const char* name : {"zeta", "Alpha ", "ALPHA BOARD", "alpha", "Alpha!", "Alph"}) {
        entries.push_back(Named(name));
    }
    SortByName(entries);
    std::vector<std::string> names;
    for (const ListingEntry& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alph", "alpha", "Alpha ", "ALPHA BOARD", "Alpha!",
                                               "zeta"}));
}

// Past the file size limit the kernel kills a writer with SIGXFSZ unless it is ignored: the
// programs then met a full disk by dying mid-write instead of reporting run-time error 101.
TEST(ReliabilityFindings, AWritePastTheFileSizeLimitIsRunTimeError101) {
    ScratchDir dir;
    pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        const int status = dos::RunMain([&] {
            dos::RecordFile file = dos::RecordFile::Create(dir / "big.dat", kListingEntrySize);
            ListingRecord record{};
            for (int k = 0; k < 10; ++k) file.Write(record.data());
            file.Close();
            return 0;
        });
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), dos::kDiskWriteError);
}

} // namespace
