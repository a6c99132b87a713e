#pragma once
// Strings the ProUI calls hand out: a wide text (ProUIInputpanelWidestringGet)
// and arrays of narrow names (ProUIRadiogroupSelectednamesGet). Each is the
// caller's to release exactly once; the ledger knows which are out.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin {
namespace toolkit {

class UiStrings {
public:
    UiStrings();
    ~UiStrings();
    UiStrings(const UiStrings&) = delete;
    UiStrings& operator=(const UiStrings&) = delete;

    wchar_t* handOutWide(const std::wstring& text);
    // False for a pointer that is not a wide string handed out (or no longer).
    bool releaseWide(const wchar_t* text);

    // An array of `names.size()` terminated copies.
    char** handOutNames(const std::vector<std::string>& names);
    // False for an array not handed out, or a count other than its own.
    bool releaseNames(char** names, int count);

    std::size_t liveWide() const { return wide_.size(); }
    std::size_t liveNameArrays() const { return nameArrays_.size(); }
    void clear();

private:
    struct NameArray;
    std::map<const wchar_t*, std::unique_ptr<wchar_t[]>> wide_;
    std::map<char**, std::unique_ptr<NameArray>> nameArrays_;
};

}  // namespace toolkit
}  // namespace standin
