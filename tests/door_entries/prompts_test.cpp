// What the caller types and is told around one entry: the number prompt, the entry remembered
// as it was shown, the field prompts with their widths and the phone number rule, the comment
// word wrap, the ownership test, and the texts that close a save.
#include "entries_fixture.h"

#include <set>

namespace {

using entries::DoorTest;
using entries::Entry;

// Drives the prompts with typed keys and checks return values, stored fields and the raw bytes the
// caller gets. Type puts keys in before an operation; TypeWhenAsked waits for the question, which
// is needed where keys typed ahead are dropped. Caller() hands over the output and empties it, so
// a call to it also separates one step from the next. The number prompt leaves its pick in
// Door().ChosenEntry, and the later nuke, view and edit are checked against that entry.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The "row;column" of every cursor move in the bytes.
std::set<std::string> CursorMoves(const std::string& bytes) {
    // A set drops repeats and order: the tests ask which positions are used, not how often.
    std::set<std::string> moves;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        // Digits and semicolons are the parameters, and the next byte tells the kind of sequence.
        // ESC[3;27H yields 3;27, while a colour ending in m is skipped.
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && bytes[end] == 'H')
            moves.insert(bytes.substr(at + 2, end - at - 2));
    }
    return moves;
}

class PromptsTest : public DoorTest {
  protected:
    // The base goes first, because it resets the door and gives it the scratch directory that the
    // listing is written to.
    void SetUp() override {
        DoorTest::SetUp();
        std::vector<std::string> names;
        // Twelve entries from AAA as 1 to LLL as 12, already in key order, so 12 is the highest
        // valid number.
        for (char c = 'A'; c < 'A' + 12; ++c) names.push_back(std::string(3, c));
        WriteNames(names);
    }
    // The prompt may change both the key and the letters; the letters are kept in letters_ for the
    // test to look at.
    int Ask(char& key) {
        CommandLetterSet letters{"AEQISHN"};
        const int number = AskEntryNumber(key, letters);
        letters_ = letters;
        return number;
    }
    CommandLetterSet letters_;
};

