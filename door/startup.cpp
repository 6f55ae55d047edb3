// Start-up: the door kit's settings, the data directory, the command line and the usage screen,
// the colours, the drop file, RIP and DESQview detection, the RIP logo, the banner, and the
// frame around the browser.
#include <cstdio>

#include "door/door.h"

namespace {

constexpr std::string_view kProgramName = "QUILLARD v3.30";
constexpr std::string_view kLogPrefix = "QUILL";
constexpr std::size_t kExitInfoRecordSize = 2363;
constexpr std::size_t kExitInfoRipFlag = 2276;

// A decimal number from -32768 to 32767 after optional leading blanks and a sign; anything else
// (also an empty text) is not a number.
std::optional<std::int16_t> NumberOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // A level past the 16-bit range is no level: wrapped, /S=65535 (meant as "no one") would
    // come out as -1 and let every caller nuke.
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 32768) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 32767) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// Node texts name files: a longer one is no node of any BBS and is not taken.
constexpr std::size_t kLongestNode = 8;

bool IsNodeCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string NodeFromParameter(std::string_view parameter) {
    // "/N=5", "/N5" and "/N:5" all name node 5; the node names the error logs, the exit
    // semaphore and the search result file, so only letters and digits may stand in it, and
    // all of them count: nodes 1000 and 1009 must not share those files.
    std::string_view rest = parameter.size() > 2 ? parameter.substr(2) : std::string_view{};
    if (!rest.empty() && (rest.front() == '=' || rest.front() == ':')) rest.remove_prefix(1);
    if (rest.empty() || rest.size() > kLongestNode) return {};
    for (char c : rest) {
        if (!IsNodeCharacter(c)) return {};
    }
    // Zeros beyond three places are no other node: /N0005 is node 5.
    const bool number = rest.find_first_not_of("0123456789") == std::string_view::npos;
    while (number && rest.size() > 3 && rest.front() == '0') rest.remove_prefix(1);
    // Node 5 gives "005", the same form as the default "001", so its logs sort with the others.
    return std::string(3 - std::min<std::size_t>(rest.size(), 3), '0') + std::string(rest);
}

void ParseCommandLine(const std::vector<std::string>& parameters, DoorState& door) {
    door.UsageWanted = false;
    door.NodeGiven = false;
    door.ListingBaseName.clear();
    door.ListingNameGiven = false;
    doorkit::Call().RipOn = false;
    door.RipDetectionAllowed = true;

    for (const std::string& typed : parameters) {
        const std::string parameter = UpperText(typed);
        // "-S=100" as well as "/S=100": the dash is the habit of Linux command lines.
        if (parameter.size() < 2 || (parameter[0] != '/' && parameter[0] != '-')) continue;
        const std::string_view value =
            parameter.size() > 3 ? std::string_view(parameter).substr(3) : std::string_view{};
        switch (parameter[1]) {
        case 'N': {
            std::string node = NodeFromParameter(parameter);
            if (!node.empty()) {
                door.NodeNumber = node;
                door.NodeGiven = true;
            }
            break;
        }
        case 'S':
            // "/S100" is a slip for "/S=100": skipping three characters would read "00", a
            // level that lets every caller nuke.
            door.MinNukeLevel =
                NumberOf(parameter.size() > 2 && parameter[2] >= '0' && parameter[2] <= '9'
                             ? std::string_view(parameter).substr(2)
                             : value);
            break;
        case 'L':
            // The base name is a path: it keeps the case it was typed in.
            door.ListingBaseName = typed.size() > 3 ? typed.substr(3) : std::string();
            door.ListingNameGiven = true;
            break;
        case 'R':
            if (parameter.size() > 2 && parameter[2] == '+') doorkit::Call().RipOn = true;
            if (parameter.size() > 2 && parameter[2] == '-') doorkit::Call().RipOn = false;
            door.RipDetectionAllowed = false;
            break;
        case '?': door.UsageWanted = true; break;
        default: break;
        }
    }
}

void ShowDoorUsage() {
    using doorkit::WriteLocalLine;
    doorkit::ClearLocalScreen();
    WriteLocalLine();
    WriteLocalLine();
    WriteLocalLine(
        "QUILLARD.EXE: The Foremsot BBS Listing Door                       Version 3.30");
    WriteLocalLine("December 2026, by the Quillard developers");
    WriteLocalLine();
    WriteLocalLine("Command Line Parameters");
    WriteLocalLine();
    WriteLocalLine("QUILLARD.EXE /S=<sec level> /N=<node number> /L=<filename> /R<+/->");
    WriteLocalLine();
    WriteLocalLine(" /S=<sec level>   : Minimum Security level to Nuke a listing");
    WriteLocalLine(" /N=<node number> : Node from which QUILLARD.EXE is run");
    WriteLocalLine(" /L=<filename>    : Name of Listings-");
    WriteLocalLine("                      SEARCHED : filename.SCH");
    WriteLocalLine("                      COMPLETE : filename.LST");
    WriteLocalLine("                      ARCHIVED : filename.(archive type)");
    WriteLocalLine(" /R+              : Forces RIP Graphics ON!");
    WriteLocalLine(" /R-              : Forces RIP Graphics OFF!");
    WriteLocalLine();
}

void LoadColorScheme(DoorState& door) {
    const ColorScheme scheme =
        ReadColorScheme(DataFilePath(kColorFileName)).value_or(kDoorDefaultColors);
    for (std::size_t k = 0; k < kColorSchemeSize; ++k)
        door.Colors[k] = SplitAttribute(scheme.bytes[k]);
}

