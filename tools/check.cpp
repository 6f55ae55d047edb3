// CHECK: every damaged record of the listing, or of a file given, with its byte offset: length
// bytes beyond their fields (read clamped everywhere) and a partial last record (never read, and
// refused by every rewrite). Exit 1 when there is one, so a nightly job can stop on it.
// CHECK /R repairs the listing through the same locked replace as every rewrite: the whole
// records, their lengths clamped, and the partial tail kept in a side file rather than dropped.
#include "listing/listing.h"
#include "platform/console.h"
#include "tools/renumber.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

constexpr std::string_view kTextNames[kEntryTexts] = {
    "name",  "sysop",    "location",       "phone number",   "software",       "baud rates",
    "hours", "networks", "comment line 1", "comment line 2", "comment line 3", "poster"};

struct Findings {
    std::uint64_t records = 0;
    std::uint64_t damaged = 0;
    std::uint64_t partialBytes = 0;
    std::uint64_t Offset(std::uint64_t record) const { return record * kListingEntrySize; }
    bool Any() const { return damaged > 0 || partialBytes > 0; }
};

std::string DamageLine(std::uint64_t index, const std::vector<OverlongText>& texts) {
    std::string line = "Record " + std::to_string(index + 1) + " at byte " +
                       std::to_string(index * kListingEntrySize) + ":";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        line += (i == 0 ? " " : ", ") + std::string(kTextNames[texts[i].text]) + " length " +
                std::to_string(texts[i].length) + " over " + std::to_string(texts[i].capacity);
    }
    return line;
}

// Reads every whole record, showing a line for each damaged one, and writes it to `repaired`
// with its lengths clamped when one is given; then the line of a partial last record.
Findings ScanRecords(dos::RecordFile& file, dos::RecordFile* repaired) {
    // Damage a check finds fails it, so its lines go where cron's mail comes from too; a
    // repair's lines tell what it mended.
    auto show = [repaired](const std::string& line) {
        if (repaired) {
            console::WriteLine(line);
        } else {
            ShowFailure(line);
        }
    };
    Findings found;
    const auto capacities = EntryTextCapacities();
    ListingRecord record;
    for (; !file.Eof(); ++found.records) {
        file.Read(record.data());
        const std::vector<OverlongText> texts =
            OverlongTexts(record.data(), entry_offset::kName, capacities);
        if (!texts.empty()) {
            ++found.damaged;
            show(DamageLine(found.records, texts));
            for (const OverlongText& text : texts) {
                record[text.offset] = static_cast<unsigned char>(text.capacity);
            }
        }
        if (repaired) repaired->Write(record.data());
    }
    found.partialBytes = dos::FileSize(file.Path()).value_or(0) % kListingEntrySize;
    if (found.partialBytes > 0) {
        show("Partial record at byte " + std::to_string(found.Offset(found.records)) + ": " +
             std::to_string(found.partialBytes) + " bytes, not a whole " +
             std::to_string(kListingEntrySize) + "-byte record");
    }
    return found;
}

std::string Summary(const std::string& path, const Findings& found) {
    std::string line = path + ": " + std::to_string(found.records) + " records";
    if (!found.Any()) return line + ", no damage found.";
    line += ", " + std::to_string(found.damaged) + " damaged";
    if (found.partialBytes > 0) {
        line += ", a partial record of " + std::to_string(found.partialBytes) + " bytes";
    }
    return line + ".";
}

void ShowNotFound(const std::string& path) {
    ShowFailure("!! The File: " + path + " was not found !!");
}

// The partial record's bytes, copied to the side file and flushed before the listing loses them.
void KeepTail(const std::string& listingPath, const Findings& found, const std::string& tailPath) {
    dos::RecordFile bytes = dos::RecordFile::OpenRead(listingPath, 1);
    bytes.Seek(found.Offset(found.records));
    dos::RecordFile tail = dos::RecordFile::Create(tailPath, 1);
    for (std::uint64_t i = 0; i < found.partialBytes; ++i) {
        unsigned char byte = 0;
        bytes.Read(&byte);
        tail.Write(&byte);
    }
    tail.Sync();
    tail.Close();
}

