// COLORS: the colour configuration editor. This build does not have it yet; the command says so
// and changes nothing.
#include "platform/console.h"
#include "tools/tool.h"

void ColourEditor(const std::string&, std::string_view) {
    console::WriteLine("COLORS is not available in this build.");
}
