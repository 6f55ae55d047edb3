// The text listing of the download: its header, one detailed block per selected entry in
// listing order, and the searched selection made again from the listing.
#include <gtest/gtest.h>

#include "door/door.h"
#include "tests/support/scratch_dir.h"

namespace {

// Writes a small listing of records into a scratch directory, lets WriteListingText turn it into
// text and reads that text back line by line. The flag picks the output: true puts every entry
// into BbsList.LST, false puts the matches into BbsList.SCH. The line counts follow one rule,
// three header lines plus eleven per entry. The paths reach the code under test through the shared
// Door() state, which SetUp prepares before each test.
ListingEntry Entry(std::int16_t number, std::string name, std::string location) {
    ListingEntry e;
    e.number = number;
    e.name = std::move(name);
    e.location = std::move(location);
    e.phone = "555-0100";
    return e;
}

class ListingTextTest : public ::testing::Test {
  protected:
    // The reset comes first, since afterwards it would undo the paths set here. The base name has
    // no extension because the writer adds .LST or .SCH.
    void SetUp() override {
        ResetDoor();
        Door().DataDirectory = dir_.Path();
        Door().ListingBaseName = dir_ / "BbsList";
        doorkit::Call().BbsName = "QUILL POINT BBS";
    }

    void WriteListing(const std::vector<ListingEntry>& entries) {
        // Numbers are written as the entries carry them, so a test must number its entries itself.
        // No entries give an existing but empty listing.
        dos::RecordFile file = dos::RecordFile::Create(dir_ / "QUILLARD.BBS", kListingEntrySize);
        for (const ListingEntry& e : entries) WriteEntry(file, e);
        file.Close();
    }

    std::vector<std::string> Lines(const std::string& name) {
        std::vector<std::string> lines;
        std::string text = dir_.Read(name);
        std::size_t start = 0;
        // Only CR LF ends a line. For "a\r\nb\r\n" start goes from 0 to 3 to 6, the text's size;
        // anything behind the last line end fails the check below.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;) {
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        EXPECT_EQ(start, text.size()) << "the last line has no CR LF";
        return lines;
    }

    ScratchDir dir_;
};

TEST_F(ListingTextTest, OneEntryMakesFourteenLines) {
    WriteListing({Entry(1, "Amber Lantern", "Savannah, GA")});
    WriteListingText(SearchCriteria{}, true);
    std::vector<std::string> lines = Lines("BbsList.LST");
    ASSERT_EQ(lines.size(), 14u);
    const std::string title = "BBS Listing from QUILL POINT BBS";
    // The title is centred in 79 columns: it has 32 characters, and (79 - 32) / 2 gives 23 blanks
    // after the semicolon.
    EXPECT_EQ(lines[0], ";" + std::string((79 - title.size()) / 2, ' ') + title);
    // Only the shape of this line is checked, not its text. The size check guards the two accesses
    // that follow.
    ASSERT_GE(lines[1].size(), 2u);
    EXPECT_EQ(lines[1][0], ';');
    EXPECT_NE(lines[1].back(), ' ');
    EXPECT_EQ(lines[2], ";");
    // Columns keep their blank filling up to the line end: the phone number has 8 characters and 5
    // blanks, 13 in all.
    EXPECT_EQ(lines[3], "BBS Name  : Amber Lantern                  Number    : 555-0100     ");
    EXPECT_EQ(lines[4], "Location  : Savannah, GA                  ");
    EXPECT_EQ(lines[12], ";");
    EXPECT_EQ(lines[13], ";");
}

TEST_F(ListingTextTest, SearchedListingHoldsTheMatchesInListingOrder) {
    // Montr\x82al has a small e-acute; the door's keyword has the capital.
    const std::string montreal = std::string("Montr\x82") + "al, QC";
    WriteListing({Entry(1, "Alpha", "New York, NY"), Entry(2, "Bravo", montreal),
                  Entry(3, "Charlie", "yorktown"), Entry(4, "Delta", "Boston, MA")});
    SearchCriteria york;
    // Switch and keyword share an index, here that of the location. The keyword is upper-case and
    // matches inside a text in any case, so both "New York, NY" and "yorktown" are found.
    york.switches[2] = true;
    york.keywords[2] = "YORK";
    WriteListingText(york, false);
    std::vector<std::string> lines = Lines("BbsList.SCH");
    ASSERT_EQ(lines.size(), 3u + 2 * 11);
    EXPECT_EQ(lines[3].substr(0, 17), "BBS Name  : Alpha");
    EXPECT_EQ(lines[14].substr(0, 19), "BBS Name  : Charlie");
    EXPECT_FALSE(dir_.Exists("BbsList.LST"));

    SearchCriteria accented;
    accented.switches[2] = true;
    accented.keywords[2] = "MONTR\x90";
    WriteListingText(accented, false);
    lines = Lines("BbsList.SCH");
    // The earlier result had 25 lines; 14 show that nothing of it remains.
    ASSERT_EQ(lines.size(), 14u) << "an existing listing text is replaced";
    EXPECT_EQ(lines[3].substr(0, 17), "BBS Name  : Bravo");

    // The complete listing ignores the criteria.
    WriteListingText(york, true);
    EXPECT_EQ(Lines("BbsList.LST").size(), 3u + 4 * 11);
}

TEST_F(ListingTextTest, ControlBytesOfTheEntriesReachTheFileAsQuestionMarks) {
    // The BBS shows this file to callers as it is.
    ListingEntry hostile = Entry(1, "Evil\x1b[2JBoard", "Bell\x07Town\r");
    hostile.comments[0] = "\x1b]0;title\x07 and \x0c";
    WriteListing({hostile});
    WriteListingText(SearchCriteria{}, true);
    std::vector<std::string> lines = Lines("BbsList.LST");
    ASSERT_EQ(lines.size(), 14u);
    // One question mark replaces one byte, so the name still has 13 characters and the columns
    // stay aligned.
    EXPECT_EQ(lines[3].substr(0, 28), "BBS Name  : Evil?[2JBoard   ");
    EXPECT_EQ(lines[4].substr(0, 22), "Location  : Bell?Town?");
    const std::string text = dir_.Read("BbsList.LST");
    EXPECT_NE(text.find("?]0;title? and ?"), std::string::npos);
    // CR is not searched for, as the line ends need it; the one in the location is covered by the
    // check of that line.
    EXPECT_EQ(text.find_first_of("\x1b\x07\x0c"), std::string::npos);
    EXPECT_EQ(dir_.Read("QUILLARD.BBS").find("?"), std::string::npos) << "the listing is kept";
}

TEST_F(ListingTextTest, NoListingWritesNoFileAndAnEmptyOneOnlyTheHeader) {
    // Nothing has written a listing yet at this point, unlike the second half, where one exists
    // without entries.
    WriteListingText(SearchCriteria{}, true);
    EXPECT_FALSE(dir_.Exists("BbsList.LST"));
    WriteListing({});
    WriteListingText(SearchCriteria{}, true);
    EXPECT_EQ(Lines("BbsList.LST").size(), 3u);
}

} // namespace
