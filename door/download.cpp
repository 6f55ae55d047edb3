// The D command: the listing written as a detailed text file (complete, or the entries that meet
// the active search), packed by an archiver and sent by a protocol program as QUILLARD.XFR
// declares them. Both are outside programs, started directly on the caller's link by the door
// kit and waited for.
#include "door/door.h"
#include "door/transfer_definitions.h"

namespace {

constexpr std::string_view kMakerNotice = "Created by QUILLARD.EXE v3.30 - the Quillard Team";

int ErrorForeground() {
    return RoleColor(kErrorMessageColor).foreground;
}

// Waits for a key, upper-cased, that `accepts` takes; nothing is echoed.
template <typename Accepts>
char ReadChoice(Accepts accepts) {
    for (;;) {
        GiveUpTimeSlice();
        const char key =
            static_cast<char>(UpperChar(static_cast<unsigned char>(doorkit::ReadKey())));
        if (accepts(key)) return key;
    }
}

// The digit 1 to `count`, as a 0-based index; -1 for any other key.
int MenuIndex(char key, std::size_t count) {
    if (key < '1' || key > '9') return -1;
    const auto index = static_cast<std::size_t>(key - '1');
    return index < count ? static_cast<int>(index) : -1;
}

void ShowMenuBar(std::string_view title) {
    PutLine(4, 15, doorkit::CentreFill(title, 40));
    doorkit::NewLine();
}

void ShowMenuItem(std::size_t index, std::string_view name) {
    PutText(kHighlightedTextColor, "[" + std::to_string(index + 1) + "]");
    PutLine(kRegularTextColor, " " + std::string(name));
}

// Where the download's files are made: a private directory, so that no other user of a shared
// directory can swap a file between its writing and its packing or sending. The programs run
// there and are handed bare names, so the caller receives the file under the name it always had.
// Removed with everything in it when the download ends, whatever ends it.
struct Workspace {
    dos::PrivateDirectory directory;
    std::string name; // the last part of the /L= base name
    std::chrono::system_clock::time_point since;

    std::string PathOf(std::string_view file) const { return directory.Path() + std::string(file); }
    // The file made in this call under `file` in any capitals (zip writes ".zip"), as a bare name.
    std::optional<std::string> Made(std::string_view file) const {
        const std::optional<std::string> made = dos::FindFileMadeSince(PathOf(file), since);
        if (!made) return std::nullopt;
        return made->substr(directory.Path().size());
    }
};

// The last part of a path typed with slashes or backslashes.
std::string LastPart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The directory part of the /L= base name, where the workspace goes when the system's temporary
// directory takes none.
std::string DirectoryPart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? "" : path.substr(0, slash + 1));
}

// The name the caller and the sysop are told: the last part of the /L= base name with the
// file's extension. Where the server keeps it is none of the caller's business.
std::string ShownName(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    return LastPart(Door().ListingBaseName) +
           std::string(dot == std::string_view::npos ? "" : file.substr(dot));
}

// Runs an archiver or protocol in the workspace with the file after its parameters. A program
// that cannot be started is told to the caller and the sysop; the download goes on without it.
void RunTransferProgram(const TransferEntry& entry, const std::string& file,
                        const Workspace& work) {
    if (!entry.HasCommand) return;
    if (!doorkit::RunProgram(entry.Program, TransferCommandLine(entry, file),
                             work.directory.Path())) {
        PutLine(kErrorMessageColor,
                "ERROR! Inform Sysop that " + entry.Program + " could not be started!");
        doorkit::Delay(2000);
    }
}

// Asks complete or searched while a search is active; true for the complete listing.
bool AskCompleteListing() {
    PutLine(kRegularTextColor, "Would you like to download the COMPLETE or the Searched listing?");
    doorkit::NewLine();
    PutText(kHighlightedTextColor, "[1]");
    PutLine(kRegularTextColor, " Complete Listing");
    PutText(kHighlightedTextColor, "[2]");
    PutLine(kRegularTextColor, " Searched Listing");
    doorkit::NewLine();
    PutText(kRegularTextColor, "Enter Choice: ");
    const bool complete = ReadChoice([](char key) { return key == '1' || key == '2'; }) == '1';
    PutText(kHighlightedTextColor, complete ? "Complete Listing" : "Searched Listing");
    doorkit::NewLine();
    return complete;
}

// The archive menu; yields the file to send afterwards, a bare name in the workspace.
std::string OfferArchive(const std::vector<TransferEntry>& archivers, const std::string& text,
                         const Workspace& work) {
    ShowMenuBar("Available Archive Formats");
    for (std::size_t k = 0; k < archivers.size(); ++k) ShowMenuItem(k, archivers[k].Name);
    doorkit::NewLine();
    PutText(kRegularTextColor, "Choose a Archive Format or [N]one: ");
    const char key =
        ReadChoice([&](char key) { return key == 'N' || MenuIndex(key, archivers.size()) >= 0; });
    std::string fileToSend = text;
    if (key == 'N') {
        PutLineFg(ErrorForeground(), "   No Archiving Selected!");
    } else {
        const TransferEntry& archiver = archivers[MenuIndex(key, archivers.size())];
        PutLineFg(ErrorForeground(), " >> " + archiver.Name + " Format Selected <<");
        fileToSend = work.name + "." + archiver.Name;
        if (const auto made = work.Made(text)) RunTransferProgram(archiver, *made, work);
    }
    doorkit::NewLine();
    return fileToSend;
}

