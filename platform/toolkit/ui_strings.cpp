/*
 * Hands out heap copies of a wide string or a list of names and registers each, owning object and
 * all, with the session's allocation ledger under its kind. The pointer handed out points into the
 * owned object's storage, which moving the unique_ptr does not relocate, so it stays valid until
 * the session releases it. Releasing a string array first checks the caller's count against the
 * recorded size.
 */
#include "platform/toolkit/ui_strings.h"

#include <memory>
#include <utility>

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {

namespace {

struct NameArray {
    std::vector<std::string> names;
    std::vector<char*> pointers;
};

using HeldText = AllocationLedger::HeldValue<std::wstring>;
using HeldNames = AllocationLedger::HeldValue<NameArray>;

}  // namespace

wchar_t* handOutWideString(Session& session, const std::wstring& text) {
    auto held = std::make_unique<HeldText>(text);
    wchar_t* handed = &held->value[0];
    session.ledger().handOut(Allocation::WideString, handed, std::move(held));
    return handed;
}

char** handOutStringArray(Session& session, const std::vector<std::string>& names) {
    auto held = std::make_unique<HeldNames>(NameArray{names, {}});
    NameArray& array = held->value;
    // One spare slot, so that an empty array still has an address of its own.
    array.pointers.reserve(names.size() + 1);
    // The pointers point into the held copy of the names, not into the caller's vector, and the
    // trailing null ends the array.
    for (std::string& name : array.names) array.pointers.push_back(&name[0]);
    array.pointers.push_back(nullptr);
    char** handed = array.pointers.data();
    session.ledger().handOut(Allocation::StringArray, handed, std::move(held));
    return handed;
}

bool releaseStringArray(Session& session, char** names, int count, const char* function) {
    const NameArray* known = session.ledger().findValue<NameArray>(Allocation::StringArray, names);
    // A count that does not match a known array is a misuse and nothing is released; an unknown
    // pointer goes on to the session, which decides.
    if (known != nullptr && (count < 0 || static_cast<std::size_t>(count) != known->names.size())) {
        session.reportMisuse(std::string(function) + " with the count " + std::to_string(count) + " for an array of " +
                             std::to_string(known->names.size()));
        return false;
    }
    return session.releaseAllocation(Allocation::StringArray, names, function);
}

}  // namespace toolkit
}  // namespace standin
