// DORINFO1.DEF and the node's DORINFO<x>.DEF: 1 the BBS name, 2-3 the sysop's first and last
// names, 4 the port ("COM0" local), 5 the speed, 7-8 the caller's first and last names, 9 the
// city, 10 the graphics mode ("0" none, anything else ANSI), 11 the security level and 12 the
// minutes left.
#include "platform/doorkit/dropfile.h"
#include "platform/doorkit/kit_state.h"

namespace doorkit::kit {

DropFile ReadDorinfo(const DropLines& lines) {
    DropFile drop;
    drop.kind = DropKind::Dorinfo;
    drop.bbsName = lines.Text(1, "BBS name");
    drop.sysopFirst = lines.Text(2, "sysop's first name");
    drop.sysopLast = lines.Text(3, "sysop's last name");
    drop.port = PortDigits(lines.Text(4, "port"));
    drop.local = drop.port == 0;
    drop.speed = lines.Text(5, "speed");
    drop.callerFirst = lines.Text(7, "caller's first name");
    drop.callerLast = lines.Text(8, "caller's last name");
    drop.location = lines.Text(9, "city");
    drop.ansi = lines.Text(10, "graphics") != "0";
    drop.security = static_cast<std::uint16_t>(lines.Number(11, "security level") & 0xFFFF);
    drop.minutes = lines.Number(12, "minutes left");
    return drop;
}

} // namespace doorkit::kit
