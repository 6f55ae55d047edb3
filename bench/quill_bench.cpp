// The benchmark's single operations. bench/run-benchmarks runs each in a child process of its
// own, so that the peak memory it reads from the child is that operation's alone, and times the
// child beside cp of the same file. Responsible for: the made-up listings, the door's search
// result with no, one and three search fields, the door's insertion and removal at the front,
// middle and end of the listing, and the same searches as SQLite LIKE queries over the same
// entries. Each operation prints "seconds=<its own time> count=<entries>" on standard output.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "listing/listing.h"

#ifdef QUILL_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

// --- made-up entries --------------------------------------------------------------------------

// A fixed sequence, so that every run measures the same listing.
struct Random {
    // Must start nonzero: the shifts and XORs in Next turn 0 into 0, and Pick would then return
    // the first item of its table for good. Both seeds used below are nonzero.
    std::uint64_t state;
    // One xorshift step: three shifts, each XORed into the state, and the new state is itself the
    // number drawn. Equal seeds therefore give equal sequences.
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        // N is deduced from the table, so a table can grow without a change here. Each pick takes
        // exactly one draw whatever N is, so lengthening one table leaves the draws behind the
        // other fields as they were.
        return items[Next() % N];
    }
};

constexpr const char* kAdjectives[] = {
    "Midnight", "Silver",   "Electric", "Crystal", "Digital", "Golden",  "Hidden", "Lunar",
    "Northern", "Phantom",  "Quantum",  "Rusty",   "Shadow",  "Thunder", "Velvet", "Wild",
    "Amber",    "Blue",     "Cosmic",   "Dragon",  "Emerald", "Frozen",  "Galaxy", "Iron",
    "Jade",     "Keystone", "Lost",     "Mystic",  "Neon",    "Outer",   "Pixel",  "Royal",
};
constexpr const char* kNouns[] = {
    "Harbor", "Castle", "Station", "Tavern", "Outpost", "Realm",  "Nexus",  "Haven",
    "Forge",  "Garden", "Library", "Lair",   "Tower",   "Valley", "Bridge", "Arcade",
    "Portal", "Vault",  "Hollow",  "Keep",   "Canyon",  "Depot",  "Grove",  "Matrix",
};
constexpr const char* kFirstNames[] = {"John",  "Mary", "Steve",  "Linda", "Bob",  "Karen",
                                       "Mike",  "Lisa", "Dave",   "Susan", "Tom",  "Nancy",
                                       "Chris", "Ann",  "Robert", "Julie", "Gary", "Donna"};
constexpr const char* kLastNames[] = {"Smith",  "Jones",    "Miller", "Davis", "Wilson",
                                      "Taylor", "Anderson", "Thomas", "Moore", "Martin",
                                      "Lee",    "Walker",   "Hall",   "Young", "King",
                                      "Wright", "Lopez",    "Hill",   "Scott", "Green"};
// Three of thirty contain YORK, so the one-field search keeps about a tenth of the listing.
constexpr const char* kLocations[] = {
    "New York, NY",    "Yorktown, NY",  "York, PA",       "Springfield, IL", "Portland, OR",
    "Austin, TX",      "Boston, MA",    "Denver, CO",     "Phoenix, AZ",     "Seattle, WA",
    "Miami, FL",       "Atlanta, GA",   "Chicago, IL",    "Detroit, MI",     "Cleveland, OH",
    "Nashville, TN",   "Omaha, NE",     "Tulsa, OK",      "Reno, NV",        "Boise, ID",
    "Toronto, ON",     "Montreal, QC",  "Vancouver, BC",  "Halifax, NS",     "Salt Lake City, UT",
    "Kansas City, MO", "Baltimore, MD", "Pittsburgh, PA", "San Diego, CA",   "Minneapolis, MN",
};
// One of the ten contains MAX. With the tenth of the locations that contain YORK and the half of
// the networks with FidoNet, the three-field search keeps about 1/10 * 1/10 * 1/2 = 1/200 of the
// listing, some 50 of 10,000 entries.
constexpr const char* kSoftware[] = {
    "Maximus 3.01",  "Wildcat! 4.10", "PCBoard 15.22",  "RemoteAccess 2.02", "Synchronet 2.3",
    "Telegard 3.09", "WWIV 4.24",     "Renegade 05-11", "Searchlight 3.5",   "Spitfire 3.5"};
