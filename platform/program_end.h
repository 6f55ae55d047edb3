// The end of a program decided deep inside it (a door kit's termination code, a Ctrl-C at the
// console): thrown rather than exited, so that the stack unwinds to main and every destructor
// runs (a temporary file goes, a lock is released). Only a program's main, through dos::RunMain
// or doorkit::Run, catches it and returns its status. It is no std::exception, so that no
// handler of failures takes it for one.
#pragma once

struct ProgramEnd {
    int Status;
};
