// What the two web forms of the listing (HTML and JSON) share: the entries LISTING would write,
// a file that is only ever replaced whole, and the texts made safe for their format.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "listing/records.h"

// One web form of the listing: its title bar, whether its start needs the number of entries,
// and what it writes before, for and after the selected entries. Each writer appends to `out`;
// `before` is the number of entries written ahead of this one.
struct WebForm {
    std::string_view title;
    std::string_view madeText; // "** The <madeText> <name> has been created..."
    bool countFirst = false;
    std::function<void(std::string& out, long entries)> begin;
    std::function<void(std::string& out, const ListingRecord& record, long before)> entry;
    std::function<void(std::string& out)> end;
};

// Writes the entries of the listing that the criteria select (all with `listAll`) in `form` to
// `outputName`. The listing is read without a lock, as LISTING reads it; the file is written
// under a temporary name and renamed over the old one when whole, so a web server never hands
// out half of it.
// The run's exit status (kToolDone...).
int WriteWebListing(const std::string& dataDirectory, const SearchCriteria& criteria, bool listAll,
                    const std::string& outputName, const WebForm& form);

// A text field as both forms show it: without trailing blanks, which a template import leaves
// when it reads a fixed-width column whole ("North Star BBS" and sixteen blanks).
std::string_view WebText(const ListingRecord& record, std::size_t offset, std::size_t capacity);

// A code page 437 text as UTF-8 HTML text: &, <, >, " and ' as character references, control
// bytes (0-31, 127) left out, so no text can add markup to the page.
void AppendHtmlText(std::string& out, std::string_view text);
// A code page 437 text as a JSON string in UTF-8, quotes included; every byte is kept (controls
// as \u escapes), so the string reads back as the field.
void AppendJsonString(std::string& out, std::string_view text);