constexpr const char* kBaudRates[] = {"300-14400", "1200-28800", "2400-33600", "9600-57600",
                                      "300-9600"};
constexpr const char* kHours[] = {"24 Hours", "10pm-6am", "Weekends only", "24 Hours, 7 days",
                                  "6pm-8am"};
// Half mention FidoNet.
constexpr const char* kNetworks[] = {"FidoNet, RIME",
                                     "FidoNet",
                                     "WWIVnet, FidoNet, ILink",
                                     "RIME, Intelec",
                                     "None",
                                     "FidoNet, Adultlinks, Ournet",
                                     "ILink, Intelec, SmartNet",
                                     "Ournet",
                                     "FidoNet, WWIVnet",
                                     "PODSnet, Rime, U'NI-net"};
constexpr const char* kComments[] = {
    "Huge file areas, door games and a friendly sysop.",
    "Running since 1989 on a 486 with two nodes.",
    "Trade Wars, LORD, BRE and Usurper every night.",
    "CD-ROM online: shareware, GIFs and the Simtel archive.",
    "Message bases for programmers, hams and gamers.",
    "New users get full access after a short voice check.",
    "",
};

// Fills every text of an entry from the tables but leaves the entry number to the caller, because
// the number depends on the place after sorting. The serial goes into the name only.
ListingEntry MadeUpEntry(Random& random, int serial) {
    ListingEntry entry;
    // The longest name is 8 letters, a blank, 7 letters, a blank and 5 digits: 22 characters and
    // the terminator. Even an 11-character serial would fit.
    char name[40];
    // The serial keeps names unique and of one shape, so no name is the start of another.
    std::snprintf(name, sizeof name, "%s %s %05d", random.Pick(kAdjectives), random.Pick(kNouns),
                  serial);
    entry.name = name;
    entry.sysop = std::string(random.Pick(kFirstNames)) + " " + random.Pick(kLastNames);
    entry.location = random.Pick(kLocations);
    char phone[16];
    // The three parts lie in 200 to 999, 0 to 999 and 0 to 9999, so the text has a fixed width of
    // 12 characters and fits the buffer with its terminator.
    std::snprintf(phone, sizeof phone, "%03d-%03d-%04d",
                  static_cast<int>(random.Next() % 800 + 200),
                  static_cast<int>(random.Next() % 1000), static_cast<int>(random.Next() % 10000));
    entry.phone = phone;
    entry.software = random.Pick(kSoftware);
    entry.baudRates = random.Pick(kBaudRates);
    entry.hours = random.Pick(kHours);
    entry.networks = random.Pick(kNetworks);
    for (std::string& comment : entry.comments) comment = random.Pick(kComments);
    entry.poster = std::string(random.Pick(kFirstNames)) + " " + random.Pick(kLastNames);
    return entry;
}

// --- helpers ----------------------------------------------------------------------------------

