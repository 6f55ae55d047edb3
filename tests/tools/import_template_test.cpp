#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "platform/console.h"
#include "tools/import.h"

namespace {

TEST(ImportTemplate, TwoCharacterNumbers) {
    struct Case {
        const char* text;
        int value;
    };
    // A blank or a sign may stand before the digit, but anything after it that is not a digit
    // makes the whole number 0: " 5" is 5, while "5 " and "5#" are 0.
    const Case cases[] = {
        {"02", 2}, {" 5", 5}, {"5", 5}, {"+7", 7}, {"-1", -1}, {"5#", 0},
        {"5 ", 0}, {"ab", 0}, {"", 0},  {"  ", 0}, {"-", 0},   {"1-", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadTemplateNumber(c.text), c.value) << c.text;
}

TEST(ImportTemplate, LinesSetTheirFields) {
    // The values are indexes into ImportTemplate::fields, so the order must match it.
    enum { Name, Sysop, Location, Number, Software, Baud, Hours, Networks, C1, C2, C3 };
    struct Case {
        const char* line;
        std::vector<int> fields; // the fields that the line sets
        // Line, column and length, in that order: "NUMBER:02-20#15" is {2, 20, 15}.
        FieldPlace place;
        // The highest line number set so far, or 0 when the line gives no usable one.
        int height;
    };
    // Each number is the two characters after the first ":", "-" or "#". In "LOCATION:3-10#20" the
    // first is therefore "3-", which reads as 0, while "10" and "20" are whole. In
    // "BAUD_RATES:-1-03#05" the first "-" is followed by "1-", so the column is 0.
    const Case cases[] = {
        {"BBSNAME:01-05#30", {Name}, {1, 5, 30}, 1},
        {"BBSNAME    :01-05#30", {Name}, {1, 5, 30}, 1},
        {"NUMBER:02-20#15", {Number}, {2, 20, 15}, 2},
        {"COMMENTS2:05-01#60", {C2}, {5, 1, 60}, 5},
        {"COMMENTS3 :07-01#60", {C3}, {7, 1, 60}, 7},
        // A digit run into a marker reads as 0; the other numbers still count.
        {"LOCATION:3-10#20", {Location}, {0, 10, 20}, 0},
        // No markers: the line's first two characters, "SO", are read for each.
        {"SOFTWARE", {Software}, {0, 0, 0}, 0},
        // A negative number is kept as a byte; the first "-" is the one inside ":-1".
        {"BAUD_RATES:-1-03#05", {Baud}, {255, 0, 5}, 0},
        // A line past an entry's eleven leaves its field empty and the height alone.
        {"HOURS:12-01#10", {Hours}, {12, 1, 10}, 0},
        {"SYSOPNAME LOCATION:04-01#30", {Sysop, Location}, {4, 1, 30}, 4},
        {"NETWORKS:06-01#60", {Networks}, {6, 1, 60}, 6},
        // Keywords are capitals; COMMENTS needs 1, 2 or 3 as its ninth character.
        {"bbsname:01-05#30", {}, {}, 0},
        {"COMMENTS:05-01#60", {}, {}, 0},
        {"COMMENTS4:05-01#60", {}, {}, 0},
        {" COMMENTS1:05-01#60", {}, {}, 0},
    };
    for (const Case& c : cases) {
        ImportTemplate got;
        ApplyTemplateLine(c.line, got);
        ImportTemplate want;
        // Fields that are not listed keep their default in `want`, so a line that also sets some
        // other field fails the comparison.
        for (int field : c.fields) want.fields[field] = c.place;
        EXPECT_EQ(got.fields, want.fields) << c.line;
        EXPECT_EQ(got.entryHeight, c.height) << c.line;
    }
}

TEST(ImportTemplate, FileGivesTheTallestLine) {
    ScratchDir dir;
    dir.Write("bbs.tpl",
              "; a template\r\nBBSNAME:01-01#30\r\nNUMBER:03-01#13\nCOMMENTS1:02-05#60\r\n");
    console::StartForTest("");
    ImportTemplate t;
    ASSERT_TRUE(ReadImportTemplate(dir / "bbs.tpl", t));
    EXPECT_EQ(t.entryHeight, 3);
    EXPECT_EQ(t.fields[8], (FieldPlace{2, 5, 60}));

    EXPECT_FALSE(ReadImportTemplate(dir / "none.tpl", t));
    EXPECT_NE(console::TakeOutput().find("!! The Template File: " + (dir / "none.tpl") +
                                         " was not found!"),
              std::string::npos);
}

TEST(ImportConvert, FieldsFromTheirLinesAndColumns) {
    ImportTemplate t;
    t.fields[0] = {1, 1, 30};  // name
    t.fields[3] = {2, 20, 15}; // phone
    t.fields[1] = {2, 0, 4};   // sysop: column 0 counts as 1
    t.fields[2] = {1, 40, 10}; // location: past the end of the line
    t.fields[4] = {1, 1, 0};   // software: length 0
    t.fields[5] = {12, 1, 5};  // baud rates: no such line
    t.fields[7] = {3, 1, 80};  // networks: cut to 60
    std::array<std::string, kMaxEntryLines> lines;
    lines[0] = "Orvan`s Place";
    // The phone starts in column 20, after eight letters and blanks of the name and eleven more
    // blanks. Its 14 characters are cut to "(555) 010 447", and without the blanks that is
    // "(555)010447": the final 7 is lost to the cut.
    lines[1] = "Jane Doe           (555) 010 4477";
    lines[2] = std::string(70, 'n');
    ListingEntry e = EntryFromLines(lines, t, std::string(40, 'P'));
    EXPECT_EQ(e.name, "Orvan`s Place");
    // Cut to 13 characters first, then the blanks go: 11 characters are left.
    EXPECT_EQ(e.phone, "(555)010447");
    EXPECT_EQ(e.sysop, "Jane");
    EXPECT_EQ(e.location, "");
    EXPECT_EQ(e.software, "");
    EXPECT_EQ(e.baudRates, "");
    EXPECT_EQ(e.networks, std::string(60, 'n'));
    EXPECT_EQ(e.poster, std::string(35, 'P'));
}

// Converts `text` with a template that places only the name and the sysop, and returns
// "name/sysop/poster" for each entry. Equal line numbers give entries one line high, with the same
// text in both fields.
std::vector<std::string> Converted(const std::string& text, int nameLine, int sysopLine) {
    ScratchDir dir;
    dir.Write("list.txt", text);
    ImportTemplate t;
    t.fields[0] = {static_cast<std::uint8_t>(nameLine), 1, 30};
    t.fields[1] = {static_cast<std::uint8_t>(sysopLine), 1, 30};
    // The places are set directly here, so the height has to be set as well; it tells how many
    // lines make up an entry.
    t.entryHeight = std::max(nameLine, sysopLine);
    // Declared after the directory, the reader is destroyed first, before its file is removed.
    dos::TextReader reader = dos::TextReader::Open(dir / "list.txt");
    std::vector<std::string> out;
    for (const ListingEntry& e : ConvertTextListing(reader, t, "JANE DOE")) {
        out.push_back(e.name + "/" + e.sysop + "/" + e.poster);
    }
    return out;
}

TEST(ImportConvert, EntriesOfATextListing) {
    console::StartForTest("");
    struct Case {
        const char* what;
        std::string text;
        int nameLine, sysopLine;
        std::vector<std::string> entries;
    };
    // A ";" line is skipped only where an entry would begin. With height 2, ";inside" follows Beta
    // and becomes its sysop. In the blank separator case the six lines pair up as Alpha and alice,
    // blank and Beta, bob and blank, so three entries come out instead of two.
    const Case cases[] = {
        {"comment lines between entries are skipped, inside one they are lines",
         "; header\r\nAlpha\r\nalice\r\n;between\r\n;more\r\nBeta\r\n;inside\r\n",
         1,
         2,
         {"Alpha/alice/JANE DOE", "Beta/;inside/JANE DOE"}},
        {"a listing ending mid-entry still gives that entry",
         "Alpha\r\nalice\r\nGamma",
         1,
         2,
         {"Alpha/alice/JANE DOE", "Gamma//JANE DOE"}},
        {"trailing comment lines give no entry",
         "Alpha\r\nalice\r\n;end\r\n;end\r\n",
         1,
         2,
         {"Alpha/alice/JANE DOE"}},
        {"with no line above 1 every line is an entry",
         "Alpha\r\n;x\r\nBeta\r\n\r\n",
         1,
         1,
         {"Alpha/Alpha/JANE DOE", "Beta/Beta/JANE DOE", "//JANE DOE"}},
        {"a blank separator not counted in the height shifts what follows",
         "Alpha\r\nalice\r\n\r\nBeta\r\nbob\r\n\r\n",
         1,
         2,
         {"Alpha/alice/JANE DOE", "/Beta/JANE DOE", "bob//JANE DOE"}},
        {"nothing at all gives nothing", "", 1, 2, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Converted(c.text, c.nameLine, c.sysopLine), c.entries) << c.what;
    }
}

TEST(ImportConvert, ShowsALinePerEntry) {
    console::StartForTest("");
    Converted("Alpha\r\nalice\r\nBeta\r\nbob\r\n", 1, 2);
    std::string out = console::TakeOutput();
    EXPECT_NE(out.find("> Creating a Temporary File from the Textfile- Please Wait.."),
              std::string::npos);
    // Beta is the second entry, so the count shown starts at 1.
    EXPECT_NE(out.find("++ Processing #2: Beta"), std::string::npos);
}

TEST(ImportConvert, AUtf8ListingIsReadByCharactersInCodePage437) {
    console::StartForTest("");
    // The columns of a template count letters: "Café Zürich BBS" takes 15 of them in UTF-8 as in
    // code page 437, and the sysop's column starts after them either way.
    const std::string utf8 = "Caf\xC3\xA9 Z\xC3\xBCrich BBS Zo\xC3\xAB\r\n"
                             "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA BBS        Al\r\n";
    const std::string cp437 = "Caf\x82 Z\x81rich BBS Zo\x89\r\n"
                              "?\xA2"
                              "d? BBS        Al\r\n";
    struct Case {
        const char* what;
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"UTF-8", utf8, true},
        {"UTF-8 after a byte order mark", "\xEF\xBB\xBF" + utf8, true},
        {"code page 437, read byte for byte", cp437, false},
        {"plain ASCII", "Plain Board     Al\r\n", false},
        // Valid UTF-8 but for one byte: code page 437 all through, as the bytes stand.
        {"one stray byte",
         utf8 + "Stra\x94"
                "e\r\n",
         false},
    };
    ScratchDir dir;
    ImportTemplate t;
    t.fields[0] = {1, 1, 15};
    t.fields[1] = {1, 17, 5};
    t.entryHeight = 1;
    for (const Case& c : cases) {
        dir.Write("list.txt", c.text);
        const bool utf8 = TextListingIsUtf8(dir / "list.txt");
        EXPECT_EQ(utf8, c.utf8) << c.what;
        dos::TextReader reader = dos::TextReader::Open(dir / "list.txt");
        std::vector<ListingEntry> entries = ConvertTextListing(reader, t, "X", {.utf8 = utf8});
        // The code page 437 form of the same listing gives the same entries.
        if (!c.utf8 && c.text != cp437) continue;
        ASSERT_EQ(entries.size(), 2u) << c.what;
        EXPECT_EQ(entries[0].name, "Caf\x82 Z\x81rich BBS") << c.what;
        EXPECT_EQ(entries[0].sysop, "Zo\x89") << c.what;
        // Letters the code page lacks are "?", and the columns after them stay in place.
        EXPECT_EQ(entries[1].name, "?\xA2"
                                   "d? BBS       ")
            << c.what;
        EXPECT_EQ(entries[1].sysop, "Al") << c.what;
    }
    EXPECT_FALSE(TextListingIsUtf8(dir / "missing.txt"));
}

} // namespace
