// Placeholder: the help pages and RIP menu pictures.
#include "door/door.h"

void ShowRipMenu(int) {}

void ShowHelp(int) {}
