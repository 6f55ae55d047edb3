// IMPORT: merges another listing file, or a text listing read through a template, into the
// listing. Converted entries are sorted in memory; the listing changes in one locked replacement.
#include <algorithm>

#include "listing/listing.h"
#include "platform/console.h"
#include "tools/import.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

enum class ImportMode { ParameterError, Listing, Template, Json };

ImportMode ModeOf(const std::string& modeWord, const std::string& posterName) {
    std::string word = UpperCopy(modeWord);
    ImportMode mode = ImportMode::ParameterError;
    // Tested first, so the two words of old keep their meaning wherever they stand.
    if (word.find("JSON") != std::string::npos) mode = ImportMode::Json;
    if (word.find("QUILLARD") != std::string::npos) mode = ImportMode::Listing;
    // Tested second, so a word holding both means a template.
    if (word.find("TEMPL") != std::string::npos) mode = ImportMode::Template;
    return posterName.empty() ? ImportMode::ParameterError : mode;
}

void ShowImportTitle() {
    ShowToolHeader();
    console::SetBackground(4);
    console::Write(CentreLine("IMPORTING BBS ENTRIES"));
    console::SetBackground(0);
    console::Window(1, 6, 80, 25);
    console::WriteLine();
}

void ShowTextListingMissing(const std::string& name) {
    console::WriteLine();
    console::SetForeground(15);
    console::Write("ABORTING!! The Text File Listing ");
    console::SetForeground(11);
    console::Write("[" + name + "]");
    console::SetForeground(15);
    console::WriteLine(" was not found!");
    console::AlsoToStandardError("ABORTING!! The Text File Listing [" + name + "] was not found!");
}

// The sort with its progress mark in column 50, drawn: plain output has no mark. The terminal
// gets one mark in so many, and the last one: drawing each of millions of comparisons would make
// the screen the slow part.
void SortOnScreen(std::vector<ListingRecord>& records) {
    constexpr long kMarkEvery = 512;
    console::SetForeground(10);
    console::Window(1, 8, 80, 25);
    console::ClearScreen();
    console::Window(1, 8, 80, 24);
    console::Write(">> Sorting Imported Entries.. Please Wait..");
    long marks = 0;
    char last = 0;
    auto show = [](char mark) {
        console::GotoXY(50, 1);
        console::Draw(std::string_view(&mark, 1));
    };
    SortByName(records, [&](char mark) {
        last = mark;
        if (marks++ % kMarkEvery == 0) show(mark);
    });
    if (last != 0) show(last);
    console::Window(1, 9, 80, 24);
    console::SetForeground(15);
}

int ImportTextListing(const std::string& dataDirectory, const std::string& templateName,
                      const std::string& textName, const std::string& posterName, bool quiet) {
    ImportTemplate importTemplate;
    // Files that are there but cannot be read are not reported as not found.
    dos::CheckReadableIfPresent(templateName);
    bool haveTemplate = ReadImportTemplate(templateName, importTemplate);
    dos::CheckReadableIfPresent(textName);
    auto text = dos::TextReader::TryOpen(textName);
    if (!text) {
        ShowTextListingMissing(textName);
        return kToolFileNotFound;
    }
    if (!haveTemplate) {
        text->Close();
        return kToolFileNotFound;
    }
    // Held as stored records: no more memory than the listing file they make.
    MergeSource source{dos::JoinPath(dataDirectory, kConvertedListingName), {}};
    source.quiet = quiet;
    source.records.emplace();
    int status = kToolDone;
    try {
        // The converted file is made anew before the conversion, as the import always did: the
        // last import's file is gone, its pages free again, before the converted records take as
        // many.
        dos::RecordFile converted = dos::RecordFile::Create(source.path, kListingEntrySize);
        ConvertTextListing(*text, importTemplate, posterName, *source.records,
                           {.utf8 = TextListingIsUtf8(textName), .showEntries = !quiet});
        text->Close();
        SortOnScreen(*source.records);
        // Kept for the sysop to look at; the merge takes the sorted entries from memory, so a
        // second import running meanwhile cannot change what this one merges.
        converted.WriteMany(source.records->data(), source.records->size());
        converted.Close();
        status = MergeIntoListing(dataDirectory, source);
    } catch (...) {
        // Kept only beside an import that took place: after a failure on a full disk it would
        // keep the disk full for every later call.
        dos::DeleteIfExists(source.path);
        throw;
    }
    if (status != kToolDone) dos::DeleteIfExists(source.path);
    return status;
}

