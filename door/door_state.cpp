// The door's run state, its file paths and its short-hand output operations: what every door
// file shares.
#include "door/door.h"

// Folding the typed key here lets 'm' match a stored 'M', so the page loop can pass raw keys; a
// key not in the set is simply false.
bool CommandLetterSet::Has(char letter) const {
    return Letters.find(static_cast<char>(UpperAsciiText(std::string(1, letter))[0])) !=
           std::string::npos;
}

void CommandLetterSet::Add(char letter) {
    const char upper = UpperAsciiText(std::string(1, letter))[0];
    // The check keeps each letter in the set once, however often the page loop adds 'R', 'M' or
    // 'B' again.
    if (!Has(upper)) Letters.push_back(upper);
}

void CommandLetterSet::Remove(char letter) {
    const char upper = UpperAsciiText(std::string(1, letter))[0];
    // Removing a letter that is not in the set changes nothing, so callers need not test for it
    // first.
    std::erase(Letters, upper);
}

namespace {
DoorState& State() {
    static DoorState state;
    return state;
}
} // namespace

DoorState& Door() {
    return State();
}

void ResetDoor() {
    // Assigns into the same object, so references already obtained from Door() stay valid and see
    // the defaults.
    State() = DoorState{};
}

ColorPair RoleColor(ColorRole role) {
    // The role is used as an index without a range check, so it must be below kColorSchemeSize.
    return Door().Colors[role];
}

std::string DataFilePath(std::string_view name) {
    return dos::JoinPath(Door().DataDirectory, name);
}

std::string ListingPath() {
    return DataFilePath(kListingFileName);
}

std::string SearchResultPath() {
    // Built from NodeNumber on each call: a node number changed between two calls would make them
    // name different files.
    return DataFilePath(SearchResultFileName(Door().NodeNumber));
}

std::string NodeClaimPath() {
    return DataFilePath("quill" + Door().NodeNumber + ".nod");
}

void PutLine(int background, int foreground, std::string_view text) {
    doorkit::WriteLine(background, foreground, 0, text);
}

void PutLineFg(int foreground, std::string_view text) {
    doorkit::WriteLine(0, foreground, 0, text);
}

void PutText(int background, int foreground, std::string_view text) {
    doorkit::WriteText(background, foreground, 0, text);
}

void PutTextFg(int foreground, std::string_view text) {
    doorkit::WriteText(0, foreground, 0, text);
}

void PutLine(ColorRole role, std::string_view text) {
    const ColorPair pair = RoleColor(role);
    PutLine(pair.background, pair.foreground, text);
}

void PutText(ColorRole role, std::string_view text) {
    const ColorPair pair = RoleColor(role);
    PutText(pair.background, pair.foreground, text);
}

std::string Visible(std::string_view text) {
    return cp437::WithoutControls(text);
}

ListingEntry VisibleEntry(const ListingEntry& entry) {
    ListingEntry shown = entry;
    // These point into the copy, so the caller's entry keeps its bytes. A text field missing from
    // this list would be shown with its control bytes.
    for (std::string* text :
         {&shown.name, &shown.sysop, &shown.location, &shown.phone, &shown.software,
          &shown.baudRates, &shown.hours, &shown.networks, &shown.comments[0], &shown.comments[1],
          &shown.comments[2], &shown.poster}) {
        *text = Visible(*text);
    }
    return shown;
}

void PutKeyItem(std::string_view mark, std::string_view rest) {
    PutText(kHighlightedTextColor, mark);
    PutText(kRegularTextColor, rest);
}

// Key waits block in the kit, so there is nothing to give back unless DESQview were there.
void GiveUpTimeSlice() {
    if (Door().DesqviewPresent) doorkit::ReleaseTimeSlice();
}