void DetectRipFromExitInfo() {
    auto file = dos::RecordFile::TryOpenRead("exitinfo.bbs", kExitInfoRecordSize);
    if (!file) return;
    std::vector<unsigned char> record(kExitInfoRecordSize);
    // A file shorter than one record is a run-time error, as the platform reports it.
    file->Read(record.data());
    if (record[kExitInfoRipFlag] != 0) {
        doorkit::Call().RipOn = true;
        doorkit::Call().AnsiOn = true;
    }
    file->Close();
}

void DetectDesqview(DoorState& door) {
    const doorkit::DesqviewVersion version = doorkit::QueryDesqview();
    door.DesqviewPresent = version.Present;
    door.DesqviewMajor = version.Present ? version.Major : 0;
    door.DesqviewMinor = version.Present ? version.Minor : 0;
}

std::string DesqviewText(bool present, std::uint8_t major, std::uint8_t minor) {
    if (!present) return "Desqview not detected...";
    char version[16];
    std::snprintf(version, sizeof version, "%3.2f", major + minor / 100.0);
    return "DesqView version " + std::string(version) + " detected.";
}

void ShowBanner() {
    doorkit::WriteLine(1, 14, 0, "QUILLARD.EXE : The Foremost BBS Listings Door");
    doorkit::WriteLine(0, 11, 0, "Version 3.30");
    doorkit::WriteLine(0, 15, 0, "A shared listing of BBSes, kept by its callers.");
    doorkit::WriteLine(0, 15, 0, "Free software by the Quillard developers.");
}

int RunDoor(int argc, char** argv) {
    DoorState& door = Door();
    doorkit::Init();
    DetectDesqview(door);

    doorkit::ClearLocalScreen();
    door.StartupTextAttribute = doorkit::LocalTextAttribute();

    door.DataDirectory = dos::DataDirectoryFromEnvironment();

    door.NodeNumber = "001";
    const std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseCommandLine(parameters, door);

    // The node's log names are known from here on: a file of the data directory that is not
    // read goes there, never onto standard error, which is the caller's line in remote mode.
    doorkit::Settings& settings = doorkit::Config();
    settings.ProgramName = std::string(kProgramName);
    settings.LogPrefix = std::string(kLogPrefix);
    settings.NodeNumber = door.NodeNumber;
    dos::SetRefusalReport(LogRefusedFile);

    LoadColorScheme(door);

    if (parameters.empty() || door.UsageWanted) {
        ShowDoorUsage();
        return 0;
    }

    settings.OnlineStatusMessage = false;
    settings.ExitHook = Trapexit;

    doorkit::GetDorinfo(door.NodeNumber, "");
    // Without /N the drop file's node counts, in the same form.
    if (!door.NodeGiven && doorkit::Call().Node > 0) {
        door.NodeNumber = NodeFromParameter("/N" + std::to_string(doorkit::Call().Node));
        settings.NodeNumber = door.NodeNumber;
    }

    // A data directory that is not there or cannot be read, or a listing that cannot be read,
    // would pass for an empty listing: the caller would be offered a first entry that cannot be
    // saved. The run-time error ends the door here, its log naming the directory or the file.
    // One that cannot be written would end the door after the first screen, at the search file.
    dos::CheckWritableDataDirectory(door.DataDirectory,
                                    "the door makes its search result file there");
    dos::CheckReadableIfPresent(ListingPath());
    // A lock wait that is not a number ends the door here, not at a caller's save.
    const auto lockWait = dos::LockWait();
    // Before any file of the node is touched: an older door still on it ends first.
    doorkit::ClaimNode(NodeClaimPath());
    // A caller gone while his save waits for the listing is gone now, not after the wait.
    dos::SetLockWaitCheck(doorkit::WatchCall);
    std::string typed;
    for (const std::string& parameter : parameters) typed += " " + parameter;
    doorkit::DebugLog("node " + door.NodeNumber + ", data directory " + door.DataDirectory +
                      ", listing lock wait " + std::to_string(lockWait.count()) +
                      " ms, command line:" + typed);

    if (door.RipDetectionAllowed) {
        if (doorkit::Call().RipGraphics) {
            doorkit::Call().RipOn = true;
            doorkit::Call().AnsiOn = true;
        }
        DetectRipFromExitInfo();
    }

    doorkit::WriteLocalLine(
        DesqviewText(door.DesqviewPresent, door.DesqviewMajor, door.DesqviewMinor));

    if (!doorkit::Call().LocalMode) {
        if (!doorkit::FossilPresent()) {
            doorkit::WriteLocalLine("\aFossil not installed");
            doorkit::Terminate(0);
        }
        doorkit::WriteLocalLine("Fossil Active");
    }

    settings.KeepFossilOpen = true;
    doorkit::SetColor(0, 15, 0);
    settings.StatusLineOn = true;
    doorkit::UpdateStatusLine();
    doorkit::ClearScreen();

    if (doorkit::Call().RipOn) {
        doorkit::ShowRawFile(DataFilePath("BBS_LOGO.RIP"));
        do {
            GiveUpTimeSlice();
        } while (doorkit::ReadKey() != ' ');
    }

    ShowBanner();
    doorkit::Delay(2000);

    RunBrowser();

    settings.StatusLineOn = false;
    doorkit::UpdateStatusLine();
    return 0;
}
