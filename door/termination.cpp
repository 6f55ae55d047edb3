// The end of the door: the exit hook, the farewell and the node's error logs.
#include "door/door.h"

void Trapexit() {}
void ShowFarewell(int) {}
std::string TerminationReasonText(int) {
    return {};
}
std::string ErrorCodeText(int) {
    return {};
}
std::string HexWord(std::uint16_t) {
    return {};
}
