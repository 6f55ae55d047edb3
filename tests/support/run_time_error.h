// The DOS run-time error number that an action stops with; 0 when it runs through.
#pragma once

#include <functional>

#include "platform/files.h"

inline int RunTimeErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const dos::RunTimeError& e) {
        return e.Number();
    }
    return 0;
}