// A JSON listing is read whole before the lock is taken: a file larger than any listing's export
// could be is refused unread, and a faulty one changes nothing.
constexpr std::uint64_t kMaxJsonBytes = 256ull << 20;

int ImportJsonListing(const std::string& dataDirectory, const std::string& fileName,
                      const std::string& posterName, bool quiet) {
    dos::CheckReadableIfPresent(fileName);
    const std::string aborting = "ABORTING! The SOURCE File to IMPORT: [" + fileName + "]";
    auto size = dos::FileSize(fileName);
    auto reader = size ? dos::TextReader::TryOpen(fileName) : std::nullopt;
    if (!reader) {
        ShowFailure(aborting + " was not found!");
        return kToolFileNotFound;
    }
    if (*size > kMaxJsonBytes) {
        reader->Close();
        ShowFailure(aborting + " is too large for a JSON listing!");
        return kToolRefused;
    }
    // Its lines joined again by line feeds, which JSON reads as any blank between values.
    std::string text, line;
    text.reserve(*size);
    while (reader->ReadLine(line, kMaxJsonBytes)) {
        text += line;
        text += '\n';
    }
    reader->Close();
    JsonListing listing = ReadJsonListing(text, posterName);
    if (listing.fault) {
        // Two lines, so that the place stays whole on an 80-column screen.
        ShowFailure(aborting + " is not a JSON listing:");
        ShowFailure("line " + std::to_string(listing.fault->line) + ", column " +
                    std::to_string(listing.fault->column) + ": " + listing.fault->what);
        return kToolRefused;
    }
    // In name-key order as the merge needs, as a listing-mode source is sorted.
    SortByName(listing.records);
    MergeSource source{fileName, {}};
    source.records = std::move(listing.records);
    source.quiet = quiet;
    return MergeIntoListing(dataDirectory, source);
}

} // namespace

int ImportEntries(const std::string& dataDirectory, const std::string& modeWord,
                  const std::string& sourceName, const std::string& posterName, bool quiet) {
    ShowImportTitle();
    std::string poster = posterName;
    std::replace(poster.begin(), poster.end(), '_', ' ');
    switch (ModeOf(modeWord, poster)) {
    case ImportMode::Listing: {
        dos::CheckReadableIfPresent(sourceName);
        // A source that is not whole records (a text file named by mistake, a copy cut short)
        // would come in as garbage entries: refused, as the listing itself is.
        const std::optional<std::uint64_t> size = dos::FileSize(sourceName);
        if (size && *size % kListingEntrySize != 0 && dos::FileExists(sourceName)) {
            ShowFailure("ABORTING! The SOURCE File to IMPORT: [" + sourceName + "] is not whole " +
                        std::to_string(kListingEntrySize) + "-byte records (" +
                        std::to_string(*size) + " bytes)!");
            return kToolRefused;
        }
        return MergeIntoListing(dataDirectory, MergeSource{sourceName, {}, {}, quiet});
    }
    case ImportMode::Template:
        return ImportTextListing(dataDirectory, modeWord, sourceName, poster, quiet);
    case ImportMode::Json: return ImportJsonListing(dataDirectory, sourceName, poster, quiet);
    case ImportMode::ParameterError: break;
    }
    ShowFailure("!! Incorrect Command Line Parameters, Please Try again!");
    if (poster.empty()) {
        ShowFailure("!! You Need to Designate a /P=<Poster Name> on the COMMAND LINE!!");
    }
    return kToolRefused;
}

namespace {

int RunImport(const ToolRun& run) {
    // /Q for cron: the summary lines alone, not one or two lines per entry.
    return ImportEntries(run.DataDirectory, run.TextName, run.SearchFileName, run.PosterName,
                         ToolOption(run, 'Q').has_value());
}

} // namespace

extern const ToolCommand kImportCommand{"IMPORT", 4, ToolNeeds::Listing, RunImport};