void OfferProtocol(const std::vector<TransferEntry>& protocols, const std::string& fileToSend,
                   const Workspace& work) {
    ShowMenuBar("Available Protocols");
    for (std::size_t k = 0; k < protocols.size(); ++k) ShowMenuItem(k, protocols[k].Name);
    doorkit::NewLine();
    PutText(kRegularTextColor, "Choose a Protocol or [Q]uit: ");
    const char key =
        ReadChoice([&](char key) { return key == 'Q' || MenuIndex(key, protocols.size()) >= 0; });
    if (key == 'Q') {
        PutLine(kErrorMessageColor, "  Download Aborted!");
        doorkit::Delay(1000);
        return;
    }
    const TransferEntry& protocol = protocols[MenuIndex(key, protocols.size())];
    PutLineFg(ErrorForeground(), " >> " + protocol.Name + " Protocol <<");
    PutLine(kErrorMessageColor, "Start Download on your communication program NOW!");
    // Only a file made in this call is sent, in whatever capitals the archiver wrote it; anything
    // else is left to the "not made" report below.
    if (const auto made = work.Made(fileToSend)) RunTransferProgram(protocol, *made, work);
    // The protocol program had the line; the kit takes it back.
    doorkit::FossilPresent();
}

// In local mode there is no caller's program to receive the file, and a protocol program would
// write its bytes onto the sysop's screen: the sysop is shown where the file is instead.
void ShowLocalFile(const std::string& fileToSend, const Workspace& work) {
    // Only a file made in this call; otherwise the "not made" report below says so.
    const std::optional<std::string> made = work.Made(fileToSend);
    if (!made) return;
    PutLine(kRegularTextColor, "Local mode: no protocol is run. The file to send is");
    PutLine(kHighlightedTextColor, work.PathOf(*made));
    PutText(kRegularTextColor, "Hit a Key!! (the file is removed then) ");
    GiveUpTimeSlice();
    doorkit::ReadKey();
    doorkit::NewLine();
}

} // namespace

void WriteListingText(const SearchCriteria& criteria, bool complete, std::string_view baseName) {
    const DoorState& door = Door();
    std::optional<dos::RecordFile> listing =
        dos::RecordFile::TryOpenRead(DataFilePath(kListingFileName), kListingEntrySize);
    if (!listing) {
        doorkit::WriteLocalLine("QUILLARD.BBS not found in directory : " + door.DataDirectory +
                                "!!");
        return;
    }
    dos::TextWriter out =
        dos::TextWriter::Create((baseName.empty() ? door.ListingBaseName : std::string(baseName)) +
                                (complete ? ".LST" : ".SCH"));
    out.WriteLine(";" + doorkit::CentreText("BBS Listing from " + doorkit::Call().BbsName, 79));
    out.WriteLine(";" + doorkit::CentreText(kMakerNotice, 79));
    out.WriteLine(";");
    const int active = complete ? 0 : ActiveSwitchCount(criteria);
    // Tested before each read: a listing that another node emptied gives the header alone.
    while (!listing->Eof()) {
        const ListingEntry entry = ReadEntry(*listing);
        if (complete || MatchesCriteria(entry, criteria, active, UpperText)) {
            // The BBS shows this file to callers as it is.
            WriteDetailedEntryBlock(out, VisibleEntry(entry));
        }
    }
    listing->Close();
    out.Close();
    doorkit::WriteLocalLine();
}

void DownloadListing(const SearchCriteria& criteria, bool searchOff) {
    const DoorState& door = Door();
    const doorkit::CallData& call = doorkit::Call();
    const std::string name = LastPart(door.ListingBaseName);
    // The archiver runs in the workspace: *F is the base name there.
    const std::optional<TransferDefinitions> definitions = ReadTransferDefinitions(
        DataFilePath("QUILLARD.XFR"), {call.PortNumber, call.SpeedText, name});
    if (!definitions) {
        PutLine(kErrorMessageColor,
                "ERROR! Inform Sysop that no Protocol Definitions are Declared!");
        doorkit::Delay(2000);
        return;
    }

    ShowScreenTitle(5);
    doorkit::NewLine();
    const bool complete = searchOff || AskCompleteListing();
    const Workspace work{dos::PrivateDirectory::Make(DirectoryPart(door.ListingBaseName)), name,
                         std::chrono::system_clock::now()};
    WriteListingText(criteria, complete, work.PathOf(name));
    const std::string text = name + (complete ? ".LST" : ".SCH");
    std::string fileToSend = text;
    if (!definitions->Archivers.empty())
        fileToSend = OfferArchive(definitions->Archivers, text, work);

    PutLineFg(ErrorForeground(), "BBS Listing file to be transferred: " + ShownName(fileToSend));
    doorkit::NewLine();
    if (call.LocalMode) {
        ShowLocalFile(fileToSend, work);
    } else {
        OfferProtocol(definitions->Protocols, fileToSend, work);
    }

    // An archiver that wrote nothing under the expected name, or a listing that was not there
    // to write, leaves nothing to send: the caller is told and the door goes on. The workspace
    // goes with everything in it.
    if (!work.Made(fileToSend)) {
        PutLine(kErrorMessageColor,
                "ERROR! The file to send was not made: " + ShownName(fileToSend));
        doorkit::Delay(2000);
    }
}
