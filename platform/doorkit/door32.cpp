// DOOR32.SYS: 1 the comm type (0 local, 1 serial, 2 telnet), 2 the comm or socket handle, 3 the
// baud rate, 4 the BBS software's name and version, 5 the user record number, 6 the real name,
// 7 the alias, 8 the security level, 9 the minutes left, 10 the emulation (0 ASCII, 1 ANSI,
// 2 Avatar, 3 RIP, 4 max graphics) and 11 the node number. It names no sysop and no city.
#include "platform/doorkit/dropfile.h"
#include "platform/doorkit/kit_state.h"

namespace doorkit::kit {

DropFile ReadDoor32(const DropLines& lines) {
    DropFile drop;
    drop.kind = DropKind::Door32;
    long commType = lines.Number(1, "comm type");
    if (commType < 0 || commType > 2) {
        // Not a type the kit knows how to reach the caller by: guessing could talk to the
        // wrong descriptor.
        lines.Fault(1, "comm type", "holds \"" + lines.Text(1, "") + "\", not 0, 1 or 2");
    }
    drop.commType = static_cast<int>(commType);
    drop.handle = lines.Number(2, "comm or socket handle");
    drop.speed = lines.Text(3, "baud rate");
    drop.software = lines.Text(4, "BBS software");
    lines.Text(5, "user record number");
    std::string realName = lines.Text(6, "real name");
    std::string alias = lines.Text(7, "alias");
    // A host that keeps no real names writes the alias alone; real names are not kept unique.
    // Asked for, the alias must be there: falling back to the real name would let a caller
    // without one pass for the sysop by name again.
    const bool asked = NameFromAlias();
    if (asked && alias.empty()) lines.Fault(7, "alias", "is empty");
    bool byAlias = realName.empty() || asked;
    SplitFullName(byAlias ? alias : realName, drop.callerFirst, drop.callerLast);
    drop.security = static_cast<std::uint16_t>(lines.Number(8, "security level") & 0xFFFF);
    drop.minutes = lines.Number(9, "minutes left");
    long emulation = lines.Number(10, "emulation");
    drop.ansi = emulation >= 1 && emulation <= 4;
    drop.rip = emulation == 3;
    long node = lines.Number(11, "node number");
    drop.node = node > 0 && node <= 9999 ? static_cast<int>(node) : 0;
    drop.local = drop.commType == 0;
    drop.port = drop.local ? 0 : 1;
    return drop;
}

} // namespace doorkit::kit
