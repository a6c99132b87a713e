#pragma once
// On Windows the registry stand-in's content is set up in the real
// registry, so the code under test reads it through Windows' own calls.

#include "platform/windows/win_registry_file.h"

namespace standin {
namespace win32 {

// Makes the real registry hold `hives`: removes what the previous call
// wrote (keys it created, values it set in keys that were there before),
// then writes every key and value of `hives`. Values at a hive's root are
// not written.
void mirror(const regtext::Hives& hives);

}  // namespace win32
}  // namespace standin
