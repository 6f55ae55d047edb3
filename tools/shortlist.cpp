// SHORTLIST and POSTERS: one 78-column line per entry, plain (.ASC) and in the door's colours
// (.ANS), or plain with the posters. A blinking colour (128-255) is written as its steady twin.
#include <array>

#include "listing/listing.h"
#include "platform/console.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

// The ANSI parts of the PC colours 0-15 (intensity and foreground) and 0-7 (background).
constexpr std::array<std::string_view, 16> kForegroundParts = {
    "0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;37;",
    "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;",
};
// The PC numbers blue 1 and red 4 where ANSI has them the other way round, so the codes do not run
// in counting order: entry 1 is 44 and entry 4 is 41.
constexpr std::array<std::string_view, 8> kBackgroundParts = {
    "40", "44", "42", "46", "41", "45", "43", "47",
};

constexpr std::string_view kColumnHeading = ";     BBS NAME                      Number          ";
// Light grey on black ("0;37;40"), written after the last entry so that a terminal showing the
// file is not left in the location colour.
constexpr int kClosingColour = 7;

struct ShortColours {
    // These values stay in use when no colour scheme can be read.
    std::uint8_t name = 13, phone = 11, location = 14;
};

ShortColours ReadShortColours(const std::string& dataDirectory) {
    ShortColours colours;
    if (auto scheme = ReadColorScheme(dos::JoinPath(dataDirectory, kColorFileName))) {
        colours.name = scheme->bytes[kBbsNameColor];
        colours.phone = scheme->bytes[kPhoneNumberColor];
        colours.location = scheme->bytes[kLocationColor];
    }
    return colours;
}

std::string CreatedByLine() {
    return "Created by QUILLKIT.EXE, BBS Accessory Tools for QUILLARD v" +
           std::string(kToolVersion) + std::string(kListingNotice);
}

void WriteHeaders(dos::TextWriter& plain, dos::TextWriter& ansi, ShortListingMode mode) {
    if (mode == ShortListingMode::Posters) {
        plain.WriteLine(";" + std::string(27, ' ') + "Entry Poster Listing");
    } else {
        plain.WriteLine(";" + std::string(29, ' ') + "Short BBS Listing ");
    }
    plain.WriteLine(";;" + CreatedByLine());
    plain.WriteLine(";");
    plain.WriteLine(std::string(kColumnHeading) +
                    (mode == ShortListingMode::Posters ? "Entry Poster" : "Location"));
    // Poster lines go to the plain file alone, so the ANSI file gets no headings in this mode.
    if (mode == ShortListingMode::Posters) return;

    // The heading colours are fixed and do not follow the colour scheme. Each code is written
    // without a line end, so it colours the line that comes next.
    WriteAnsiColour(ansi, AnsiColourCode(14));
    ansi.WriteLine(";" + std::string(29, ' ') + "Short BBS Listing ");
    WriteAnsiColour(ansi, AnsiColourCode(11));
    ansi.WriteLine(";" + CreatedByLine());
    WriteAnsiColour(ansi, AnsiColourCode(12));
    ansi.WriteLine(std::string(kColumnHeading) + "Location");
}

// The texts of a line, straight from a stored record: a short listing decodes no entry, which
// would cost as much as copying the listing.
std::string_view Field(const ListingRecord& record, std::size_t offset, std::size_t capacity) {
    // The view points into the record's own bytes, so it has to be used before the next Read
    // overwrites them.
    return TextView(record.data() + offset, capacity);
}

// Appends to the line without clearing it, which is left to the caller. The widths are 30 + 2 + 14
// + 2 + 30 = 78; the last column is passed in so that locations and posters share one layout.
void PlainLine(std::string& line, const ListingRecord& record, std::string_view last) {
    using namespace entry_offset;
    AppendPadRight(line, Field(record, kName, kNameWidth), 30);
    line += "  ";
    AppendRightAlignCompact(line, Field(record, kPhone, kPhoneWidth), 14);
    line += "  ";
    AppendPadRight(line, last, 30);
}

// The escape sequences of the three colours, made once for the whole listing.
struct ShortEscapes {
    std::string name, phone, location;
};

std::string AnsiEscape(std::uint8_t value) {
    return "\x1b[" + AnsiColourCode(value) + "m";
}

