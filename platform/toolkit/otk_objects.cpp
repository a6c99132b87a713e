// Object TOOLKIT objects: counted references kept in the session's ledger,
// checked casts, text.

#include <string>

#include "platform/toolkit/otk.h"
#include "platform/toolkit/session.h"
#include "platform/windows/win_text.h"

using standin::toolkit::Allocation;
using standin::toolkit::session;

xstring::xstring(const wchar_t* text) : wide_(text == nullptr ? L"" : text) {
    // Passing -1 makes the count include the terminator. A result of 0 (failure) or 1 (empty text)
    // leaves narrow_ empty.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide_.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return;
    narrow_.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_ACP, 0, wide_.c_str(), -1, &narrow_[0], bytes, nullptr, nullptr);
    // Drops the terminator written into the buffer: "abc" measures 4 bytes and ends with size 3.
    narrow_.resize(static_cast<std::size_t>(bytes) - 1);
}

int xstring::Pos(const xstring& sought) const {
    // An empty sought string is found at 0.
    const std::size_t at = wide_.find(sought.wide_);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

// Entered into the ledger at construction and released in the destructor, so the ledger lists
// exactly the objects still alive.
pfcObject::pfcObject() { session().ledger().handOut(Allocation::OtkReference, this); }

pfcObject::~pfcObject() { session().releaseAllocation(Allocation::OtkReference, this, "Object TOOLKIT release"); }

void pfcObject::dropReference() {
    // The count starts at 0 and only pfcPtr raises it, so an object is deleted with the last
    // pfcPtr that held it.
    if (--references_ == 0) delete this;
}

namespace {

template <class T>
pfcPtr<T> checkedCast(const pfcObject_ptr& object, const char* className) {
    // Null gives null and a wrong class throws. The result takes its own reference, so it shares
    // the object with the argument.
    if (!object) return nullptr;
    T* cast = dynamic_cast<T*>(object.get());
    if (cast == nullptr) throw pfcXToolkitError(std::string("object is no ") + className);
    return pfcPtr<T>(cast);
}

}  // namespace

pfcComponentPath_ptr pfcComponentPath::cast(const pfcObject_ptr& object) {
    return checkedCast<pfcComponentPath>(object, "pfcComponentPath");
}

pfcSurface_ptr pfcSurface::cast(const pfcObject_ptr& object) { return checkedCast<pfcSurface>(object, "pfcSurface"); }

wfcWSelection_ptr wfcWSelection::cast(const pfcObject_ptr& object) {
    return checkedCast<wfcWSelection>(object, "wfcWSelection");
}

// Each call builds a new colour object with its own ledger entry.
pfcColorRGB_ptr wfcAppearance::GetRGBColor() const { return pfcColorRGB_ptr(new pfcColorRGB(red, green, blue)); }

wfcTexture_ptr wfcTextures::get(int index) const {
    // An index outside 0 to size - 1 throws instead of reading past items.
    if (index < 0 || index >= getarraysize()) throw pfcXToolkitError("texture index out of range");
    return items[static_cast<std::size_t>(index)];
}
