/*
 * Checks RenumberListing on real files: a QUILLARD.BBS is put into a scratch directory, the tool
 * runs on that directory, and the console text, the listing and any leftover work file are looked
 * at. The tool drops blank names and repeats of the name kept before, then numbers what is left
 * from 1. A listing it cannot rewrite as a whole must keep its exact bytes. The console is started
 * before the tool runs, because the messages are read back from its captured output.
 */
#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "listing/listing.h"
#include "listing_files.h"
#include "platform/console.h"
#include "tools/tool.h"

namespace {

// Only for listings the tool accepts, since it expects the DONE line. The sysop in each summary
// tells which of two equal names survived.
std::vector<std::string> Renumbered(const std::vector<ListingEntry>& entries) {
    ScratchDir dir;
    WriteListingFile(dir / "QUILLARD.BBS", entries);
    console::StartForTest("");
    RenumberListing(dir.Path());
    EXPECT_NE(console::TakeOutput().find(">>>> DONE! <<<<"), std::string::npos);
    EXPECT_FALSE(dir.Exists("temporv.dat"));
    return Summary(ReadListingFile(dir / "QUILLARD.BBS"));
}

TEST(Renumber, NeighbourRule) {
    struct Case {
        const char* what;
        std::vector<ListingEntry> in;
        std::vector<std::string> out;
    };
    // In the third case " Blank" goes for its leading blank, so "alpha" is compared with "Alpha",
    // the last name kept, and goes too; Gamma then gets number 2, not 4.
    const Case cases[] = {
        {"a repeat of the name before, by name key, goes",
         {Named("Alpha Board", "a"), Named("ALPHA BOARD ", "b"), Named("Beta", "c")},
         {"1 Alpha Board/a", "2 Beta/c"}},
        {"equal names that are not neighbours stay",
         {Named("Alpha", "a"), Named("Beta", "b"), Named("alpha", "c")},
         {"1 Alpha/a", "2 Beta/b", "3 alpha/c"}},
        {"a blank name goes and the next is compared with the one before it",
         {Named("Alpha", "a"), Named(" Blank", "b"), Named("alpha", "c"), Named("Gamma", "d")},
         {"1 Alpha/a", "2 Gamma/d"}},
        {"an empty name goes like a blank one",
         {Named("", "a"), Named("Alpha", "b"), Named("", "c"), Named("Beta", "d")},
         {"1 Alpha/b", "2 Beta/d"}},
        {"numbers are given anew",
         {Named("A", "a"), Named("B", "b"), Named("C", "c")},
         {"1 A/a", "2 B/b", "3 C/c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Renumbered(c.in), c.out) << c.what;
}

TEST(Renumber, CleanListingComesOutTheSame) {
    ScratchDir dir;
    ListingEntry full = Named("Orvan`s Place", "Jane Doe");
    full.location = "Millbrook, NY";
    full.phone = "(555)010-4477";
    full.networks = "FidoNet";
    full.comments = {"one", "two", "three"};
    full.poster = "JOHN SMITH";
    // The numbers must already be 1 and 2, as the tool would give them, or the byte comparison
    // below would fail.
    full.number = 1;
    ListingEntry second = Named("Zed");
    second.number = 2;
    WriteListingFile(dir / "QUILLARD.BBS", {full, second});
    std::string before = dir.Read("QUILLARD.BBS");
    console::StartForTest("");
    RenumberListing(dir.Path());
    EXPECT_EQ(dir.Read("QUILLARD.BBS"), before);
}

TEST(Renumber, EmptyOrMissingListingIsLeftAlone) {
    ScratchDir dir;
    console::StartForTest("");
    RenumberListing(dir.Path());
    EXPECT_NE(
        console::TakeOutput().find("!! The File: " + dir.Path() + "QUILLARD.BBS was not found !!"),
        std::string::npos);
    EXPECT_FALSE(dir.Exists("QUILLARD.BBS"));
    EXPECT_FALSE(dir.Exists("temporv.dat"));

    // An empty file, unlike a missing one, is found, here under a lower-case name, but has no
    // entries. It must neither be deleted nor reported as done.
    dir.Write("quillard.bbs", "");
    RenumberListing(dir.Path());
    std::string out = console::TakeOutput();
    EXPECT_NE(out.find("nothing to renumber"), std::string::npos);
    EXPECT_EQ(out.find("DONE"), std::string::npos);
    EXPECT_TRUE(dir.Exists("quillard.bbs"));
    EXPECT_EQ(dir.Read("quillard.bbs"), "");
    EXPECT_FALSE(dir.Exists("temporv.dat"));
}

TEST(Renumber, AListingItCannotRewriteWholeIsRefusedUnchanged) {
    // 32768 distinct names: numbered on, the last would be -32768.
    std::string tooMany;
    // The bound is inclusive, which gives one entry more than the limit. The names differ so that
    // the neighbour rule cannot bring the count back under it.
    for (int k = 0; k <= kMaxEntries; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "Board %05d", k);
        ListingRecord record = EncodeEntry(Named(name));
        tooMany.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    const ListingRecord one = EncodeEntry(Named("Alpha"));
    const std::string whole(reinterpret_cast<const char*>(one.data()), one.size());
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // The sizes in the messages follow from the bytes: 452 + 56 = 508 is one whole record and a
    // rest, while 21 + 4 = 25 is less than one record.
    const Case cases[] = {
        {"past 32767 entries", tooMany,
         "!! The listing would pass 32767 entries: renumbering refused, nothing changed !!"},
        {"a record cut short", whole + whole.substr(0, 56),
         "QUILLARD.BBS, 508 bytes) is not whole 452-byte records: 1 whole records and 56 bytes; "
         "nothing changed."},
        {"a text file saved in its place", std::string("Alpha BBS  555-0100\r\n", 21) + "Beta",
         "QUILLARD.BBS, 25 bytes) is not whole 452-byte records: 0 whole records and 25 bytes;"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.Write("QUILLARD.BBS", c.bytes);
        console::StartForTest("");
        EXPECT_EQ(RenumberListing(dir.Path()), kToolRefused) << c.what;
        const std::string out = console::TakeOutput();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << out;
        EXPECT_EQ(out.find("DONE"), std::string::npos) << c.what;
        // Compared inside EXPECT_TRUE so that a failure does not print both files; the first case
        // is 32768 * 452 bytes, over 14 million.
        EXPECT_TRUE(dir.Read("QUILLARD.BBS") == c.bytes) << c.what;
        EXPECT_FALSE(dir.Exists("temporv.dat")) << c.what;
    }
}

} // namespace
