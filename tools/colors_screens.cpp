// The three screens of the colour editor: the chart of the 128 colour values, each cell in its
// own colours; the sample of the door's listing screen, each piece in the colour of the setting
// that the sysop edits for it and labelled with that setting's number; and the help page.
#include <span>

#include "platform/console.h"
#include "tools/colors.h"
#include "tools/colors_input.h"
#include "tools/tool_screen.h"

namespace {

constexpr int kBlack = 0, kBlue = 1, kLightCyan = 11, kYellow = 14, kWhite = 15;
constexpr int kEndOfEntries = 112; // black on light grey, as the door's last page shows it

// One piece of a sample row: the setting whose colour it is drawn in, 0 for the yellow labels.
struct Piece {
    // From 1 to 9 otherwise; SettingOf clamps any other number, so a 10 would be drawn as setting
    // 9.
    int setting;
    // Only a view: the string behind it has to outlive the piece, which is why the composed texts
    // of the sample are named locals.
    std::string_view text;
};

// Writes no line end, so the caller decides whether the row moves on, and leaves the last piece's
// colours set.
void WritePieces(const ColorScheme& scheme, std::span<const Piece> pieces) {
    for (const Piece& piece : pieces) {
        if (piece.setting == 0) {
            console::SetForeground(kYellow);
            console::SetBackground(kBlack);
        } else {
            // Setting numbers follow the screen, not the file, so the byte is looked up through
            // SettingOf.
            SetAttribute(scheme.bytes[SettingOf(piece.setting).byte]);
        }
        console::Write(piece.text);
    }
}

// std::string takes the count first; swapped arguments would still compile, as each converts to
// the other.
std::string Repeat(char character, std::size_t count) {
    return std::string(count, character);
}

} // namespace

// Counts its rows within the window of rows 14-25, which the caller has to set beforehand.
void ShowColourChart() {
    console::SetBackground(kBlack);
    console::ClearScreen();
    console::SetForeground(kYellow);
    console::SetBackground(kBlue);
    console::WriteLine(
        "                   Color Configuration Chart              Version 1.0           ");
    console::SetForeground(kLightCyan);
    console::SetBackground(kBlack);
    // Fixes the cursor wherever the heading left it, so the cells start on window row 3.
    console::GotoXY(1, 2);
    console::WriteLine();
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            // Background in the high digit of base 16: 31 is 16 * 1 + 15, white on blue. The last
            // value is 127.
            int value = 16 * background + foreground;
            std::string number = std::to_string(value);
            console::SetForeground(foreground);
            console::SetBackground(background);
            // Five characters a cell, 7 giving "<  7>", so that 16 cells fill the 80 columns.
            console::Write("<" + std::string(3 - number.size(), ' ') + number + ">");
        }
        // Background 0 is followed by row 4, background 7 by row 11, where the closing rule goes.
        console::GotoXY(1, background + 4);
    }
    console::SetForeground(kLightCyan);
    console::SetBackground(kBlack);
    console::Write(Repeat('\xC4', 80));
}

// Redrawn in full before each menu key, which shows a changed colour at once and also covers the
// help page again.
void ShowSampleListing(const ColorScheme& scheme) {
    DrawFrame(1, 2, 80, 12, kWhite, kBlack);
    // The corner at its end turns down towards the asterisk in row5, so a change of width in one
    // row has to be matched in the other.
    const std::string heading =
        "     BBS Name                  Number        Location     Posted by You\xC4\xBF";
    const std::string rule = Repeat('\xC4', 76);
    const std::string name = PadRight("Orvan`s Place", 23);
    const std::string location = std::string(5, ' ') + "Millbrook, NY"; // right-aligned in 18
    const std::string arrows = " \xC0\xC4\xC4 <6> for HIGLIGHTED TEXT, for Regular Text Color "
                               "\xC0\xC4\xC4\xC4 <7> \xC4\xC4\xC4\xD9";

    // The arrays are named after the screen rows they land on; row 7 is the end-of-entries line,
    // written separately.
    const Piece row3[] = {{0, "<1>"}, {1, heading}};
    const Piece row4[] = {{1, rule}};
    // The widths add up to 5 + 23 + 16 + 18 + 15 = 77, one less than the 78 columns inside the
    // frame.
    const Piece row5[] = {
        {2, "[1]  "}, {3, name}, {4, " (555) 010-4477 "}, {5, location}, {0, "             * "}};
    const Piece row6[] = {{0, "<2>      <3>                       <4>          <5>"}};
    const Piece row8[] = {{6, "[A]"}, {7, "dd BBS "},
                          {6, "[E]"}, {7, "dit BBS "},
                          {6, "[I]"}, {7, "nfo on BBS "},
                          {6, "[S]"}, {7, "earch "},
                          {6, "[N]"}, {7, "uke > Enter Choice: "}};
    const Piece row9[] = {{0, arrows}};
    const Piece row10[] = {
        {0, "<8> "}, {8, "[..........................]"}, {0, " Prompted Fields Color"}};
    const Piece row11[] = {
        {0, "<9> "}, {9, "!!This Is an ERROR MESSAGE!!"}, {0, " Error Message Color"}};

    // The arrays differ in length and so in type; as spans they can share one list.
    for (std::span<const Piece> row :
         {std::span<const Piece>(row3), std::span<const Piece>(row4), std::span<const Piece>(row5),
          std::span<const Piece>(row6)}) {
        WritePieces(scheme, row);
        console::WriteLine();
    }
    SetAttribute(kEndOfEntries);
    console::Write(CentreIn("[End Of Entries]", 76));
    // Keeps the light grey from carrying over to the line end; the next piece sets its own
    // colours.
    SetAttribute(0);
    console::WriteLine();
    for (std::span<const Piece> row : {std::span<const Piece>(row8), std::span<const Piece>(row9),
                                       std::span<const Piece>(row10)}) {
        WritePieces(scheme, row);
        console::WriteLine();
    }
    // The window's last row: a line end would scroll the sample up.
    WritePieces(scheme, row11);
}

bool ShowColourHelp() {
    static constexpr std::string_view kLines[] = {
        "                         Help for Changing Colors",
        "",
        "    Select the Color Setting you would like to change indicated by",
        "    the number within the <>, for example, to change the color of the",
        "    Title, you would enter \"1\" and then use the color codes at the bottom",
        "    of the screen, \"2\" for the Entry Number, \"3\" for the BBS NAME, ",
        "    \"4\" for the BBS number, \"5\" for the Location, \"6\" for the Hilighted",
        "    color, \"7\" for the Regular Text, \"8\" for the Entry Field, and \"9\" for",
        "    the Error Message Color.",
        "",
    };
    // Eleven rows, frame included: ten lines of text and the prompt. One more line would scroll
    // the title away.
    console::Window(1, 2, 80, 12);
    console::SetBackground(kBlack);
    console::ClearScreen();
    console::SetForeground(kYellow);
    for (std::string_view line : kLines) console::WriteLine(line);
    console::Write(CentreIn("Hit <ENTER> to continue...", 79));
    // An empty line counts as an answer. In a script the line end after H only closes that key, so
    // the page needs a further line: "h", an empty line, then "q".
    return EditorLine().has_value();
}
