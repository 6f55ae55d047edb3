// HTML: the listing as one self-contained web page for the BBS's web site, in the door's colours
// from QUILLARD.CLR. Nothing outside the page is loaded; without scripts it is a plain table,
// with them a filter box narrows the rows. Poster names are left out: the page is public, and the
// BBS's callers' names stay on the BBS.
#include <array>
#include <ctime>

#include "listing/listing.h"
#include "tools/tool.h"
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

constexpr std::string_view kColumns[] = {"No.",      "BBS name", "Phone number", "Location",
                                         "Sysop",    "Software", "Baud rate",    "Hours",
                                         "Networks", "Comments"};

std::string Stylesheet(const ColorScheme& scheme) {
    auto role = [&](ColorRole r) { return CssOf(scheme.bytes[r]); };
    std::string css =
        "body{margin:0;padding:.8em;background:#000;" + role(kRegularTextColor) +
        ";font:15px/1.35 \"DejaVu Sans Mono\",Menlo,Consolas,monospace}\n"
        "h1{font-size:1.3em;margin:0 0 .4em;padding:.2em .4em;" +
        role(kTitleColor) +
        "}\n"
        "h1 small{font-size:.75em;font-weight:normal}\n"
        "#filterbar{margin:.4em 0}\n"
        "#filter{font:inherit;padding:.15em .3em;border:1px solid #555;" +
        role(kPromptedFieldColor) +
        "}\n"
        "#count{margin-left:.6em;padding:0 .3em;" +
        role(kHighlightedTextColor) +
        "}\n"
        "#count.none{" +
        role(kErrorMessageColor) +
        "}\n"
        "table{border-collapse:collapse;width:100%}\n"
        "caption{text-align:left;padding:.2em 0}\n"
        "th{text-align:left;padding:.2em .4em;position:sticky;top:0;" +
        role(kTitleColor) +
        "}\n"
        "td{padding:.2em .4em;vertical-align:top;border-top:1px solid #333;"
        "white-space:pre-wrap}\n"
        "td.n{text-align:right;" +
        role(kEntryNumberColor) +
        "}\n"
        "td.b{" +
        role(kBbsNameColor) +
        "}\n"
        "td.p{white-space:pre;" +
        role(kPhoneNumberColor) +
        "}\n"
        "td.l{" +
        role(kLocationColor) +
        "}\n"
        "tr[hidden]{display:none}\n"
        // A phone: each row a card, each cell a labelled line.
        "@media (max-width:700px){\n"
        "thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}\n"
        "table,tbody,tr,td{display:block}\n"
        "tr{margin:0 0 .7em;border:1px solid #555}\n"
        "td{border:0;padding:.1em .5em}\n"
        "td:empty{display:none}\n"
        "td.n,td.b{display:inline-block;font-weight:bold}\n"
        "td::before{" +
        role(kTitleColor) +
        ";margin-right:.5em}\n"
        "tr[hidden]{display:none}\n";
    // The number and the name head the card; the other cells carry their column's name.
    for (std::size_t column = 2; column < std::size(kColumns); ++column) {
        css += "td:nth-child(" + std::to_string(column + 1) + ")::before{content:\"" +
               std::string(kColumns[column]) + "\"}\n";
    }
    css += "}\n";
    return css;
}

// Finds the rows whose texts contain what is typed, without regard to case or accents.
constexpr std::string_view kFilterScript = R"(
(function () {
  var bar = document.getElementById("filterbar"), box = document.getElementById("filter"),
      count = document.getElementById("count"),
      rows = document.getElementById("listing").tBodies[0].rows, texts = [];
  function fold(s) {
    return s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
  }
  for (var i = 0; i < rows.length; i++) {
    var cells = rows[i].cells, parts = [];
    for (var j = 0; j < cells.length; j++) parts.push(cells[j].textContent);
    texts.push(fold(parts.join("\n")));
  }
  function show() {
    var wanted = fold(box.value.trim()), shown = 0;
    for (var i = 0; i < rows.length; i++) {
      var hit = texts[i].indexOf(wanted) >= 0;
      if (rows[i].hidden === hit) rows[i].hidden = !hit;
      if (hit) shown++;
    }
    count.textContent = shown + " of " + rows.length + (rows.length === 1 ? " entry" : " entries");
    count.className = shown ? "" : "none";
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

void Begin(std::string& out, long entries, const ColorScheme& scheme) {
    const std::string today = Today();
    const std::string count = std::to_string(entries) + (entries == 1 ? " entry" : " entries");
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"QUILLKIT ";
    out += kToolVersion;
    out += "\">\n<title>BBS Listing (" + count + ")</title>\n<style>\n" + Stylesheet(scheme) +
           "</style>\n</head>\n<body>\n<h1>BBS Listing <small>" + count +
           ", made <time datetime=\"" + today + "\">" + today + "</time></small></h1>\n" +
           "<p id=\"filterbar\" hidden><label for=\"filter\">Filter</label> "
           "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\"> "
           "<output id=\"count\" for=\"filter\" aria-live=\"polite\"></output></p>\n"
           "<table id=\"listing\">\n<caption>The BBSes of the listing, in its order</caption>\n"
           "<thead><tr>";
    for (std::string_view column : kColumns) {
        out += "<th scope=\"col\">";
        out += column;
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
}

void Cell(std::string& out, std::string_view cssClass, std::string_view text) {
    out += cssClass.empty() ? "<td>" : "<td class=\"" + std::string(cssClass) + "\">";
    AppendHtmlText(out, text);
    out += "</td>";
}

void Entry(std::string& out, const ListingRecord& record) {
    using namespace entry_offset;
    auto field = [&](std::size_t offset, std::size_t capacity) {
        return TextView(record.data() + offset, capacity);
    };
    out += "<tr><td class=\"n\">";
    out += std::to_string(RecordNumber(record));
    out += "</td>";
    Cell(out, "b", field(kName, kNameWidth));
    Cell(out, "p", field(kPhone, kPhoneWidth));
    Cell(out, "l", field(kLocation, kLocationWidth));
    Cell(out, "", field(kSysop, kSysopWidth));
    Cell(out, "", field(kSoftware, kSoftwareWidth));
    Cell(out, "", field(kBaudRates, kBaudWidth));
    Cell(out, "", field(kHours, kHoursWidth));
    Cell(out, "", field(kNetworks, kNetworksWidth));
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
                     const std::string& pageName) {
    ColorScheme scheme =
        ReadColorScheme(dos::JoinPath(dataDirectory, kColorFileName)).value_or(kDoorDefaultColors);
    WebForm form{
        .title = "CREATING BBS LISTING WEB PAGE",
        .madeText = "Web Page",
        .countFirst = true,
        .begin = [&](std::string& out, long entries) { Begin(out, entries, scheme); },
        .entry = Entry,
        .end = End,
    };
    return WriteWebListing(dataDirectory, criteria, listAll, pageName, form);
}
