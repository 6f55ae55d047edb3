// The one rewrite behind add, edit and nuke: place by name key and the renumbering behind it,
// the duplicate test, removal, an edit as one rewrite, the entry that moved while the caller
// typed, the full listing and the lock that another program holds.
#include "entries_fixture.h"

#include <csignal>
#include <sys/wait.h>

namespace {

using entries::DoorTest;
using entries::Entry;
using Names = std::vector<std::string>;

// Changes a listing in a scratch directory through ChangeListing and checks both the outcome and
// the file left behind. The fields filled in a ListingChange choose the work: Added alone is an
// add, RemoveNumber with Shown a nuke, and all three an edit. The change holds plain pointers, so
// the entries must outlive the call. Where a change is refused, most tests compare the listing
// byte by byte, because a rewrite with the same entries could hide a difference. InsertEntry is
// run where the words the caller gets matter as well.
ChangeOutcome Insert(const ListingEntry& entry) {
    ListingChange change;
    change.Added = &entry;
    return ChangeListing(Door().DataDirectory, change);
}

// The number alone does not name an entry, since other nodes renumber the listing. The entry as it
// was shown goes along, and a mismatch gives Moved.
ChangeOutcome Remove(int number, const ListingEntry* shown) {
    ListingChange change;
    change.RemoveNumber = number;
    change.Shown = shown;
    return ChangeListing(Door().DataDirectory, change);
}

// The old entry leaves and the new one enters in one rewrite, so a refused edit cannot lose the
// entry.
ChangeOutcome Edit(int number, const ListingEntry& shown, const ListingEntry& edited) {
    ListingChange change;
    change.RemoveNumber = number;
    change.Shown = &shown;
    change.Added = &edited;
    return ChangeListing(Door().DataDirectory, change);
}

class ListingChangeTest : public DoorTest {};

// The new entry goes before the first one with a greater key, and those behind it move up by one:
// Baz between Bar and Foo becomes 2, and Foo goes from 2 to 3.
TEST_F(ListingChangeTest, AnAddTakesItsPlaceByNameKeyAndRenumbersTheEntriesBehindIt) {
    struct Case {
        Names before;
        std::string added;
        Names after;
    };
    // The names in before must already stand in key order, because WriteNames numbers them as
    // given and does not sort.
    const Case cases[] = {
        {{}, "Foo", {"1 Foo"}},
        {{"Bar", "Foo"}, "Aardvark", {"1 Aardvark", "2 Bar", "3 Foo"}},
        {{"Bar", "Foo"}, "Baz", {"1 Bar", "2 Baz", "3 Foo"}},
        {{"Bar", "Foo"}, "Zed", {"1 Bar", "2 Foo", "3 Zed"}},
        // Keys compare upper-cased: "apple" sorts with the A's, not after the Z's.
        {{"Bar", "Zed"}, "apple", {"1 apple", "2 Bar", "3 Zed"}},
        // A leading blank sorts before every letter.
        {{"Aardvark", "Foo"}, " Foo", {"1  Foo", "2 Aardvark", "3 Foo"}},
        // Keys compare as unsigned bytes: an accented capital sorts after Z.
        {{"Zed"}, "\x90t\x82", {"1 Zed", "2 \x90t\x82"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        WriteNames(c.before);
        // WriteNames would leave an empty file here; deleting it tests the add that has to create
        // the listing.
        if (c.before.empty()) dos::DeleteIfExists(ListingPath());
        EXPECT_EQ(Insert(Entry(c.added)), ChangeOutcome::Done);
        EXPECT_EQ(NumberedNames(), c.after);
    }
}

// Two names are duplicates when their keys match: upper-cased, accented letters included, with
// trailing blanks of no account and cut to 30 characters.
TEST_F(ListingChangeTest, ANameWithAListedKeyIsRefusedAndTheListingKeepsEveryByte) {
    struct Case {
        std::string listed;
        std::string added;
    };
    // In the last case the added name has 33 characters; its first 30 match the listed name, which
    // is exactly 30 long.
    const Case cases[] = {
        {"Foo BBS", "FOO BBS"},
        {"Foo BBS", "foo bbs "},
        {"Foo BBS", "Foo BBS   "},
        {"Caf\x82 Board", "CAF\x90 BOARD"}, // 130 and 144
        {"\x84rger", "\x8ERGER"},           // 132 and 142
        // Keys are cut to 30 characters.
        {"Long name of exactly thirty ch", "LONG NAME OF EXACTLY THIRTY CHARS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        // The listed name has a neighbour on each side, so the duplicate turns up in the middle of
        // the listing, neither first nor last.
        WriteNames({"Aaa", c.listed, "\xE1zz"});
        const std::string before = ListingBytes();
        EXPECT_EQ(Insert(Entry(c.added)), ChangeOutcome::Duplicate);
        EXPECT_EQ(ListingBytes(), before);
        // A refusal must not leave its temporary file behind either.
        EXPECT_FALSE(dir_.Exists("temporv2.dat"));
    }
}

TEST_F(ListingChangeTest, ANukeDropsTheEntryAndNumbersTheOnesBehindItOneLower) {
    struct Case {
        Names before;
        int number;
        Names after;
    };
    const Case cases[] = {
        {{"Aaa", "Bbb", "Ccc"}, 1, {"1 Bbb", "2 Ccc"}},
        {{"Aaa", "Bbb", "Ccc"}, 2, {"1 Aaa", "2 Ccc"}},
        {{"Aaa", "Bbb", "Ccc"}, 3, {"1 Aaa", "2 Bbb"}},
        {{"Aaa"}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        WriteNames(c.before);
        // Entry numbers start at 1 and the vector at 0, hence the minus one.
        const ListingEntry shown = ReadListing()[static_cast<std::size_t>(c.number - 1)];
        EXPECT_EQ(Remove(c.number, &shown), ChangeOutcome::Done);
        EXPECT_EQ(NumberedNames(), c.after);
        // The only entry gone leaves an empty listing, not none.
        EXPECT_TRUE(dir_.Exists(std::string(kListingFileName)));
    }
}

// The new place is found among the other entries, without the old one: Aaa renamed to Czz lands
// behind Bbb and Ccc and gets number 3. For the same reason "BBB " is no duplicate of the Bbb it
// replaces.
TEST_F(ListingChangeTest, AnEditIsOneRewriteThatKeepsOrMovesTheEntry) {
    struct Case {
        int number;
        std::string newName;
        Names after;
    };
    const Case cases[] = {
        {2, "Bbb", {"1 Aaa", "2 Bbb", "3 Ccc", "4 Ddd"}},
        {2, "BBB ", {"1 Aaa", "2 BBB ", "3 Ccc", "4 Ddd"}},
        {1, "Czz", {"1 Bbb", "2 Ccc", "3 Czz", "4 Ddd"}},
        {4, "Abc", {"1 Aaa", "2 Abc", "3 Bbb", "4 Ccc"}},
        {3, "Zzz", {"1 Aaa", "2 Bbb", "3 Ddd", "4 Zzz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        WriteNames({"Aaa", "Bbb", "Ccc", "Ddd"});
        const ListingEntry shown = ReadListing()[static_cast<std::size_t>(c.number - 1)];
        // The edit starts from a copy, so fields that were not changed, such as the poster, stay
        // as they were.
        ListingEntry edited = shown;
        edited.name = c.newName;
        edited.hours = "24 hours";
        EXPECT_EQ(Edit(c.number, shown, edited), ChangeOutcome::Done);
        EXPECT_EQ(NumberedNames(), c.after);
        // The new hours must show up on the edited entry alone; a rewrite that mixed up records
        // would put them elsewhere or lose them.
        for (const ListingEntry& entry : ReadListing()) {
            EXPECT_EQ(entry.hours, entry.name == c.newName ? "24 hours" : "");
        }
    }
}

TEST_F(ListingChangeTest, AnEditToAnotherEntrysNameIsRefusedAndTheEntryStays) {
    WriteNames({"Aaa", "Bbb", "Ccc"});
    const std::string before = ListingBytes();
    const ListingEntry shown = ReadListing()[0];
    ListingEntry edited = shown;
    // The key of ccc belongs to entry 3, not to the entry being edited, so this is a true
    // duplicate.
    edited.name = "ccc";
    EXPECT_EQ(Edit(1, shown, edited), ChangeOutcome::Duplicate);
    EXPECT_EQ(ListingBytes(), before);
}

TEST_F(ListingChangeTest, AnEntryThatMovedOrWentWhileTheCallerTypedIsLeftAlone) {
    WriteNames({"Bbb", "Ccc", "Ddd"});
    // This copy plays the page the caller is still looking at; it stays the same while the listing
    // is rewritten under it.
    const ListingEntry shownCcc = ReadListing()[1];

    // Another node added Aaa: number 2 is now Bbb.
    WriteNames({"Aaa", "Bbb", "Ccc", "Ddd"});
    std::string before = ListingBytes();
    EXPECT_EQ(Remove(2, &shownCcc), ChangeOutcome::Moved);
    ListingEntry edited = shownCcc;
    edited.hours = "nights";
    EXPECT_EQ(Edit(2, shownCcc, edited), ChangeOutcome::Moved);
    EXPECT_EQ(ListingBytes(), before);

    // The same name posted by someone else is another entry.
    WriteListing({Entry("Bbb"), Entry("Ccc", "Other Caller"), Entry("Ddd")});
    before = ListingBytes();
    EXPECT_EQ(Remove(2, &shownCcc), ChangeOutcome::Moved);
    EXPECT_EQ(ListingBytes(), before);

    // Another node nuked entries: there is no number 3 any more, or no listing at all.
    WriteNames({"Ccc"});
    // One entry is left, so number 3 is past the end. That counts as Moved and not as an error.
    EXPECT_EQ(Remove(3, &shownCcc), ChangeOutcome::Moved);
    dos::DeleteFile(ListingPath());
    EXPECT_EQ(Remove(2, &shownCcc), ChangeOutcome::Moved);
    // The edit carries a new entry, yet with the old one gone it must not turn into an add and
    // create a listing.
    EXPECT_EQ(Edit(2, shownCcc, edited), ChangeOutcome::Moved);
    EXPECT_FALSE(dir_.Exists(std::string(kListingFileName)));

    // Moved under the same number is still found.
    WriteNames({"Aaa", "Ccc"});
    // The number 2 and the entry both fit again, although the listing around it is a different
    // one.
    EXPECT_EQ(Remove(2, &shownCcc), ChangeOutcome::Done);
    EXPECT_EQ(NumberedNames(), Names({"1 Aaa"}));
}

// The limit is on the count after the change. An edit takes one out and puts one in, so it works
// on a full listing, while an add would need one number more.
TEST_F(ListingChangeTest, AFullListingRefusesAnAddButTakesAnEditAndANuke) {
    {
        dos::RecordFile file = dos::RecordFile::Create(ListingPath(), kListingEntrySize);
        ListingEntry entry = Entry("");
        for (int n = 1; n <= kMaxEntries; ++n) {
            char name[16];
            // Zeros in front make the text order the same as the number order, so the file is in
            // key order as written.
            std::snprintf(name, sizeof name, "BBS %05d", n);
            entry.name = name;
            entry.number = static_cast<std::int16_t>(n);
            WriteEntry(file, entry);
        }
        file.Close();
    }
    const auto size = dos::FileSize(ListingPath());
    EXPECT_EQ(Insert(Entry("ZZZ")), ChangeOutcome::Full);
    EXPECT_EQ(dos::FileSize(ListingPath()), size);

    // Reads just the last record by its position instead of the whole listing.
    const ListingEntry last = [&] {
        dos::RecordFile file = OpenAtPosition(ListingPath(), kMaxEntries);
        return ReadEntry(file);
    }();
    ListingEntry edited = last;
    edited.name = "AAA first now";
    EXPECT_EQ(Edit(kMaxEntries, last, edited), ChangeOutcome::Done);
    std::vector<ListingEntry> now = ReadListing();
    ASSERT_EQ(now.size(), static_cast<std::size_t>(kMaxEntries));
    EXPECT_EQ(now.front().name, "AAA first now");
    EXPECT_EQ(now.back().number, kMaxEntries);
    // The old last entry is now first, so the one before it closes the listing, renumbered from
    // 32766 to kMaxEntries.
    EXPECT_EQ(now.back().name, "BBS 32766");

    // The nuke frees one number, and the same add that was refused above now goes through as the
    // last entry.
    EXPECT_EQ(Remove(1, &now.front()), ChangeOutcome::Done);
    EXPECT_EQ(Insert(Entry("ZZZ")), ChangeOutcome::Done);
    now = ReadListing();
    EXPECT_EQ(now.back().name, "ZZZ");
    EXPECT_EQ(now.back().number, kMaxEntries);
}

// A file length that is not a multiple of the record size means damage. All three kinds of change
// must refuse it instead of rewriting the records that can still be read.
TEST_F(ListingChangeTest, AListingThatIsNotWholeRecordsIsRefusedAndTheCallerStays) {
    WriteNames({"Aaa", "Bbb"});
    const ListingEntry shown = ReadListing()[1];
    // Neither tail fills a record: one is a longer piece, the other a mere line end.
    for (const std::string& tail : {std::string(56, 'x'), std::string("\r\n")}) {
        SCOPED_TRACE(tail.size());
        WriteNames({"Aaa", "Bbb"});
        dir_.Write(std::string(kListingFileName), ListingBytes() + tail);
        const std::string before = ListingBytes();
        ListingEntry edited = shown;
        edited.name = "Ccc";
        EXPECT_EQ(Insert(Entry("Ccc")), ChangeOutcome::Damaged);
        EXPECT_EQ(Edit(2, shown, edited), ChangeOutcome::Damaged);
        EXPECT_EQ(Remove(2, &shown), ChangeOutcome::Damaged);
        // The door goes on: the caller hears why, and the menu comes back.
        Caller();
        // A status of -1 means the action returned and did not end the program, so the caller is
        // still connected.
        EXPECT_EQ(EndStatus([&] {
                      EXPECT_EQ(InsertEntry(ListingPath(), Entry("Ccc")), SaveOutcome::Refused);
                  }),
                  -1);
        EXPECT_NE(Caller().find("Your entry could not be saved: the BBS listing is damaged."),
                  std::string::npos);
        EXPECT_EQ(ListingBytes(), before);
        EXPECT_FALSE(dir_.Exists("temporv.dat"));
        EXPECT_FALSE(dir_.Exists("temporv2.dat"));
    }
}

TEST_F(ListingChangeTest, ALockHeldElsewhereTimesOutChangingNothingAndTheCallerIsToldItIsBusy) {
    WriteNames({"Aaa", "Bbb"});
    const std::string before = ListingBytes();
    // Through ready the holder reports that it has the lock; through release the test tells it to
    // let go.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // A separate process plays the other node.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child leaves by _exit, so it does not run on into the rest of the test or its cleanup.
    if (holder == 0) {
        // Another node: holds the lock until the test lets go.
        auto lock = LockListing(dir_.Path());
        char byte = lock ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    // This read blocks until the holder has answered. Without it the first Insert could run before
    // the lock is taken. An answer of n means the holder did not get it.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    ::setenv("QUILLARD_LOCKWAIT", "0.3", 1);
    EXPECT_EQ(Insert(Entry("Ccc")), ChangeOutcome::LockTimeout);
    const ListingEntry shown = ReadListing()[0];
    EXPECT_EQ(Remove(1, &shown), ChangeOutcome::LockTimeout);
    const ListingEntry added = Entry("Ccc");
    // The call goes on: the caller hears that the listing is busy and may save again.
    Caller();
    // Starts as Saved so that Busy below can only come from InsertEntry.
    SaveOutcome outcome = SaveOutcome::Saved;
    EXPECT_EQ(EndStatus([&] { outcome = InsertEntry(ListingPath(), added); }), -1);
    EXPECT_EQ(outcome, SaveOutcome::Busy);
    EXPECT_NE(Caller().find("The BBS Listing is busy elsewhere! Your entry is kept"),
              std::string::npos);
    ::unsetenv("QUILLARD_LOCKWAIT");
    EXPECT_EQ(ListingBytes(), before);

    (void)!::write(release[1], "x", 1);
    // The holder must be told to go before it is waited for, or both would wait for each other.
    // Once it is reaped its lock is gone and the last Insert can succeed.
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
    EXPECT_EQ(Insert(Entry("Ccc")), ChangeOutcome::Done);
}

// Both leftovers hold junk of odd lengths. If a save appended to one of them or read it, the junk
// would show in the listing or damage it.
TEST_F(ListingChangeTest, ALeftoverTemporaryFileOfAKilledSaveDoesNotStopTheNextOne) {
    WriteNames({"Aaa"});
    dir_.Write("temporv2.dat", std::string(1000, 'x'));
    dir_.Write("temporv.dat", std::string(7, 'y'));
    EXPECT_EQ(Insert(Entry("Bbb")), ChangeOutcome::Done);
    const ListingEntry shown = ReadListing()[0];
    EXPECT_EQ(Remove(1, &shown), ChangeOutcome::Done);
    EXPECT_EQ(NumberedNames(), Names({"1 Bbb"}));
}

} // namespace
