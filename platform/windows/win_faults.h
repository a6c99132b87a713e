#pragma once
// Lets tests make any stand-in call fail: every stand-in call asks
// consumeFailure with its own name before doing its work.

#include <string>

// The name a stand-in implementation gives a call: the call's own here; on
// Windows the control placed in front of the real call (win32/controls.h).
#ifdef _WIN32
#define STANDIN_CALL(name) vellora_##name
#else
#define STANDIN_CALL(name) name
#endif

namespace standin {

// The next `times` calls of the named function fail (-1: every call until
// clearFailures; 0: none, which cancels an earlier request).
void failCall(const std::string& function, int times = 1);
// The same, failing with a given (non-zero) error where a call knows
// several ways to fail (ReplaceFileW plays each state Windows documents for
// its code).
void failCallWith(const std::string& function, unsigned long error, int times = 1);
void clearFailures();
// True when the named call must fail now; counts the failure down.
bool consumeFailure(const char* function);
// The error asked for when the named call must fail now: kPlainFailure when
// none was named, 0 when the call need not fail. Counts the failure down.
constexpr unsigned long kPlainFailure = ~0ul;
unsigned long consumeFailureError(const char* function);

}  // namespace standin
