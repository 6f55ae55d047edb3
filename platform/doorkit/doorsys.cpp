// DOOR.SYS, the 52-line format, of which the kit reads: 1 the port ("COM0:" local, "COM1:" ...),
// 2 the speed, 4 the node, 10 the caller's full name, 11 the city, 15 the security level, 19 the
// minutes left, 20 the graphics ("GR" ANSI, "NG" none, "7E" seven-bit), 35 the sysop's name and
// 36 the alias (the caller's name with DOORKIT_NAME=alias). The first 20 lines suffice: many hosts
// write only those of use.
#include "platform/doorkit/dropfile.h"
#include "platform/doorkit/kit_state.h"

namespace doorkit::kit {

DropFile ReadDoorSys(const DropLines& lines) {
    DropFile drop;
    drop.kind = DropKind::DoorSys;
    drop.port = PortDigits(lines.Text(1, "port"));
    drop.local = drop.port == 0;
    drop.speed = lines.Text(2, "speed");
    long node = lines.Number(4, "node number");
    drop.node = node > 0 && node <= 9999 ? static_cast<int>(node) : 0;
    std::string name = lines.Text(10, "caller's name");
    drop.location = lines.Text(11, "city");
    drop.security = static_cast<std::uint16_t>(lines.Number(15, "security level") & 0xFFFF);
    drop.minutes = lines.Number(19, "minutes left");
    std::string graphics = lines.Text(20, "graphics");
    drop.ansi = cp437::UpperText(graphics) == "GR";
    if (lines.Count() >= 35)
        SplitFullName(lines.Text(35, "sysop's name"), drop.sysopFirst, drop.sysopLast);
    // A host that keeps no real names may leave line 10 empty and write the alias. Asked for,
    // the alias must be there and not empty: real names are not kept unique.
    const bool asked = NameFromAlias();
    if (asked || (name.empty() && lines.Count() >= 36)) {
        std::string alias = lines.Text(36, "alias");
        if (asked && alias.empty()) lines.Fault(36, "alias", "is empty");
        if (!alias.empty()) name = alias;
    }
    SplitFullName(name, drop.callerFirst, drop.callerLast);
    return drop;
}

} // namespace doorkit::kit
