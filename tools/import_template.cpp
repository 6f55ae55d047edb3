// The import template: which line, column and length of a text listing entry each field takes.
// Keywords are found anywhere in a line, case-sensitive; the numbers follow ":", "-" and "#".
#include <cctype>

#include "platform/console.h"
#include "tools/import.h"
#include "tools/tool_screen.h"

namespace {

struct TemplateKeyword {
    std::string_view word;
    std::size_t field; // index into ImportTemplate::fields; COMMENTS picks 8 to 10 itself
};

constexpr std::size_t kCommentsField = 8;

// In the order the keywords are tested.
constexpr TemplateKeyword kKeywords[] = {
    {"BBSNAME", 0},  {"NUMBER", 3},   {"SYSOPNAME", 1},
    {"LOCATION", 2}, {"SOFTWARE", 4}, {"BAUD_RATES", 5},
    {"NETWORKS", 7}, {"HOURS", 6},    {"COMMENTS", kCommentsField},
};

// The two characters after the first `marker`, or the line's first two when it has none.
std::string_view NumberAfter(std::string_view line, char marker) {
    std::size_t at = line.find(marker);
    return at == std::string_view::npos ? line.substr(0, 2) : line.substr(at + 1, 2);
}

} // namespace

int ReadTemplateNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return 0;
    int value = 0;
    for (; at < text.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) return 0;
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

void ApplyTemplateLine(std::string_view line, ImportTemplate& importTemplate) {
    for (const TemplateKeyword& keyword : kKeywords) {
        if (line.find(keyword.word) == std::string_view::npos) continue;
        std::size_t field = keyword.field;
        if (field == kCommentsField) {
            // The comment number is the ninth character: COMMENTS directly followed by 1 to 3.
            char number = line.size() >= 9 ? line[8] : '\0';
            if (number < '1' || number > '3') continue;
            field += static_cast<std::size_t>(number - '1');
        }
        // Stored as unsigned bytes, as the template's numbers always were (-1 gives 255).
        FieldPlace place{static_cast<std::uint8_t>(ReadTemplateNumber(NumberAfter(line, ':'))),
                         static_cast<std::uint8_t>(ReadTemplateNumber(NumberAfter(line, '-'))),
                         static_cast<std::uint8_t>(ReadTemplateNumber(NumberAfter(line, '#')))};
        importTemplate.fields[field] = place;
        // A line outside an entry's eleven leaves its field empty and does not make entries
        // taller than the eleven lines they can have.
        if (place.line >= 1 && place.line <= kMaxEntryLines &&
            place.line > importTemplate.entryHeight) {
            importTemplate.entryHeight = place.line;
        }
    }
}

bool ReadImportTemplate(const std::string& fileName, ImportTemplate& importTemplate) {
    auto file = dos::TextReader::TryOpen(fileName);
    if (!file) {
        ShowFailure("!! The Template File: " + fileName + " was not found!");
        return false;
    }
    importTemplate = ImportTemplate{};
    std::string line;
    while (file->ReadLine(line, 255)) ApplyTemplateLine(line, importTemplate);
    file->Close();
    return true;
}
