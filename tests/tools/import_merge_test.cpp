/*
 * Runs the import against real listing files in a scratch directory and judges it by the listing
 * left behind, the console text and the returned code. MergeIntoListing joins a source with
 * QUILLARD.BBS, drops repeated names and numbers the result; ImportEntries comes before it and
 * checks the mode word and the poster, converts a text listing and sorts it. Each test sets up its
 * files and starts the console's test mode before the call, then takes the output and reads the
 * files back.
 */
#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "listing_files.h"
#include "platform/console.h"
#include "tools/import.h"
#include "tools/tool.h"

namespace {

bool Shows(const std::string& out, const std::string& text) {
    return out.find(text) != std::string::npos;
}

// The merge first writes all the equal names, the imported ones in source order and the listed one
// last. Renumbering then keeps the first of each run, so "ALPHA /new" stays while alpha/second and
// Alpha/old go. Seven entries go in and five come out. The blank at the end of "ALPHA " does not
// make it a different key.
TEST(ImportMerge, ImportedEntryReplacesTheOneOfTheSameKey) {
    ScratchDir dir;
    WriteListingFile(dir / "QUILLARD.BBS",
                     {Named("Alpha", "old"), Named("Beta", "old"), Named("Delta", "old")});
    console::StartForTest("");
    EXPECT_EQ(MergeIntoListing(dir.Path(), MergeSource{"",
                                                       std::vector<ListingEntry>{
                                                           Named("ALPHA ", "new"),
                                                           Named("alpha", "second"),
                                                           Named("Charlie", "new"),
                                                           Named("Echo", "new"),
                                                       }}),
              kToolDone);
    EXPECT_EQ(Summary(ReadListingFile(dir / "QUILLARD.BBS")),
              (std::vector<std::string>{"1 ALPHA /new", "2 Beta/old", "3 Charlie/new",
                                        "4 Delta/old", "5 Echo/new"}));
    std::string out = console::TakeOutput();
    EXPECT_TRUE(Shows(out, "ALPHA  saved to file!\nalpha saved to file!\nAlpha saved to file!"));
    EXPECT_TRUE(Shows(out, ">>>> DONE! <<<<"));
    // Neither working file may remain after a successful merge.
    EXPECT_FALSE(dir.Exists("temporv3.DAT"));
    EXPECT_FALSE(dir.Exists("temporv.dat"));
}

TEST(ImportMerge, NoListingAtFirst) {
    ScratchDir dir;
    WriteListingFile(dir / "other.bbs", {Named("Alpha", "a"), Named("Beta", "b")});
    console::StartForTest("");
    // Here the source is a path with {} for the entries, so it is read from a file; the test above
    // gives an empty path and the entries themselves.
    MergeIntoListing(dir.Path(), MergeSource{dir / "other.bbs", {}});
    std::string out = console::TakeOutput();
    EXPECT_TRUE(
        Shows(out, "! Warning! The file >" + dir.Path() +
                       "QUILLARD.BBS< was not found!!\n"
                       "* Creating empty QUILLARD.BBS file to merge with Temporary File\n"));
    EXPECT_EQ(Summary(ReadListingFile(dir / "QUILLARD.BBS")),
              (std::vector<std::string>{"1 Alpha/a", "2 Beta/b"}));
}

TEST(ImportMerge, MissingSourceChangesNothing) {
    ScratchDir dir;
    console::StartForTest("");
    // With no listing either, the listing is made empty, as the warning says.
    EXPECT_EQ(MergeIntoListing(dir.Path(), MergeSource{dir / "none.bbs", {}}), kToolFileNotFound);
    EXPECT_TRUE(Shows(console::TakeOutput(), "ABORTING! The SOURCE File to IMPORT: [" +
                                                 (dir / "none.bbs") + "] was not found!"));
    // Without a terminal the message is on standard error as well.
    EXPECT_EQ(console::TakeErrorOutput(),
              "ABORTING! The SOURCE File to IMPORT: [" + (dir / "none.bbs") + "] was not found!\n");
    EXPECT_EQ(dir.Read("QUILLARD.BBS"), "");
    // Read gives an empty string for an absent file too, so this holds whether the working file is
    // empty or was not made.
    EXPECT_EQ(dir.Read("temporv3.DAT"), "");

    WriteListingFile(dir / "QUILLARD.BBS", {Named("Alpha")});
    // Comparing the raw bytes would show a changed number as well as a changed entry.
    std::string before = dir.Read("QUILLARD.BBS");
    EXPECT_EQ(MergeIntoListing(dir.Path(), MergeSource{dir / "none.bbs", {}}), kToolFileNotFound);
    EXPECT_EQ(dir.Read("QUILLARD.BBS"), before);
}

TEST(ImportMerge, EmptyResultLeavesAnEmptyListing) {
    ScratchDir dir;
    dir.Write("QUILLARD.BBS", "");
    dir.Write("empty.bbs", "");
    console::StartForTest("");
    MergeIntoListing(dir.Path(), MergeSource{dir / "empty.bbs", {}});
    EXPECT_TRUE(Shows(console::TakeOutput(), "nothing to renumber"));
    EXPECT_TRUE(dir.Exists("QUILLARD.BBS"));
    EXPECT_EQ(dir.Read("QUILLARD.BBS"), "");
}

TEST(ImportMerge, ResultPastTheLargestEntryNumberIsRefused) {
    ScratchDir dir;
    std::vector<ListingEntry> entries;
    // Fills the listing to one below the limit, 32766 entries. The five-digit padding makes the
    // names B00000 to B32765 ascend as text, so the file is in name order, and A1 and A2 sort
    // before them all.
    for (int k = 0; k < kMaxEntries - 1; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "B%05d", k);
        entries.push_back(Named(name));
    }
    WriteListingFile(dir / "QUILLARD.BBS", entries);
    std::string before = dir.Read("QUILLARD.BBS");
    console::StartForTest("");