int RepairListing(const std::string& dataDirectory) {
    const std::string tailPath = dos::JoinPath(dataDirectory, kRepairTailName);
    int status = kToolDone;
    bool tailKept = false;
    Findings found;
    std::string listingPath;
    ReplaceOutcome outcome = ReplaceOutcome::Unchanged;
    console::Flush();
    try {
        outcome = ReplaceListing(
            dataDirectory, kRewriteTempName,
            [&](std::optional<dos::RecordFile>& listing, dos::RecordFile& temp) {
                if (!listing) {
                    ShowNotFound(dos::JoinPath(dataDirectory, kListingFileName));
                    status = kToolFileNotFound;
                    return false;
                }
                listingPath = listing->Path();
                found = ScanRecords(*listing, &temp);
                if (!found.Any()) return false;
                if (found.partialBytes == 0) return true;
                if (dos::FileExists(tailPath)) {
                    ShowFailure("!! " + dos::ResolveName(tailPath) +
                                " is there from an earlier repair: move it away first; nothing "
                                "changed !!");
                    status = kToolRefused;
                    return false;
                }
                KeepTail(listingPath, found, tailPath);
                tailKept = true;
                return true;
            },
            DamagedListing::HandOver);
    } catch (...) {
        // The listing keeps its tail: the copy of it goes.
        if (tailKept) dos::DeleteIfExists(tailPath);
        throw;
    }
    if (const int refused = ReportReplaceRefusal(outcome, dataDirectory)) return refused;
    if (status != kToolDone) return status;
    console::WriteLine(Summary(listingPath, found));
    if (outcome != ReplaceOutcome::Replaced) {
        console::WriteLine("Nothing to repair.");
        return kToolDone;
    }
    console::WriteLine("Repaired: " + std::to_string(found.records) + " whole records kept" +
                       (found.damaged > 0 ? ", their lengths clamped to their fields" : "") + ".");
    if (tailKept) {
        console::WriteLine("The partial record's " + std::to_string(found.partialBytes) +
                           " bytes are kept in " + dos::ResolveName(tailPath) + ".");
    }
    return kToolDone;
}

} // namespace

int CheckListing(const std::string& dataDirectory, const std::string& fileName, bool repair) {
    ShowToolHeader();
    ShowCommandTitle(repair ? "REPAIRING THE BBS LISTING" : "CHECKING THE BBS LISTING");
    if (repair && !fileName.empty()) {
        ShowFailure("!! CHECK /R repairs the listing of the data directory only !!");
        return kToolRefused;
    }
    if (repair) return RepairListing(dataDirectory);
    // Readers need no lock: the listing is only ever replaced whole.
    const std::string path =
        fileName.empty() ? dos::JoinPath(dataDirectory, kListingFileName) : fileName;
    dos::CheckReadableIfPresent(path);
    std::optional<dos::RecordFile> file = dos::RecordFile::TryOpenRead(path, kListingEntrySize);
    if (!file) {
        ShowNotFound(path);
        return kToolFileNotFound;
    }
    const Findings found = ScanRecords(*file, nullptr);
    const std::string shownPath = file->Path();
    file->Close();
    if (!found.Any()) {
        console::WriteLine(Summary(shownPath, found));
        return kToolDone;
    }
    ShowFailure(Summary(shownPath, found));
    if (fileName.empty()) ShowFailure("QUILLKIT CHECK /R repairs it.");
    return kToolRefused;
}

namespace {

int RunCheck(const ToolRun& run) {
    // The switch may stand second or third: CHECK /R, or CHECK <file> /R.
    auto isRepair = [](std::string_view parameter) { return UpperCopy(parameter) == "/R"; };
    std::string fileName;
    bool repair = false;
    for (const std::string& parameter : run.Parameters) {
        if (isRepair(parameter)) {
            repair = true;
        } else if (fileName.empty()) {
            fileName = parameter;
        }
    }
    return CheckListing(run.DataDirectory, fileName, repair);
}

} // namespace

extern const ToolCommand kCheckCommand{"CHECK", 11, ToolNeeds::Directory, RunCheck};
