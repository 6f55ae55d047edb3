// The search file creator driven as a script drives it: the 176 bytes it writes, the keys it
// takes and ignores, the form it draws, and the empty file name it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "../support/scratch_dir.h"
#include "listing/listing.h"
#include "platform/console.h"
#include "tools/tool.h"

namespace {

// The record of keywords by search field, each switch on exactly when its keyword is not empty.
std::string Record(const std::map<int, std::string>& keywords) {
    // 8 switch bytes and 8 keyword fields of 21 bytes, a length byte and 20 characters, make 8 + 8
    // * 21 = 176. Starting from zeros means the unused tail of every keyword must be zero in the
    // file too.
    std::string out(176, '\0');
    for (const auto& [field, word] : keywords) {
        out[static_cast<std::size_t>(field - 1)] = 1;
        // Field 3 has its switch at offset 2 and its length byte at 8 + 21 * 2 = 50. Fields must
        // be 1 to 8 and words at most 20 characters, or a word would run into the next field's
        // length byte.
        std::size_t at = 8 + 21 * static_cast<std::size_t>(field - 1);
        out[at] = static_cast<char>(word.size());
        out.replace(at + 1, word.size(), word);
    }
    return out;
}

// The search resumes one character after each hit, so overlapping occurrences would count
// separately.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Runs in the scratch directory: the file name is typed as a sysop types it, relative to the
// current directory.
class SearchFileRun : public ::testing::Test {
  protected:
    ScratchDir dir;
    // Taken while the fixture is constructed, before SetUp changes the directory.
    std::filesystem::path before = std::filesystem::current_path();
    std::string output;

    void SetUp() override { std::filesystem::current_path(dir.Path()); }
    // Runs before the fixture's members are destroyed, so the scratch directory is no longer the
    // current one when dir goes away.
    void TearDown() override { std::filesystem::current_path(before); }

