#pragma once
// Strings the ProUI calls hand out: a wide text (ProUIInputpanelWidestringGet)
// and arrays of narrow names (ProUIRadiogroupSelectednamesGet), kept in the
// session's allocation ledger until the caller releases them.

#include <string>
#include <vector>

namespace standin {
namespace toolkit {

class Session;

// A terminated copy, of kind WideString.
wchar_t* handOutWideString(Session& session, const std::wstring& text);

// An array of `names.size()` terminated copies, of kind StringArray.
char** handOutStringArray(Session& session, const std::vector<std::string>& names);

// Releases an array handed out with exactly `count` names; otherwise reports
// the misuse under `function` and gives false.
bool releaseStringArray(Session& session, char** names, int count, const char* function);

}  // namespace toolkit
}  // namespace standin
