#pragma once
// Lets tests make any stand-in call fail: every stand-in call asks
// consumeFailure with its own name before doing its work.

#include <string>

namespace standin {

// The next `times` calls of the named function fail (-1: every call until
// clearFailures; 0: none, which cancels an earlier request).
void failCall(const std::string& function, int times = 1);
void clearFailures();
// True when the named call must fail now; counts the failure down.
bool consumeFailure(const char* function);

}  // namespace standin