double Seconds(const std::function<void()>& operation) {
    // The steady clock never runs backwards, so a change of the system time during a run cannot
    // distort the difference. Whatever an operation needs beforehand has to be prepared outside
    // the callable, or it is counted too.
    auto start = std::chrono::steady_clock::now();
    operation();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The result line goes to standard output alone; usage and failure messages go to standard error,
// so they do not mix with it.
void Report(double seconds, long count) {
    std::printf("seconds=%.6f count=%ld\n", seconds, count);
}

// Being noreturn lets Position and Run end in a call of it without a return value. Exit code 2
// marks a wrong call, apart from 1 for a failed operation and 3 for a build without SQLite.
[[noreturn]] void Usage() {
    std::fputs("usage: quill_bench generate LISTING N\n"
               "       quill_bench search LISTING RESULT none|one|three\n"
               "       quill_bench insert|remove DATADIR front|middle|end\n"
               "       quill_bench sqlite-load LISTING DATABASE\n"
               "       quill_bench sqlite-search DATABASE one|three\n",
               stderr);
    std::exit(2);
}

// The searches measured: YORK in the location, then also MAX in the software and FIDO in the
// networks. Keywords are kept upper-cased, as the door's search screen stores them.
SearchCriteria CriteriaNamed(std::string_view which) {
    SearchCriteria criteria;
    if (which == "none") return criteria;
    // Checked before any field is set, so a mistyped word ends the run instead of measuring a
    // different search.
    if (which != "one" && which != "three") Usage();
    // The indexes 2, 4 and 7 are the places of location, software and networks in kColumns,
    // counted from 0 after the number. A field takes both its switch and its keyword.
    criteria.switches[2] = true;
    criteria.keywords[2] = "YORK";
    if (which == "three") {
        criteria.switches[4] = true;
        criteria.keywords[4] = "MAX";
        criteria.switches[7] = true;
        criteria.keywords[7] = "FIDO";
    }
    return criteria;
}

// Holds the whole listing in memory. The end is tested before each read, so a file without records
// yields an empty vector.
std::vector<ListingEntry> ReadAll(const std::string& path) {
    std::vector<ListingEntry> entries;
    dos::RecordFile file = dos::RecordFile::OpenRead(path, kListingEntrySize);
    while (!file.Eof()) entries.push_back(ReadEntry(file));
    file.Close();
    return entries;
}

// `number` counts from 1, as Position yields it. Change calls this before its clock starts, so the
// extra read is not part of the measured time.
ListingEntry EntryAt(const std::string& listingPath, long number) {
    dos::RecordFile file = OpenAtPosition(listingPath, number);
    ListingEntry entry = ReadEntry(file);
    file.Close();
    return entry;
}

// 1-based position of the front, middle or end of a listing of `count` entries.
long Position(std::string_view where, long count) {
    if (where == "front") return 1;
    // Halving rounds down, so 1000 entries give 500 and 5 give 2; a single entry would give 0,
    // which is raised to 1 because positions start there.
    if (where == "middle") return std::max(1L, count / 2);
    if (where == "end") return count;
    Usage();
}

// --- the operations ---------------------------------------------------------------------------

int Generate(const std::string& path, long count) {
    // The fixed seed makes the listing depend on the count alone: the same N gives the same
    // entries again.
    Random random{0x9E3779B97F4A7C15ull};
    std::vector<ListingEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (long k = 0; k < count; ++k) entries.push_back(MadeUpEntry(random, static_cast<int>(k)));
    // ChangeListing places an entry by its name key, so the file has to be in that order from the
    // start. The serials make the names differ, so the unstable sort has no equal names to
    // shuffle.
    std::sort(entries.begin(), entries.end(), [](const ListingEntry& a, const ListingEntry& b) {
        return DoorNameKey(a.name) < DoorNameKey(b.name);
    });
    dos::RecordFile file = dos::RecordFile::Create(path, kListingEntrySize);
    // A signed 16-bit counter, so the numbers stay positive up to 32767 entries. It is raised
    // before use, which makes the first entry number 1 and keeps number and file position equal.
    std::int16_t number = 0;
    for (ListingEntry& entry : entries) {
        entry.number = ++number;
        WriteEntry(file, entry);
    }
    file.Close();
    // Making the listing is only preparation, so its time is given as 0.
    Report(0, count);
    return 0;
}

int Search(const std::string& listing, const std::string& result, std::string_view which) {
    // Built before the clock starts; a wrong word also ends the run here, before the result file
    // is touched.
    SearchCriteria criteria = CriteriaNamed(which);
    long written = 0;
    double seconds = Seconds([&] { written = BuildSearchResult(listing, result, criteria); });
    Report(seconds, written);
    return 0;
}

// Run lets only "insert" and "remove" through, so the else branch below stands for a removal.
// Inserting in the middle and removing both read an existing entry, so the listing needs at least
// one.
int Change(std::string_view kind, const std::string& dataDirectory, std::string_view where) {
    const std::string directory = dos::JoinPath(dataDirectory, "");
    const std::string listingPath = dos::JoinPath(directory, kListingFileName);
    // CountEntries yields the count as text, the form the browser's prompt shows, so it is
    // converted for the arithmetic.
    const long count = std::stol(CountEntries(listingPath));
    const long position = Position(where, count);
    ListingChange change;
    // ListingChange holds only pointers to these two entries, so they are declared out here, where
    // they outlive the branches that fill them and the ChangeListing call.
    ListingEntry added;
    ListingEntry shown;
    if (kind == "insert") {
        Random random{0x5DEECE66Dull};
        added = MadeUpEntry(random, 0);
        added.poster = "Bench Caller";
        // Blank-filled keys: "!" sorts before every letter and digit, "~" after them, and a name
        // with "~" appended sorts right after that name and before the next one.
        if (where == "front") {
            // The name is fixed, so a second front insertion into the same data directory meets
            // its own earlier entry and ends as Duplicate. Each measurement needs a fresh copy of
            // the listing; the same holds for the end.
            added.name = "!Bench Front Board";
        } else if (where == "end") {
            added.name = "~Bench End Board";
        } else {
            added.name = EntryAt(listingPath, position).name + "~";
        }
        change.Added = &added;
    } else {
        // As the door removes: only while the entry is still the one the caller saw.
        shown = EntryAt(listingPath, position);
        // The position serves as the entry number because entries are numbered from 1 in file
        // order.
        change.RemoveNumber = static_cast<int>(position);
        change.Shown = &shown;
    }
    ChangeOutcome outcome = ChangeOutcome::Done;
    // Only the change itself is timed. Counting, making the new entry and reading the shown one
    // are done by now.
    double seconds = Seconds([&] { outcome = ChangeListing(directory, change); });
    // Any other outcome means that nothing was rewritten, so no result line is printed and a
    // meaningless time cannot be taken for a measurement.
    if (outcome != ChangeOutcome::Done) {
        std::fprintf(stderr, "quill_bench: the %s did not change the listing (outcome %d)\n",
                     std::string(kind).c_str(), static_cast<int>(outcome));
        return 1;
    }
    // Counted again from the file after the clock has stopped: one more than before for an
    // insertion, one fewer for a removal.
    Report(seconds, std::stol(CountEntries(listingPath)));
    return 0;
}

#ifdef QUILL_BENCH_SQLITE

// Shared by the INSERT and the SELECT. Its order must match the texts array in SqliteLoad, and its
// 13 names the number of placeholders there and the column loop in SqliteSearch.
constexpr const char* kColumns = "number, name, sysop, location, phone, software, baud_rates, "
                                 "hours, networks, comment1, comment2, comment3, poster";

void Check(int code, sqlite3* db, const char* what) {
    // sqlite3_step reports success as DONE or ROW rather than OK, so all three pass and one check
    // serves every call.
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return;
    std::fprintf(stderr, "quill_bench: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

int SqliteLoad(const std::string& listing, const std::string& database) {
    // CREATE TABLE fails when the table already exists, so a database from an earlier load has to
    // go first.
    dos::DeleteIfExists(database);
    sqlite3* db = nullptr;
    Check(sqlite3_open(database.c_str(), &db), db, "open");
    // BEGIN puts all the rows into one transaction, committed after the loop. Without it SQLite
    // would commit every INSERT separately, which makes a large load very slow.
    Check(sqlite3_exec(db,
                       "CREATE TABLE bbs (number INTEGER PRIMARY KEY, name TEXT, sysop TEXT, "
                       "location TEXT, phone TEXT, software TEXT, baud_rates TEXT, hours TEXT, "
                       "networks TEXT, comment1 TEXT, comment2 TEXT, comment3 TEXT, poster TEXT);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* insert = nullptr;
    std::string sql = std::string("INSERT INTO bbs (") + kColumns +
                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), db, "prepare");
    long count = 0;
    for (const ListingEntry& entry : ReadAll(listing)) {
        // The order is that of kColumns without the number. The pointers refer to the current
        // entry and are good for this pass only.
        const std::string* texts[] = {&entry.name,        &entry.sysop,       &entry.location,
                                      &entry.phone,       &entry.software,    &entry.baudRates,
                                      &entry.hours,       &entry.networks,    &entry.comments[0],
                                      &entry.comments[1], &entry.comments[2], &entry.poster};
        sqlite3_bind_int(insert, 1, entry.number);
        for (int k = 0; k < 12; ++k) {
            // Parameters count from 1 and the first is the number, so text 0 goes to parameter 2
            // and text 11, the poster, to 13. SQLITE_TRANSIENT makes SQLite take its own copy.
            sqlite3_bind_text(insert, k + 2, texts[k]->data(), static_cast<int>(texts[k]->size()),
                              SQLITE_TRANSIENT);
        }
        Check(sqlite3_step(insert), db, "insert");
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
        ++count;
    }
    // sqlite3_close refuses to close a connection that still has an unfinalized statement.
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    Report(0, count);
    return 0;
}

// What a list module does: a LIKE query (case-insensitive for a to z) and every column of each
// row that it returns taken out, ready to be shown.
int SqliteSearch(const std::string& database, std::string_view which) {
    std::string where = "location LIKE '%york%'";
    if (which == "three") where += " AND software LIKE '%max%' AND networks LIKE '%fido%'";
    // There is no "none" here, unlike in Search. The check comes before the database is opened.
    if (which != "one" && which != "three") Usage();
    long rows = 0;
    std::size_t bytes = 0;
    // Opening, preparing and closing are timed as well, since BuildSearchResult is likewise given
    // paths and not open files.
    double seconds = Seconds([&] {
        sqlite3* db = nullptr;
        // Read-only without the create flag, so a wrong path fails here instead of leaving a new,
        // empty database.
        Check(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
        std::string sql = std::string("SELECT ") + kColumns + " FROM bbs WHERE " + where;
        sqlite3_stmt* query = nullptr;
        Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr), db, "prepare");
        int code;
        while ((code = sqlite3_step(query)) == SQLITE_ROW) {
            for (int column = 0; column < 13; ++column) {
                // Asking for the text first makes SQLite convert the integer number column as
                // well; sqlite3_column_bytes then gives the length of that text. A NULL column
                // comes back as a null pointer and counts as 0 bytes.
                const unsigned char* text = sqlite3_column_text(query, column);
                bytes += text != nullptr
                             ? static_cast<std::size_t>(sqlite3_column_bytes(query, column))
                             : 0;
            }
            ++rows;
        }
        // The loop ends on any code but ROW, so this tells a finished query (DONE) from one that
        // broke off with an error.
        Check(code, db, "query");
        sqlite3_finalize(query);
        sqlite3_close(db);
    });
    Report(seconds, rows);
    // Using the byte sum gives the column reads a visible effect. Rows without a single byte of
    // text count as a failure; a search that finds no row does not.
    return bytes > 0 || rows == 0 ? 0 : 1;
}

#endif

// A command runs only with its exact number of arguments, the command itself included; anything
// else falls through to Usage at the end.
int Run(const std::vector<std::string>& args) {
    if (args.empty()) Usage();
    const std::string& command = args[0];
    if (command == "generate" && args.size() == 3) return Generate(args[1], std::stol(args[2]));
    if (command == "search" && args.size() == 4) return Search(args[1], args[2], args[3]);
    if ((command == "insert" || command == "remove") && args.size() == 3) {
        return Change(command, args[1], args[2]);
    }
#ifdef QUILL_BENCH_SQLITE
    if (command == "sqlite-load" && args.size() == 3) return SqliteLoad(args[1], args[2]);
    if (command == "sqlite-search" && args.size() == 3) return SqliteSearch(args[1], args[2]);
#else
    // rfind from position 0 matches only at the start, so this catches every command beginning
    // with "sqlite-". The separate code 3 lets a calling script tell a build without SQLite from a
    // failed run.
    if (command.rfind("sqlite-", 0) == 0) {
        std::fputs("quill_bench: built without SQLite (install libsqlite3-dev)\n", stderr);
        return 3;
    }
#endif
    Usage();
}

} // namespace

int main(int argc, char** argv) {
    // The program name is left out, so args[0] in Run is the command.
    return dos::RunMain([&] { return Run(std::vector<std::string>(argv + 1, argv + argc)); });
}