// The visible widths must match PlainLine's; the escapes between the columns take no room on the
// screen. The two blanks after a column come before the next escape and so keep that column's
// background.
void AnsiLine(std::string& line, const ListingRecord& record, const ShortEscapes& escapes) {
    using namespace entry_offset;
    line += escapes.name;
    AppendPadRight(line, Field(record, kName, kNameWidth), 30);
    line += "  ";
    line += escapes.phone;
    AppendRightAlignCompact(line, Field(record, kPhone, kPhoneWidth), 14);
    line += "  ";
    line += escapes.location;
    AppendPadRight(line, Field(record, kLocation, kLocationWidth), 30);
}

} // namespace

std::string AnsiColourCode(std::uint8_t value) {
    // The table knows no blinking backgrounds; such a value shows as the value minus 128.
    int steady = value & 0x7F;
    // The mask leaves 0 to 127, which keeps the foreground within 0 to 15 and the background
    // within 0 to 7, the sizes of the two tables. For example, 31 gives foreground 15 and
    // background 1, "1;37;44", and 142 becomes 14, "1;33;40".
    int foreground = steady % 16;
    int background = steady <= 15 ? 0 : steady / 16;
    // The foreground part brings its own closing semicolon, so the two join directly. Its leading
    // 0 clears the intensity that an earlier bright colour switched on.
    return std::string(kForegroundParts[foreground]) + std::string(kBackgroundParts[background]);
}

void WriteAnsiColour(dos::TextWriter& file, std::string_view code) {
    file.Write("\x1b[" + std::string(code) + "m");
}

int WriteShortListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                      bool listAll, ShortListingMode mode, const std::string& baseName) {
    ShortColours colours = ReadShortColours(dataDirectory);
    ShowToolHeader();
    ShowCommandTitle(mode == ShortListingMode::Short ? "CREATING SHORT BBS LISTING"
                                                     : "CREATING LIST OF EACH ENTRY`S POSTERS");
    // Without a name the files would be the hidden ".ASC" and ".ANS".
    if (baseName.empty()) {
        console::SetForeground(14);
        ShowFailure(mode == ShortListingMode::Short ? kListingUsage : kPostersUsage);
        return kToolRefused;
    }
    // Standard output is one stream and these are two files; "-.ASC" is not what was meant.
    if (baseName == kStandardOutputName) {
        ShowFailure("!! The .ASC and .ANS files need a text name, not - (standard output) !!");
        return kToolRefused;
    }

    auto listing = OpenListingToRead(dataDirectory);
    if (!listing) return kToolFileNotFound;
    dos::TextWriter plain = dos::TextWriter::Create(baseName + ".ASC");
    dos::TextWriter ansi = dos::TextWriter::Create(baseName + ".ANS");
    WriteHeaders(plain, ansi, mode);
    int active = ActiveSwitchCount(criteria);
    const ShortEscapes escapes{AnsiEscape(colours.name), AnsiEscape(colours.phone),
                               AnsiEscape(colours.location)};
    ListingRecord record;
    std::string line;
    while (!listing->Eof()) {
        listing->Read(record.data());
        if (!listAll && !RecordMatchesCriteria(record, criteria, active, UpperAsciiChar)) continue;
        // Bulletins the BBS shows to every caller as they are.
        MaskControlBytes(record);
        line.clear();
        if (mode == ShortListingMode::Posters) {
            PlainLine(line, record, Field(record, entry_offset::kPoster, kPosterWidth));
            plain.WriteLine(line);
        } else {
            PlainLine(line, record, Field(record, entry_offset::kLocation, kLocationWidth));
            plain.WriteLine(line);
            line.clear();
            AnsiLine(line, record, escapes);
            ansi.WriteLine(line);
        }
    }
    listing->Close();
    plain.Close();
    WriteAnsiColour(ansi, AnsiColourCode(kClosingColour));
    ansi.Close();
    console::WriteLine("** The Files: " + baseName + ".ANS/.ASC  have been created!");
    console::WriteLine();
    return kToolDone;
}

namespace {

int RunShortList(const ToolRun& run) {
    ListingSelection selection = ReadSearchCriteria(run.SearchFileName);
    return WriteShortListing(run.DataDirectory, selection.Criteria, selection.ListAll,
                             ShortListingMode::Short, run.TextName);
}

// The posters of every entry: no search file is read.
int RunPosters(const ToolRun& run) {
    return WriteShortListing(run.DataDirectory, {}, true, ShortListingMode::Posters, run.TextName);
}

} // namespace

extern const ToolCommand kShortListCommand{"SHORTLIST", 6, ToolNeeds::Listing, RunShortList};
extern const ToolCommand kPostersCommand{"POSTERS", 7, ToolNeeds::Listing, RunPosters};