// A number outside 1 to 12 gets a message, and text that is no number is asked again in silence.
// Leading blanks are fine, but "7 " with a trailing blank is no number. An A in front aborts,
// whatever follows it.
TEST_F(PromptsTest, TheNumberPromptAsksAgainUntilANumberOfTheListingOrAnAbort) {
    struct Case {
        std::string typed;
        int number;   // 0: aborted
        int invalids; // "Invalid Entry Number" messages
    };
    const Case cases[] = {
        {"7\r", 7, 0},
        {"   7\r", 7, 0},
        {"13\r0\r-1\r12\r", 12, 3},
        // Not a number: asked again without a word.
        {"x12\r\r7 \r 1x\r1\r", 1, 0},
        {"a\r", 0, 0},
        {"Abort\r", 0, 0},
        {"99\rA12\r", 0, 1},
        // A blank before the A is no abort.
        {" a\r3\r", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        char key = 'e';
        const int number = Ask(key);
        const std::string screen = Caller();
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(Count(screen, "Invalid Entry Number, please Re-Enter!!"), c.invalids);
        // One Enter ends one answer, so the prompt must appear as often as Enter was typed.
        EXPECT_EQ(Count(screen, "Enter Number of the entry you would like to EDIT "),
                  Count(c.typed, "\r"));
        // An abort replaces the command key with R and adds R to the allowed letters; a valid
        // number leaves both alone.
        if (c.number == 0) {
            EXPECT_EQ(key, 'R');
            EXPECT_TRUE(letters_.Has('R'));
            EXPECT_EQ(Count(screen, "Function ABORTED!"), 1);
        } else {
            EXPECT_EQ(key, 'e');
            EXPECT_FALSE(letters_.Has('R'));
            ASSERT_TRUE(Door().ChosenEntry);
            EXPECT_EQ(Door().ChosenEntry->number, c.number);
        }
    }
}

// The command letter picks the wording, in either case.
TEST_F(PromptsTest, EachCommandHasItsPrompt) {
    const std::pair<char, std::string> prompts[] = {
        {'i', "Enter Number for the detailed entry "},
        {'E', "Enter Number of the entry you would like to EDIT "},
        {'n', "Enter Number of the entry you would like to NUKE "},
    };
    for (const auto& [command, prompt] : prompts) {
        Type("5\r");
        char key = command;
        EXPECT_EQ(Ask(key), 5);
        EXPECT_NE(Caller().find(prompt), std::string::npos) << prompt;
    }
}

TEST_F(PromptsTest, ANukeOfAnEntryThatMovedSinceThePageWasShownIsRefused) {
    // The page came from this node's search result; meanwhile another node added "ABC".
    dos::RecordFile result = dos::RecordFile::Create(SearchResultPath(), kListingEntrySize);
    // Copies the listing as it is now into the search result; the later change to the listing does
    // not reach this copy.
    for (const ListingEntry& entry : ReadListing()) WriteEntry(result, entry);
    result.Close();
    std::vector<ListingEntry> now = ReadListing();
    // ABC goes in behind AAA, so in the listing BBB moves from 2 to 3, while the search result
    // still has it as 2.
    now.insert(now.begin() + 1, Entry("ABC"));
    WriteListing(now);
    const std::string before = ListingBytes();

    Type("2\r");
    char key = 'N';
    EXPECT_EQ(Ask(key), 2);
    ASSERT_TRUE(Door().ChosenEntry);
    // The prompt remembers the entry from the page the caller saw, not the ABC that now has this
    // number.
    EXPECT_EQ(Door().ChosenEntry->name, "BBB");
    Caller();
    // Number 2 in the listing is ABC and the remembered entry is BBB, so nothing may be removed.
    EXPECT_FALSE(RemoveEntry(ListingPath(), 2, &*Door().ChosenEntry));
    EXPECT_NE(Caller().find("Entry # 2 was changed by another caller meanwhile. Nothing done!"),
              std::string::npos);
    EXPECT_EQ(ListingBytes(), before);

    // The view shows the entry chosen where it stands now; the edit refuses like the nuke.
    Type(" ");
    ViewEntry(ListingPath(), 2);
    std::string screen = Caller();
    EXPECT_NE(screen.find("BBB"), std::string::npos);
    EXPECT_EQ(screen.find("was changed by another caller"), std::string::npos);
    EXPECT_EQ(screen.find("ABC"), std::string::npos);
    EditEntry(ListingPath(), 2);
    screen = Caller();
    EXPECT_NE(screen.find("was changed by another caller"), std::string::npos);
    EXPECT_EQ(screen.find("Edit a BBS Entry"), std::string::npos);
    EXPECT_EQ(ListingBytes(), before);

    // Numbered anew and shown again, the entry goes.
    dos::DeleteFile(SearchResultPath());
    Type("3\r");
    // With the search result gone, the prompt goes by the listing, where BBB is number 3.
    EXPECT_EQ(Ask(key), 3);
    EXPECT_TRUE(RemoveEntry(ListingPath(), 3, &*Door().ChosenEntry));
    // AAA, ABC and CCC remain, so CCC has moved up to third place.
    EXPECT_EQ(ReadListing()[2].name, "CCC");
}

// Blanks and tabs in a phone number take no room: eight digits with blanks between them all fit,
// while a number with 14 other characters loses its last one. The long texts come without an
// Enter, so the prompt must finish by itself once the width is passed.
TEST_F(PromptsTest, FieldsAreReadToTheirWidthsAndThePhoneNumberLosesItsBlanks) {
    struct Case {
        int field;
        std::string typed;
        std::string stored;
    };
    const Case cases[] = {
        {2, "(555) 010-4477\r", "(555)010-4477"},
        {2, "(555) 010-44770\r", "(555)010-4477"},
        {2, "1 2 3 4 5 6 7 8\r", "12345678"},
        {2, "555\t0100\r", "5550100"},
        {1, std::string(30, 'n') + "x", std::string(30, 'n')},
        {5, std::string(20, 's') + "x", std::string(20, 's')},
        {8, std::string(60, 'w') + "x", std::string(60, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ListingEntry entry;
        Type(c.typed);
        PromptEntryFields(entry, c.field);
        // The order here must follow the field numbers 1 to 8, since the number less one is the
        // index.
        const std::string* stored[] = {&entry.name,  &entry.phone,    &entry.location,
                                       &entry.sysop, &entry.software, &entry.baudRates,
                                       &entry.hours, &entry.networks};
        EXPECT_EQ(*stored[c.field - 1], c.stored);
    }
}

TEST_F(PromptsTest, AWordTypedPastTheEndOfACommentLineGoesOnOnTheNext) {
    const std::string first = "Door games, message bases and files for everybody who calls ";
    // The wrap is tested at the exact edge: the blank is character 60 and the t of tonight would
    // be 61.
    ASSERT_EQ(first.size(), 60u);
    Type(first + "tonight\rthird line\r");
    ListingEntry entry;
    // Field 9 stands for all three comment lines.
    PromptEntryFields(entry, 9);
    EXPECT_EQ(entry.comments[0], first);
    EXPECT_EQ(entry.comments[1], "tonight");
    EXPECT_EQ(entry.comments[2], "third line");
}

TEST_F(PromptsTest, TheAddScreenPutsEachPromptAndInputOnItsRow) {
    // Eight answers fill the single fields, and the last three, 8 to 10, are the comment lines.
    Type("Foo\r1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r");
    ListingEntry entry;
    // Field 10 asks for the whole entry in one go.
    PromptEntryFields(entry, 10);
    const std::string screen = Caller();
    const std::set<std::string> moves = CursorMoves(screen);
    // The sets must be equal, so a stray cursor move fails as well as a missing one. Rows 3 to 9
    // take input in column 27, the rows below in column 4.
    EXPECT_EQ(moves, (std::set<std::string>{"3;1", "3;27", "4;27", "5;27", "6;27", "7;27", "8;27",
                                            "9;27", "11;4", "13;4", "14;4", "15;4"}));
    EXPECT_EQ(entry.comments[2], "10");
}

TEST_F(PromptsTest, OneFieldAloneRedrawsOnlyItsOwnRows) {
    ListingEntry entry = Entry("Foo");
    entry.comments = {"one", "two", "three"};
    ShowEntryFields(entry, 9);
    const std::string screen = Caller();
    const std::set<std::string> moves = CursorMoves(screen);
    EXPECT_EQ(moves, (std::set<std::string>{"11;1", "11;17", "12;17", "13;17"}));
    // The text is filled with blanks to the full 60 characters, which wipes out a longer line that
    // stood there before.
    EXPECT_NE(screen.find("three" + std::string(55, ' ')), std::string::npos);
}

// Names are compared exactly: other case or a trailing blank makes another person, for the poster
// as for the sysop.
TEST_F(PromptsTest, OnlyThePosterOrTheSysopMayEdit) {
    struct Case {
        std::string poster;
        std::string caller;
        bool allowed;
    };
    // The sysop is Jane Doe.
    const Case cases[] = {
        {"John Smith", "John Smith", true},  {"John Smith", "Jane Doe", true},
        {"JOHN SMITH", "John Smith", false}, {"John Smith ", "John Smith", false},
        {"John Smith", "Jane Doe ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poster + "/" + c.caller);
        doorkit::Call().CallerName = c.caller;
        ListingEntry entry = Entry("Foo", c.poster);
        // A refused caller is not asked anything, so an answerer would wait in vain until its
        // deadline.
        if (c.allowed) TypeWhenAsked("nd Editing : ", "e");
        EXPECT_EQ(EditEntryFields(entry), c.allowed);
        const std::string screen = Caller();
        EXPECT_EQ(Count(screen, "You cannot edit this entry since you did not post it!"),
                  c.allowed ? 0 : 1);
        EXPECT_EQ(Count(screen, "Edit a BBS Entry"), c.allowed ? 1 : 0);
        // An edit by the sysop must not make the sysop the poster.
        EXPECT_EQ(entry.poster, c.poster);
    }
}

TEST_F(PromptsTest, ASaveSaysSoWithTheBlankFilledKeyAndADuplicateNamesTheEntryAsTyped) {
    EXPECT_EQ(InsertEntry(ListingPath(), Entry("Foo")), SaveOutcome::Saved);
    // The saved text shows the key, FOO filled with 27 blanks to 30 characters.
    EXPECT_NE(Caller().find("The FOO" + std::string(27, ' ') + " Entry has been saved to File.."),
              std::string::npos);

    // The key is the same as that of Foo, but the message repeats the name with its own case and
    // blank.
    EXPECT_EQ(InsertEntry(ListingPath(), Entry("fOO ")), SaveOutcome::Refused);
    EXPECT_NE(Caller().find("The BBS: \x1b[0;1;37;41mfOO \x1b[0;1;36;40m is already listed here!"),
              std::string::npos);
}

TEST_F(PromptsTest, TheSaveQuestionTakesOnlySOrQ) {
    // The x and y must be passed over without ending the question. The letter comes back in the
    // case it was typed.
    TypeWhenAsked("uit without Saving : ", "xyq");
    EXPECT_EQ(AskSaveOrQuit(), 'q');
    EXPECT_NE(Caller().find("Quit without Saving!"), std::string::npos);
    TypeWhenAsked("uit without Saving : ", "\rS");
    EXPECT_EQ(AskSaveOrQuit(), 'S');
    EXPECT_NE(Caller().find("Saving Entry.. Please Wait.."), std::string::npos);
}

TEST_F(PromptsTest, KeysTypedAheadAnswerNoQuestionThatThrowsTheEntryAway) {
    // The end of a paste: at the edit screen its "e" would end editing, at the save question its
    // "q" would quit without saving.
    ListingEntry entry = Entry("Foo");
    // This text contains an e, which would end editing if it were still waiting when the question
    // comes.
    Type("see you, quit");
    TypeWhenAsked("nd Editing : ", "e");
    EXPECT_TRUE(EditEntryFields(entry));
    Caller();
    Type("quit");
    TypeWhenAsked("uit without Saving : ", "s");
    // Had the waiting q been read, the answer would be q and the entry lost; s shows that the
    // earlier keys were dropped.
    EXPECT_EQ(AskSaveOrQuit(), 's');
}

} // namespace
