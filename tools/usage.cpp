// The usage screen: the command forms, shown when the command line names no command.
// The first twenty lines fill the window exactly, so the pause comes when it is full.
#include <span>

#include "platform/console.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

// Prints the command forms in two parts with a key press between them. ShowUsage draws the tool
// header, which leaves a text window of 20 rows, then hands each table of coloured lines to
// WriteLines. One entry makes one line on the screen, so the length of a table decides what the
// reader can still see when the output stops.
struct UsageLine {
    int colour;
    std::string_view text;
};

constexpr int kLightRed = 12, kYellow = 14, kCyan = 3, kWhite = 15;

// These 19 entries each end with a line break, which leaves the cursor on row 20 of the window for
// the prompt. One more entry here would scroll the first out of view before a key is hit.
constexpr UsageLine kBeforePause[] = {
    {kLightRed, "Command Line Parameters :"},
    {kLightRed, ""},
    {kYellow, "QUILLKIT SEARCHFILE"},
    {kCyan, " to create a Search Information File, use this parameter ALONE!"},
    {kCyan, ""},
    {kYellow, kListingUsage},
    {kCyan, " to create a listing from your QUILLARD.BBS with/without a search file."},
    {kCyan, " LISTING will create a detailed BBS Listing (TEXTNAME.ASC) and SHORTLIST"},
    {kCyan, " will create TWO listings (TEXTNAME.ANS, TEXTNAME.ASC) which have one"},
    {kCyan, " entry per line including BBS NAME, NUMBER, and LOCATION."},
    {kCyan, ""},
    {kYellow, "QUILLKIT RENUMBER"},
    {kCyan, " to renumber the entries in case the listing gets corrupted."},
    {kYellow, ""},
    {kYellow, "QUILLKIT IMPORT <QUILLARD/TEMPLate> <source file> /P=<Poster_Name>"},
    {kCyan, " to import another QUILLARD.BBS into your own or to IMPORT a TEXT File"},
    {kCyan, " Listing into your QUILLARD.BBS. See the additional Docs for more info"},
    {kCyan, " on how to use this function!"},
    {kCyan, ""},
};

constexpr std::string_view kPause = "                           >>>> HIT A KEY!! <<<";

// No second pause follows, so this table must fit the window too: more than 19 entries would push
// its first form off the top.
constexpr UsageLine kAfterPause[] = {
    {kYellow, kPostersUsage},
    {kCyan, " to create a text file listing of the each entry`s author or \"poster\""},
    {kCyan, " in the file <textname.ASC>. DO NOT INCLUDE THE FILENAME EXTENSION!"},
    {kCyan, ""},
    {kYellow, "QUILLKIT COLORS"},
    {kCyan, " to create a COLOR CONFIGURATION file for QUILLARD to utilize. When"},
    {kCyan, " you run this command, you will be presented with the QUILLARD.CLR"},
    {kCyan, " Editor to change the Color Settings or utilize some of the pre-set"},
    {kCyan, " Color Schemes available."},
    {kCyan, ""},
    {kYellow, "QUILLKIT HTML <page.html> <search file>"},
    {kCyan, " to create a web page of your listing for your BBS's web site."},
    {kYellow, "QUILLKIT JSON <file.json> <search file>"},
    {kCyan, " to create a JSON file of your listing for your own scripts and pages."},
};

void WriteLines(std::span<const UsageLine> lines) {
    for (const UsageLine& line : lines) {
        // The colour stays set after the last line, so ShowUsage picks white itself before the
        // prompt.
        console::SetForeground(line.colour);
        console::WriteLine(line.text);
    }
}

} // namespace

void ShowUsage() {
    ShowToolHeader();
    console::SetBackground(0);
    WriteLines(kBeforePause);
    console::SetForeground(kWhite);
    // Written without a line break, since one on the window's last row would scroll the top line
    // away during the pause.
    console::Write(kPause);
    // At the end of input (a script) the pause passes and the rest of the forms still show.
    console::ReadKey();
    // Ends the prompt's row; otherwise the first form after the pause would start right behind it.
    console::WriteLine();
    WriteLines(kAfterPause);
}
