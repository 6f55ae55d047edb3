/*
 * Checks how code page 437 text is turned into UTF-8 for a web page, once as HTML text and once as
 * a quoted JSON string. Both functions append to a string that already has content, which must
 * survive. They differ on control bytes: HTML drops them, JSON keeps them.
 */
#include <gtest/gtest.h>

#include "tools/web_listing.h"

namespace {

using namespace std::string_literals;

TEST(WebText, HtmlTextCanAddNoMarkup) {
    struct Case {
        std::string text, html;
    };
    // Text is never taken as already escaped, so "&amp;" becomes "&amp;amp;". In the last case "<"
    // is byte 8, the end of the first piece, and ">" is byte 17, the start of the third. Literals
    // are split after some hex escapes because a following letter such as "c" would be read as
    // another hex digit.
    const Case cases[] = {
        {"Plain BBS", "Plain BBS"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><img src=x onerror='y'>", "&quot;&gt;&lt;img src=x onerror=&#39;y&#39;&gt;"},
        {"&amp; & &", "&amp;amp; &amp; &amp;"},
        // Control bytes are left out, the rest of the text stays.
        {"a\0b\x07"
         "c\x1b[31md\x7f"
         "e\r\nf\t"s,
         "abc[31mdef"},
        // Code page 437 letters and signs become UTF-8.
        {"Caf\x82 Montr\x82"
         "al \x9c\xe1\xff",
         "Caf\xc3\xa9 Montr\xc3\xa9"
         "al \xc2\xa3\xc3\x9f\xc2\xa0"},
        {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},
        // Texts are looked at eight bytes at a time: marks at the ends of those pieces.
        {"1234567<89abcdef>ghijklm\x7fn\"", "1234567&lt;89abcdef&gt;ghijklmn&quot;"},
    };
    for (const Case& c : cases) {
        std::string out = "kept:";
        AppendHtmlText(out, c.text);
        EXPECT_EQ(out, "kept:" + c.html) << c.text;
    }
}

TEST(WebText, JsonStringKeepsEveryByte) {
    struct Case {
        std::string text, json;
    };
    // The s suffix keeps the text from ending at its zero byte. Byte 0x7F and the slash pass
    // through unescaped.
    const Case cases[] = {
        {"", "\"\""},
        {"Dragon's \"Keep\"", "\"Dragon's \\\"Keep\\\"\""},
        {"back\\slash /", "\"back\\\\slash /\""},
        {"\0\x01\x1f\x7f"s, "\"\\u0000\\u0001\\u001f\x7f\""},
        {"\r\n\t\b\f", "\"\\r\\n\\t\\u0008\\u000c\""},
        {"</script>", "\"</script>\""},
        {"Montr\x82"
         "al \x80\xfe",
         "\"Montr\xc3\xa9"
         "al \xc3\x87\xe2\x96\xa0\""},
        {"1234567\\89abcdef\"ghijklm\x1fn", "\"1234567\\\\89abcdef\\\"ghijklm\\u001fn\""},
    };
    for (const Case& c : cases) {
        std::string out = "[";
        AppendJsonString(out, c.text);
        EXPECT_EQ(out, "[" + c.json) << c.text;
    }
}

} // namespace
