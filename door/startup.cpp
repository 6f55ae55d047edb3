// Start-up: the command line, the colours, the drop file, RIP and DESQview detection, the
// banner, and the frame around the browser.
#include "door/door.h"

int RunDoor(int, char**) {
    return 0;
}
void ParseCommandLine(const std::vector<std::string>&, DoorState&) {}
std::string NodeFromParameter(std::string_view) {
    return "001";
}
void ShowDoorUsage() {}
void LoadColorScheme(DoorState&) {}
void DetectRipFromExitInfo() {}
void DetectDesqview(DoorState&) {}
std::string DesqviewText(bool, std::uint8_t, std::uint8_t) {
    return {};
}
void ShowBanner() {}
