#include "platform/toolkit/ui_strings.h"

#include <algorithm>

namespace standin {
namespace toolkit {

struct UiStrings::NameArray {
    std::vector<std::string> names;
    std::vector<char*> pointers;
};

UiStrings::UiStrings() = default;
UiStrings::~UiStrings() = default;

wchar_t* UiStrings::handOutWide(const std::wstring& text) {
    auto copy = std::make_unique<wchar_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), copy.get());
    copy[text.size()] = L'\0';
    wchar_t* handed = copy.get();
    wide_.emplace(handed, std::move(copy));
    return handed;
}

bool UiStrings::releaseWide(const wchar_t* text) { return wide_.erase(text) != 0; }

char** UiStrings::handOutNames(const std::vector<std::string>& names) {
    auto array = std::make_unique<NameArray>();
    array->names = names;
    // One spare slot, so that an empty array still has an address of its own.
    array->pointers.reserve(names.size() + 1);
    for (std::string& name : array->names) array->pointers.push_back(&name[0]);
    array->pointers.push_back(nullptr);
    char** handed = array->pointers.data();
    nameArrays_.emplace(handed, std::move(array));
    return handed;
}

bool UiStrings::releaseNames(char** names, int count) {
    auto known = nameArrays_.find(names);
    if (known == nameArrays_.end() || count < 0 || static_cast<std::size_t>(count) != known->second->names.size()) {
        return false;
    }
    nameArrays_.erase(known);
    return true;
}

void UiStrings::clear() {
    wide_.clear();
    nameArrays_.clear();
}

}  // namespace toolkit
}  // namespace standin
