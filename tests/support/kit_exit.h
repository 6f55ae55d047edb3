// The door kit's exit path caught in a test: the kit's exit function throws Ended instead of
// ending the test process, and EndStatus yields the status an action ended with.
#pragma once

#include "platform/doorkit/doorkit_testing.h"

namespace testsupport {

struct Ended {
    int status;
};

inline void CatchKitExits() {
    doorkit::SetExitFunction([](int status) { throw Ended{status}; });
}

// The exit status `action` ended the program with, or -1 when it did not end.
template <typename F>
int EndStatus(F action) {
    try {
        action();
    } catch (const Ended& ended) {
        return ended.status;
    }
    return -1;
}

} // namespace testsupport