    // Two new names would make 32768: a refusal, before any merged entry is shown as saved.
    EXPECT_EQ(MergeIntoListing(
                  dir.Path(), MergeSource{"", std::vector<ListingEntry>{Named("A1"), Named("A2")}}),
              kToolRefused);
    std::string out = console::TakeOutput();
    EXPECT_TRUE(Shows(out, "32767 entries: import refused, nothing changed"));
    EXPECT_FALSE(Shows(out, "saved to file!"));
    // A refusal has to come before the listing is touched, so its bytes are the same and neither
    // working file exists.
    EXPECT_EQ(dir.Read("QUILLARD.BBS"), before);
    EXPECT_FALSE(dir.Exists("temporv3.DAT"));
    EXPECT_FALSE(dir.Exists("temporv.dat"));

    // What renumbering drops does not count: one new name and a repeat make exactly 32767.
    MergeIntoListing(dir.Path(),
                     MergeSource{"", std::vector<ListingEntry>{Named("A1"), Named("a1")}});
    std::vector<ListingEntry> after = ReadListingFile(dir / "QUILLARD.BBS");
    ASSERT_EQ(after.size(), static_cast<std::size_t>(kMaxEntries));
    // Of the two equal names the first one given, "A1", is kept and leads the listing. The last
    // entry then gets 32767, the largest value a std::int16_t holds.
    EXPECT_EQ(after.front().name, "A1");
    EXPECT_EQ(after.back().number, kMaxEntries);
}

TEST(ImportEntries, ModeWordAndPoster) {
    ScratchDir dir;
    WriteListingFile(dir / "QUILLARD.BBS", {Named("Alpha")});
    std::string before = dir.Read("QUILLARD.BBS");
    struct Case {
        std::string mode, poster;
        std::vector<std::string> shown;
    };
    // A missing poster adds its own message to the one about the parameters, while "listing" is
    // refused even with a poster. With a template as the mode, a template that cannot be found
    // does not end the checks: the missing text file is reported too.
    const Case cases[] = {
        {"quillard",
         "",
         {"!! Incorrect Command Line Parameters, Please Try again!",
          "!! You Need to Designate a /P=<Poster Name> on the COMMAND LINE!!"}},
        {"listing", "JANE", {"!! Incorrect Command Line Parameters, Please Try again!"}},
        {dir / "bbs.templ",
         "JANE",
         {"!! The Template File: " + (dir / "bbs.templ") + " was not found!",
          "ABORTING!! The Text File Listing [" + (dir / "none.txt") + "] was not found!"}},
    };
    for (const Case& c : cases) {
        console::StartForTest("");
        ImportEntries(dir.Path(), c.mode, dir / "none.txt", c.poster);
        std::string out = console::TakeOutput();
        for (const std::string& text : c.shown) EXPECT_TRUE(Shows(out, text)) << out;
        // The two refused modes must stop before the text file is looked for. That file does not
        // exist, so going on would show the ABORTING message.
        if (c.poster.empty() || c.mode == "listing") {
            EXPECT_FALSE(Shows(out, "ABORTING")) << out;
        }
        EXPECT_EQ(dir.Read("QUILLARD.BBS"), before);
    }
}

TEST(ImportEntries, TextListingThroughATemplate) {
    ScratchDir dir;
    WriteListingFile(dir / "QUILLARD.BBS", {Named("Beta", "old"), Named("Zulu", "old")});
    dir.Write("my.TEMPLATE", "BBSNAME:01-01#30\r\nSYSOPNAME:02-01#30\r\n");
    // The entries are out of order on purpose: zulu has to be sorted behind Alpha before the
    // merge.
    dir.Write("list.txt", "; list\r\nzulu\r\nnew\r\nAlpha\r\nnew\r\n");
    console::StartForTest("");
    ImportEntries(dir.Path(), dir / "my.TEMPLATE", dir / "list.txt", "JANE DOE");
    std::vector<ListingEntry> after = ReadListingFile(dir / "QUILLARD.BBS");
    // "zulu/new" takes the place of Zulu/old because case does not count in the key. Beta was only
    // in the listing, so it stays and gets no poster; the poster goes to imported entries alone.
    EXPECT_EQ(Summary(after),
              (std::vector<std::string>{"1 Alpha/new", "2 Beta/old", "3 zulu/new"}));
    EXPECT_EQ(after[0].poster, "JANE DOE");
    EXPECT_EQ(after[1].poster, "");
    // The converted entries stay behind, sorted.
    EXPECT_EQ(Summary(ReadListingFile(dir / "bbs_temp.bbs")),
              (std::vector<std::string>{"0 Alpha/new", "0 zulu/new"}));
    std::string out = console::TakeOutput();
    EXPECT_TRUE(Shows(out, ">> Sorting Imported Entries.. Please Wait.."));
}

} // namespace