    // Runs the creator with the script after the file name; the file's bytes ("" when none).
    std::string Run(const std::string& afterName, const std::string& name = "s.sch") {
        // Several scripts share one file name, so the file of the previous run has to go first;
        // otherwise a script that saves nothing would be judged by old bytes.
        dos::DeleteIfExists(dir / name);
        console::StartForTest(name + "\n" + afterName);
        CreateSearchFile();
        output = console::TakeOutput();
        // The empty string cannot be mistaken for a saved record, since even a record without
        // keywords is 176 bytes long.
        return dir.Exists(name) ? dir.Read(name) : "";
    }
};

TEST_F(SearchFileRun, TheRecordOfEachScript) {
    struct Case {
        std::string script;
        std::string want; // "" for no file
    };
    // Keywords are stored in capitals and cut at 20 characters, while leading blanks and the byte
    // 0x82 stay as typed. Clearing field 5 must also wipe the letters of WILDCAT, because the
    // expected record is all zeros. Leaving with E, or running out of input, discards keywords
    // already entered.
    const Case cases[] = {
        {"e", ""},
        {"E\n", ""},
        {"s", Record({})},
        {"5\nwildcat\ns", Record({{5, "WILDCAT"}})},
        {"5wildcat\nS\n", Record({{5, "WILDCAT"}})}, // a key and its line run together
        {"5\nwildcat\n5\n\ns", Record({})},          // Enter switches the field off again
        {"3\nYork\n1\nzzz\ns", Record({{1, "ZZZ"}, {3, "YORK"}})},
        {"8\n" + std::string(25, 'f') + "\ns", Record({{8, std::string(20, 'F')}})},
        {"2\n  mixed Case 1-2 \x82\ns", Record({{2, "  MIXED CASE 1-2 \x82"}})},
        {"1\nab\n2\ncd\n3\nef\n4\ngh\n5\nij\n6\nkl\n7\nmn\n8\nop\ns", Record({{1, "AB"},
                                                                              {2, "CD"},
                                                                              {3, "EF"},
                                                                              {4, "GH"},
                                                                              {5, "IJ"},
                                                                              {6, "KL"},
                                                                              {7, "MN"},
                                                                              {8, "OP"}})},
        // Keys that the form does not take are passed over: Enter, Escape, 0, 9, A.
        {"\n\x1b\n0\n9\na\n6\n2400\ns", Record({{6, "2400"}})},
        {"7\nnights\ne", ""},
        // The end of input writes nothing, at the form and at a keyword.
        {"4\n555", ""},
        {"4\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script), c.want) << c.script;
        // A run without a file must also say so on the screen, whichever way it ended.
        if (c.want.empty()) {
            EXPECT_NE(output.find("       !!!   NO SEARCH FILE CREATED   !!!"), std::string::npos)
                << c.script;
        }
    }
}

TEST_F(SearchFileRun, TheFileIsReadBackAsItsCriteria) {
    Run("3\nyork\n1\nbbs\ns");
    auto file = dos::RecordFile::OpenRead(dir / "s.sch", kSearchCriteriaSize);
    CriteriaRecord record;
    file.Read(record.data());
    SearchCriteria criteria = DecodeCriteria(record);
    // Index 0 is field 1, so fields 1 and 3 are on; the five values not listed are false. The
    // fields were typed in the order 3, 1, which has no effect on where they are stored.
    EXPECT_EQ(criteria.switches, (std::array<bool, 8>{true, false, true}));
    EXPECT_EQ(criteria.keywords[0], "BBS");
    EXPECT_EQ(criteria.keywords[2], "YORK");
    EXPECT_NE(output.find("\nSearch File: s.sch Created!!\n\n"
                          "To use this search file, type:  QUILLKIT LISTING <textfile> s.sch\n"
                          "                           or:  QUILLKIT SHORTLIST <textfile> s.sch\n"),
              std::string::npos)
        << output;
}

TEST_F(SearchFileRun, AnExistingFileIsOverwritten) {
    // Longer than a record on purpose: if the file were not cut when opened for writing, 300 - 176
    // = 124 old bytes would remain at its end. Run is not used here because it would delete the
    // file beforehand.
    dir.Write("s.sch", std::string(300, 'x'));
    console::StartForTest("s.sch\n1\nnew\ns");
    CreateSearchFile();
    EXPECT_EQ(dir.Read("s.sch"), Record({{1, "NEW"}}));
}

TEST_F(SearchFileRun, TheFormIsDrawnAfterEveryKeyTakenAndOnlyThen) {
    const std::string rule = "  Search File Parameters ";
    // None of these keys belongs to the form, so the only drawing is the one at the start.
    Run("\n0\n9\nx\n\x1b[A\ne");
    EXPECT_EQ(Count(output, rule), 1);
    // One drawing at the start, one after field 1 gets its keyword and one after it is cleared
    // make 3; the 0 and the final E add none.
    Run("1\na\n1\n\n0\ne");
    EXPECT_EQ(Count(output, rule), 3);
}

TEST_F(SearchFileRun, TheFormOnTheScreen) {
    // The script ends at the form, so the input runs out there and the last drawing stays on the
    // screen, followed by the notice on row 19.
    Run("3\nnew york\n");
    EXPECT_EQ(console::RowText(5).substr(0, 69), "     " + std::string(21, '\xC4') +
                                                     "  Search File Parameters " +
                                                     std::string(18, '\xC4'));
    EXPECT_EQ(console::RowText(6).substr(0, 66),
              "       Key To Press    Field To Search       Keyword to Search For");
    // Field n stands on row 6 + n, so field 3 is on row 9 between fields 1 and 8 on rows 7 and 14.
    // Its star is in column 18, which stays blank for a field that is off.
    EXPECT_EQ(console::RowText(9).substr(0, 56),
              "           [3]   *       LOCATION            ?: NEW YORK");
    EXPECT_EQ(console::RowText(7).substr(0, 48),
              "           [1]           BBS NAME            ?: ");
    EXPECT_EQ(console::RowText(14).substr(0, 48),
              "           [8]           NETWORKS            ?: ");
    EXPECT_EQ(console::RowText(15).substr(0, 70), "     " + std::string(65, '\xC4'));
    EXPECT_EQ(console::RowText(16).substr(0, 62),
              "         \"*\" indicates search is activated for selected field.");
    EXPECT_EQ(console::RowText(18).substr(0, 70),
              "     [1..8] to Change    [S]ave to file and Exit   [E]xit without Save");
    EXPECT_EQ(console::RowText(19).substr(0, 41), "       !!!   NO SEARCH FILE CREATED   !!!");

    struct Colour {
        int column, row, attribute;
    };
    // On row 9 the keyword begins in column 49, and its 8 characters end in column 56; both ends
    // are checked for white on blue, 15 + 16. The brackets of the keys are 11 + 64, bright cyan on
    // red.
    const Colour colours[] = {
        {6, 5, 15},        {8, 6, 14},        {12, 9, 11 + 64},  {14, 9, 11 + 64},
        {18, 9, 11},       {26, 9, 11},       {46, 9, 12},       {48, 9, 12},
        {49, 9, 15 + 16},  {56, 9, 15 + 16},  {6, 18, 11 + 64},  {11, 18, 11 + 64},
        {12, 18, 11},      {26, 18, 11 + 64}, {28, 18, 11 + 64}, {29, 18, 11},
        {52, 18, 11 + 64}, {54, 18, 11 + 64}, {55, 18, 11},
    };
    for (const Colour& c : colours) {
        EXPECT_EQ(console::CellAt(c.column, c.row).attribute, c.attribute)
            << "column " << c.column << " row " << c.row;
    }
    // The title and the name prompt before the form.
    EXPECT_NE(output.find("    Create Search File    "), std::string::npos);
    EXPECT_NE(output.find("Enter Name of Search File to create: "), std::string::npos);
    // The echo shows the keyword as it was typed; the capitals appear only once the form is drawn
    // again.
    EXPECT_NE(output.find("Change Search Field LOCATION (<ENTER> to Disable): new york"),
              std::string::npos);
}

TEST_F(SearchFileRun, AnEmptyNameIsAskedForAgain) {
    // An empty line and a line of blanks are both refused, and the third line is accepted: three
    // prompts, two complaints.
    console::StartForTest("\n   \nnamed.sch\ns");
    CreateSearchFile();
    output = console::TakeOutput();
    EXPECT_EQ(Count(output, "Enter Name of Search File to create: "), 3);
    EXPECT_EQ(Count(output, "A search file needs a name!!"), 2);
    EXPECT_EQ(dir.Read("named.sch"), Record({}));
}

TEST_F(SearchFileRun, AFileThatCannotBeCreatedIsARunTimeError) {
    // The directory does not exist. The script goes on to S, so the test holds whether the file is
    // opened at the name or at the save.
    console::StartForTest("missing/s.sch\ns");
    EXPECT_THROW(CreateSearchFile(), dos::RunTimeError);
}

} // namespace
