// HTML: the listing as one self-contained web page for the BBS's web site, in the door's colours
// from QUILLARD.CLR. Nothing outside the page is loaded; without scripts it is a plain table,
// with them a filter box narrows the rows. Poster names are left out: the page is public, and the
// BBS's callers' names stay on the BBS.
#include <array>
#include <ctime>

#include "listing/addresses.h"
#include "listing/listing.h"
#include "platform/cp437.h"
#include "tools/tool.h"
#include "tools/verify_results.h"
#include "tools/web_listing.h"

namespace {

// The PC text colours 0-15 as the VGA text mode shows them.
constexpr std::array<std::string_view, 16> kPcColours = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// A colour role as CSS, as SetAttribute shows it: a blinking attribute shows steady.
std::string CssOf(std::uint8_t value) {
    ColorPair pair = SplitAttribute(value);
    return "color:" + std::string(kPcColours[pair.foreground]) +
           ";background:" + std::string(kPcColours[pair.background % 8]);
}

// The columns: header text and grid track. Every row is a grid of the same tracks, sized from
// the window alone, never from the texts: the rows then lay out one by one, and those off the
// screen not at all (content-visibility), which a table of 32,767 rows needs to load in seconds
// rather than in minutes.
struct Column {
    std::string_view heading;
    std::string_view track;
};
constexpr Column kColumns[] = {
    {"No.", "7ch"}, // five digits and the cell's padding
    {"BBS name", "minmax(12ch,2fr)"},
    {"Phone number", "15ch"},
    {"Internet", "minmax(20ch,2.5fr)"},
    {"Location", "minmax(12ch,2fr)"},
    {"Sysop", "minmax(10ch,1.5fr)"},
    {"Software", "minmax(14ch,1.3fr)"},
    {"Baud rate", "minmax(11ch,1fr)"},
    {"Hours", "minmax(10ch,1fr)"},
    {"Networks", "minmax(12ch,2fr)"},
    {"Comments", "minmax(16ch,4fr)"},
};

// The rows go in groups of this many, a tbody each, and the browser skips the groups off the
// screen (content-visibility) rather than each row: with every row its own skipped box, any
// change of a row laid out and hit-tested all 32,767 of them again, 0.2 to 1 s a frame.
constexpr long kRowsPerGroup = 100;

// @role words stand for the colours of the scheme's roles.
constexpr std::string_view kStylesheet =
    R"(body{margin:0;padding:.8em;background:#000;@regular;font:15px/1.35 "DejaVu Sans Mono",Menlo,Consolas,monospace}
h1{font-size:1.3em;margin:0 0 .4em;padding:.2em .4em;@title}
h1 small{font-size:.75em;font-weight:normal}
#filterbar{margin:.4em 0}
#filter{font:inherit;padding:.15em .3em;border:1px solid #555;@prompted}
#count{margin-left:.6em;padding:0 .3em;@highlighted}
#count.none{@error}
table,thead,tbody,caption{display:block}
caption{text-align:left;padding:.2em 0}
thead{position:sticky;top:0;z-index:1;background:#000}
tr{display:grid;grid-template-columns:@tracks}
tbody{content-visibility:auto;contain-intrinsic-size:auto calc(var(--rows,@rows)*3em)}
tbody tr{border-top:1px solid #333}
th{text-align:left;padding:.2em .4em;@title}
td{padding:.2em .4em;white-space:pre-wrap;overflow-wrap:anywhere}
td.n{text-align:right;@number}
td.b{@name}
td.p,td.a{@phone}
td.a a{color:inherit}
td.l{@location}
tbody[hidden],tr[hidden]{display:none}
@media (max-width:700px){
thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}
tr,td{display:block}
tbody{contain-intrinsic-size:auto calc(var(--rows,@rows)*12em)}
tbody tr{margin:0 0 .7em;border:1px solid #555}
td{padding:.1em .5em}
td:empty{display:none}
td.n,td.b{display:inline-block;font-weight:bold}
td::before{@title;margin-right:.5em}
tr[hidden]{display:none}
@labels}
)";

std::string Stylesheet(const ColorScheme& scheme) {
    std::string tracks;
    // A phone's cards: the number and the name head the card, the other cells carry their
    // column's name.
    std::string labels;
    for (std::size_t column = 0; column < std::size(kColumns); ++column) {
        if (column > 0) tracks += ' ';
        tracks += kColumns[column].track;
        if (column < 2) continue;
        labels += "td:nth-child(" + std::to_string(column + 1) + ")::before{content:\"" +
                  std::string(kColumns[column].heading) + "\"}\n";
    }
    auto role = [&](ColorRole r) { return CssOf(scheme.bytes[r]); };
    const std::pair<std::string_view, std::string> words[] = {
        {"@regular", role(kRegularTextColor)},    {"@title", role(kTitleColor)},
        {"@prompted", role(kPromptedFieldColor)}, {"@highlighted", role(kHighlightedTextColor)},
        {"@error", role(kErrorMessageColor)},     {"@number", role(kEntryNumberColor)},
        {"@name", role(kBbsNameColor)},           {"@phone", role(kPhoneNumberColor)},
        {"@location", role(kLocationColor)},      {"@tracks", tracks},
        {"@rows", std::to_string(kRowsPerGroup)}, {"@labels", labels},
    };
    std::string css;
    for (std::size_t at = 0; at < kStylesheet.size();) {
        bool replaced = false;
        if (kStylesheet[at] == '@') {
            for (const auto& [word, value] : words) {
                if (kStylesheet.compare(at, word.size(), word) == 0) {
                    css += value;
                    at += word.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) css += kStylesheet[at++];
    }
    return css;
}

// Finds the rows whose texts contain what is typed, without regard to case or accents. A pass
// yields to the browser every few milliseconds and gives way to the next keystroke, so typing
// never freezes the page; the count is written when the pass is done.
constexpr std::string_view kFilterScript = R"(
(function () {
  var bar = document.getElementById("filterbar"), box = document.getElementById("filter"),
      count = document.getElementById("count"),
      groups = document.getElementById("listing").tBodies, texts = [], shownIn = [], total = 0,
      pass = 0;
  function fold(s) {
    return s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
  }
  for (var g = 0; g < groups.length; g++) {
    var rows = groups[g].rows;
    texts.push([]);
    for (var i = 0; i < rows.length; i++) {
      var cells = rows[i].cells, parts = [];
      for (var j = 0; j < cells.length; j++) parts.push(cells[j].textContent);
      texts[g].push(fold(parts.join("\n")));
    }
    total += rows.length;
  }
  function show() {
    var wanted = fold(box.value.trim()), mine = ++pass, g = 0, shown = 0;
    (function slice() {
      if (mine !== pass) return;
      for (var until = performance.now() + 8; g < groups.length && performance.now() < until; g++) {
        var rows = groups[g].rows, here = 0;
        for (var i = 0; i < rows.length; i++) {
          var hit = texts[g][i].indexOf(wanted) >= 0;
          if (rows[i].hidden === hit) rows[i].hidden = !hit;
          if (hit) here++;
        }
        // A group without a shown row takes no room; off the screen, a group is as high as
        // its shown rows are estimated to be.
        if (shownIn[g] !== here) {
          shownIn[g] = here;
          groups[g].hidden = !here;
          groups[g].style.setProperty("--rows", here);
        }
        shown += here;
      }
      if (g < groups.length) return setTimeout(slice, 0);
      count.textContent = shown + " of " + total + (total === 1 ? " entry" : " entries");
      count.className = shown ? "" : "none";
    })();
  }
  box.addEventListener("input", show);
  bar.hidden = false;
  show();
})();
)";

std::string Today() {
    std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

void Begin(std::string& out, long entries, const ColorScheme& scheme, std::string_view bbsName) {
    const std::string today = Today();
    const std::string count = std::to_string(entries) + (entries == 1 ? " entry" : " entries");
    // "North Star BBS: BBS Listing", the name made safe as every text of the page is.
    std::string heading;
    if (!bbsName.empty()) {
        AppendHtmlText(heading, bbsName);
        heading += ": ";
    }
    heading += "BBS Listing";
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"QUILLKIT ";
    out += kToolVersion;
    out += "\">\n<title>" + heading + " (" + count + ")</title>\n<style>\n" + Stylesheet(scheme) +
           "</style>\n</head>\n<body>\n<h1>" + heading + " <small>" + count +
           ", made <time datetime=\"" + today + "\">" + today + "</time></small></h1>\n" +
           "<p id=\"filterbar\" hidden><label for=\"filter\">Filter</label> "
           "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\"> "
           "<output id=\"count\" for=\"filter\" aria-live=\"polite\"></output></p>\n"
           "<table id=\"listing\">\n<caption>The BBSes of the listing, in its order</caption>\n"
           "<thead><tr>";
    for (const Column& column : kColumns) {
        out += "<th scope=\"col\">";
        out += column.heading;
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
}

// `open` is the cell's start tag.
void Cell(std::string& out, std::string_view open, std::string_view text) {
    out += open;
    AppendHtmlText(out, text);
    out += "</td>";
}

// The entry's internet addresses, one link a line, each with its last answer when VERIFY has
// called it. The href is the finder's link, made of the checked host and port only, never the
// entry's text itself.
void AddressCell(std::string& out, const ListingRecord& record, const VerifyResults& checked) {
    out += "<td class=\"a\">";
    bool first = true;
    for (const InternetAddress& address : FindInternetAddresses(record)) {
        if (!first) out += '\n';
        out += "<a href=\"";
        AppendHtmlText(out, address.Url);
        out += "\">";
        AppendHtmlText(out, address.Url);
        out += "</a>";
        if (const VerifyResult* result = FindVerifyResult(checked, record, address)) {
            out += " <small>";
            AppendHtmlText(out, LastAnswerText(*result));
            out += "</small>";
        }
        first = false;
    }
    out += "</td>";
}

void Entry(std::string& out, const ListingRecord& record, const VerifyResults& checked) {
    using namespace entry_offset;
    auto field = [&](std::size_t offset, std::size_t capacity) {
        return WebText(record, offset, capacity);
    };
    out += "<tr><td class=\"n\">";
    out += std::to_string(RecordNumber(record));
    out += "</td>";
    Cell(out, "<td class=\"b\">", field(kName, kNameWidth));
    Cell(out, "<td class=\"p\">", field(kPhone, kPhoneWidth));
    AddressCell(out, record, checked);
    Cell(out, "<td class=\"l\">", field(kLocation, kLocationWidth));
    Cell(out, "<td>", field(kSysop, kSysopWidth));
    Cell(out, "<td>", field(kSoftware, kSoftwareWidth));
    Cell(out, "<td>", field(kBaudRates, kBaudWidth));
    Cell(out, "<td>", field(kHours, kHoursWidth));
    Cell(out, "<td>", field(kNetworks, kNetworksWidth));
    // The comment lines that hold text, one line each.
    out += "<td>";
    bool first = true;
    for (std::size_t offset : {kComment1, kComment2, kComment3}) {
        std::string_view line = field(offset, kCommentWidth);
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        if (!first) out += '\n';
        AppendHtmlText(out, line);
        first = false;
    }
    out += "</td></tr>\n";
}

void End(std::string& out) {
    out += "</tbody>\n</table>\n<script>";
    out += kFilterScript;
    out += "</script>\n</body>\n</html>\n";
}

} // namespace

int WriteHtmlListing(const std::string& dataDirectory, const SearchCriteria& criteria, bool listAll,
                     const std::string& pageName, const std::string& bbsName) {
    ColorScheme scheme =
        ReadColorScheme(dos::JoinPath(dataDirectory, kColorFileName)).value_or(kDoorDefaultColors);
    const VerifyResults checked = ReadVerifyResults(dataDirectory);
    WebForm form{
        .title = "CREATING BBS LISTING WEB PAGE",
        .madeText = "Web Page",
        .countFirst = true,
        .begin = [&](std::string& out, long entries) { Begin(out, entries, scheme, bbsName); },
        .entry =
            [&](std::string& out, const ListingRecord& record, long before) {
                if (before > 0 && before % kRowsPerGroup == 0) out += "</tbody>\n<tbody>\n";
                Entry(out, record, checked);
            },
        .end = End,
    };
    return WriteWebListing(dataDirectory, criteria, listAll, pageName, form);
}

namespace {

int RunHtml(const ToolRun& run) {
    ListingSelection selection = ReadSearchCriteria(run.SearchFileName);
    // Typed on today's terminals in UTF-8; the page's texts are code page 437 until written.
    std::string bbsName = ToolOption(run, 'B').value_or("");
    if (cp437::IsUtf8BeyondAscii(bbsName)) bbsName = cp437::FromUtf8(bbsName);
    return WriteHtmlListing(run.DataDirectory, selection.Criteria, selection.ListAll, run.TextName,
                            bbsName);
}

} // namespace

extern const ToolCommand kHtmlCommand{"HTML", 9, ToolNeeds::Listing, RunHtml, true};
