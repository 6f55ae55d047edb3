/*
 * Checks how the tool's words become a run: ReadToolParameters turns the arguments into a command
 * code, file names and a poster, and ToolOption looks up lettered options in its result.
 * ReadSearchCriteria turns a search file into criteria, or into the list-everything case when
 * there is no such file. The usage text is checked twice, as the stream of output and as the rows
 * left in the window.
 */
#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "platform/console.h"
#include "tools/tool.h"

namespace {

// The word is found in any case and anywhere inside the first argument. Where a case holds two
// words the higher code wins: "SHORTLISTING" holds LISTING (3) and SHORTLIST (6) and gives 6,
// "colorsimport" holds IMPORT (4) and COLORS (8) and gives 8.
TEST(ToolDispatch, CommandWordByTheLastWordItContains) {
    struct Case {
        std::vector<std::string> arguments;
        int code;
    };
    const Case cases[] = {
        {{}, 1},
        {{""}, 1},
        {{"help"}, 1},
        {{"SEARCHFILE"}, 2},
        {{"listing"}, 3},
        {{"XLISTINGX"}, 3},
        {{"Import", "quillard"}, 4},
        {{"renumber"}, 5},
        {{"SHORTLIST"}, 6},
        {{"SHORTLISTING"}, 6},
        {{"POSTERSLISTING"}, 7},
        {{"colors"}, 8},
        {{"colorsimport"}, 8},
        {{"html", "page.html"}, 9},
        {{"JSON", "list.json"}, 10},
        // The web words are tested last, so they win over any other word they come with.
        {{"LISTINGJSON"}, 10},
        {{"XHTMLX"}, 9},
        {{"check", "/R"}, 11},
        {{"HTMLCHECK"}, 11},
        {{"verify", "/A", "/T=5"}, 12},
    };
    for (const Case& c : cases) {
        // The first case has no arguments, so there is no element 0 to show.
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(ReadToolParameters(c.arguments).CommandCode, c.code) << shown;
    }
}

TEST(ToolDispatch, Parameters) {
    ToolRun run = ReadToolParameters({"shortlist", "Out.Lst"});
    // The command word is kept upper-cased with a backslash at its end, while the file name keeps
    // its case.
    EXPECT_EQ(run.CommandWord, "SHORTLIST\\");
    EXPECT_EQ(run.TextName, "Out.Lst");
    EXPECT_EQ(run.SearchFileName, "sniggle.sht");
    EXPECT_EQ(run.PosterName, "");

    // An empty second argument still holds its place, so the third stays the search file.
    run = ReadToolParameters({"listing", "", "My.Sch"});
    EXPECT_EQ(run.SearchFileName, "My.Sch");
    // An option in the search file's place names none; a path is still a search file.
    for (const char* third : {"/B=North Star", "-b=x", "/Q"}) {
        EXPECT_EQ(ReadToolParameters({"html", "p.html", third}).SearchFileName, "sniggle.sht")
            << third;
    }
    EXPECT_EQ(ReadToolParameters({"html", "p.html", "/srv/a.sht"}).SearchFileName, "/srv/a.sht");

    struct Case {
        std::string parameter, poster;
    };
    // The poster is what follows the "=", upper-cased. The letter is not compared, so "/X=JOHN"
    // names JOHN; with no "=", or nothing after it, the poster is empty.
    const Case posters[] = {
        {"/p=john_smith", "JOHN_SMITH"}, {"/X=JOHN", "JOHN"}, {"/P=", ""}, {"/P", ""}};
    for (const Case& c : posters) {
        EXPECT_EQ(ReadToolParameters({"import", "quillard", "src", c.parameter}).PosterName,
                  c.poster);
    }
}

TEST(ToolDispatch, SearchFile) {
    ScratchDir dir;
    EXPECT_TRUE(ReadSearchCriteria(dir / "missing.sht").ListAll);

    SearchCriteria criteria;
    criteria.switches[2] = true;
    criteria.keywords[2] = "YORK";
    CriteriaRecord record = EncodeCriteria(criteria);
    // The 176 bytes behind the record must not change the result: only the first record counts.
    dir.Write("find.sht", std::string(record.begin(), record.end()) + std::string(176, 'z'));
    ListingSelection selection = ReadSearchCriteria(dir / "find.sht");
    EXPECT_FALSE(selection.ListAll);
    EXPECT_EQ(selection.Criteria, criteria);

    // A search file shorter than one record is a failed read, not "list everything".
    dir.Write("short.sht", std::string(100, '\0'));
    try {
        ReadSearchCriteria(dir / "short.sht");
        FAIL() << "no run-time error";
    } catch (const dos::RunTimeError& e) {
        EXPECT_EQ(e.Number(), 100);
    }
}

TEST(ToolDispatch, OptionsAfterTheCommandWord) {
    ToolRun run = ReadToolParameters(
        {"html", "page.html", "/b=North Star BBS", "-Q", "/tmp/x.sht", "-B=second", "/X"});
    struct Case {
        char letter;
        // No value means the option was not given; an empty one means it was given without "=".
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {'B', "North Star BBS"}, // the first of two, its letter in either case
        {'b', "North Star BBS"},
        {'Q', ""}, // a bare flag
        {'X', ""},
        {'T', std::nullopt}, // a path is no option
        {'P', std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolOption(run, c.letter), c.value) << c.letter;
    // The command word itself is never an option.
    EXPECT_EQ(ToolOption(ReadToolParameters({"/Q"}), 'Q'), std::nullopt);
}

TEST(ToolUsage, PausesWhenTheWindowIsFullThenShowsTheRest) {
    console::StartForTest("k");
    ShowUsage();
    std::string out = console::TakeOutput();
    const char* inOrder[] = {
        "Command Line Parameters :",
        "QUILLKIT SEARCHFILE",
        " on how to use this function!",
        "                           >>>> HIT A KEY!! <<<",
        "QUILLKIT POSTERS <textname>",
        " to create a text file listing of the each entry`s author or \"poster\"",
        " Color Schemes available.",
        "QUILLKIT HTML <page.html> <search file>",
        " to create a web page of your listing for your BBS's web site.",
        "QUILLKIT JSON <file.json> <search file>",
        " to create a JSON file of your listing for your own scripts and pages.",
    };
    std::size_t at = 0;
    for (const char* text : inOrder) {
        // Each search starts where the last text was found, so the order is checked as well as the
        // presence.
        at = out.find(text, at);
        ASSERT_NE(at, std::string::npos) << text;
    }
    // Fifteen lines came after the pause: it scrolled from the window's last row to row 9.
    EXPECT_EQ(console::RowText(9).substr(0, 47), "                           >>>> HIT A KEY!! <<<");
    // The pause stood on row 24, and 24 - 15 = 9. Rows are compared only as far as the expected
    // text reaches.
    EXPECT_EQ(console::RowText(18).substr(0, 25), " Color Schemes available.");
    EXPECT_EQ(console::RowText(23).substr(0, 70),
              " to create a JSON file of your listing for your own scripts and pages.");
}

} // namespace
