// SEARCHFILE: the search file creator. This build does not have it yet; the command says so and
// writes nothing.
#include "platform/console.h"
#include "tools/tool.h"

void CreateSearchFile() {
    console::WriteLine("SEARCHFILE is not available in this build.");
}
