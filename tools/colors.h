// The parts of the colour editor (COLORS): its nine settings and five presets, the reading of a
// setting's value, the key handling and the three screens (chart, sample listing, help).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "listing/records.h"

// The editor numbers the nine colours 1 to 9 in the order of its sample screen, not in file
// byte order: the file byte of each setting, and the setting's prompt.
struct ColourSetting {
    std::size_t byte;
    std::string_view prompt;
};
const ColourSetting& SettingOf(int setting);

// A preset by its letter (D, I, R, W or C, in either case) into the scheme; any other letter
// leaves the scheme as it is. True when a preset was loaded.
bool LoadPresetScheme(char letter, ColorScheme& scheme);

// A typed line read as a setting's value: a whole number, optionally signed, after any blanks
// and ended by a blank or the end of the line; its low 8 bits are the value.
struct SettingValue {
    enum Kind { Blank, Number, NotANumber } kind = Blank;
    std::uint8_t value = 0;
};
SettingValue ReadSettingValue(std::string_view line);

// One menu key: a setting number asks for its new value on row 13, a preset letter loads the
// preset, any other key changes nothing. False when the input ended while a value was asked.
bool ApplyEditorKey(unsigned char key, ColorScheme& scheme);

// The chart of the 128 colour values, in the text window of rows 14-25.
void ShowColourChart();
// The sample of the door's listing screen in a frame on rows 2-12, in the scheme's colours.
void ShowSampleListing(const ColorScheme& scheme);
// The help page over the sample; waits for a line. False at the end of input.
bool ShowColourHelp();
