#pragma once
// The few Object TOOLKIT C++ classes the plug-in uses to read the look an
// assembly gives a surface of one of its components. Every object is held by
// a counted reference (pfcPtr) and lives until the last one is dropped; the
// session's ledger lists the objects alive (Allocation::OtkReference), so a
// test proves that every reference was released. Errors are thrown as
// pfcXToolkitError, which derives from std::exception.
//
// Every operation below can be made to throw through the session's failure
// switchboard, under its name ("wfcGetObjectFromHandle",
// "pfcSelect::CreateModelItemSelection", "wfcWSelection::GetVisibleAppearance",
// "wfcWSelection::GetVisibleTextures").

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/pro_model.h"

class xthrowable : public std::exception {
public:
    explicit xthrowable(std::string what) : what_(std::move(what)) {}
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

// A failed operation, or a checked cast of an object of another class.
class pfcXToolkitError : public xthrowable {
public:
    using xthrowable::xthrowable;
};

// Wide text that also gives its ANSI form.
class xstring {
public:
    xstring() = default;
    xstring(const wchar_t* text);  // null: empty
    bool IsEmpty() const { return wide_.empty(); }
    // Index of the first occurrence of `sought`, or -1.
    int Pos(const xstring& sought) const;
    // Valid while this string lives.
    const wchar_t* CastToCWString() const { return wide_.c_str(); }
    // The ANSI code page form, valid while this string lives.
    operator const char*() const { return narrow_.c_str(); }

private:
    std::wstring wide_;
    std::string narrow_;
};

class pfcObject {
public:
    pfcObject();
    virtual ~pfcObject();
    pfcObject(const pfcObject&) = delete;
    pfcObject& operator=(const pfcObject&) = delete;

    void addReference() { ++references_; }
    // Deletes the object with its last reference.
    void dropReference();

private:
    int references_ = 0;
};

template <class T>
class pfcPtr {
public:
    pfcPtr() = default;
    pfcPtr(std::nullptr_t) {}
    explicit pfcPtr(T* object) : object_(object) {
        if (object_ != nullptr) object_->addReference();
    }
    pfcPtr(const pfcPtr& other) : pfcPtr(other.object_) {}
    template <class U>
    pfcPtr(const pfcPtr<U>& other) : pfcPtr(other.get()) {}
    pfcPtr(pfcPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    pfcPtr& operator=(pfcPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~pfcPtr() {
        if (object_ != nullptr) object_->dropReference();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(std::nullptr_t) const { return object_ == nullptr; }
    bool operator!=(std::nullptr_t) const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

typedef pfcPtr<pfcObject> pfcObject_ptr;

// The component path named by a ProAsmcomppath.
class pfcComponentPath : public pfcObject {
public:
    // Null for null; throws pfcXToolkitError for an object of another class.
    static pfcPtr<pfcComponentPath> cast(const pfcObject_ptr& object);

    ProMdl owner = nullptr;
    std::vector<int> ids;
};
typedef pfcPtr<pfcComponentPath> pfcComponentPath_ptr;

// A model item named by a ProModelitem.
class pfcModelItem : public pfcObject {
public:
    ProModelitem item{};
};
typedef pfcPtr<pfcModelItem> pfcModelItem_ptr;

class pfcSurface : public pfcModelItem {
public:
    // Null for null; throws pfcXToolkitError for an object of another class.
    static pfcPtr<pfcSurface> cast(const pfcObject_ptr& object);
};
typedef pfcPtr<pfcSurface> pfcSurface_ptr;

class pfcColorRGB : public pfcObject {
public:
    pfcColorRGB(double red, double green, double blue) : red_(red), green_(green), blue_(blue) {}
    double GetRed() const { return red_; }
    double GetGreen() const { return green_; }
    double GetBlue() const { return blue_; }

private:
    double red_, green_, blue_;
};
typedef pfcPtr<pfcColorRGB> pfcColorRGB_ptr;

class wfcAppearance : public pfcObject {
public:
    double GetDiffuse() const { return diffuse; }
    pfcColorRGB_ptr GetRGBColor() const;
    xstring GetLabel() const { return xstring(label.c_str()); }

    double diffuse = 0;
    double red = 0, green = 0, blue = 0;
    std::wstring label;
};
typedef pfcPtr<wfcAppearance> wfcAppearance_ptr;

class wfcTexture : public pfcObject {
public:
    xstring GetFilePath() const { return xstring(filePath.c_str()); }

    std::wstring filePath;
};
typedef pfcPtr<wfcTexture> wfcTexture_ptr;

// A sequence of textures.
class wfcTextures : public pfcObject {
public:
    int getarraysize() const { return static_cast<int>(items.size()); }
    // Throws pfcXToolkitError for an index outside the sequence.
    wfcTexture_ptr get(int index) const;

    std::vector<wfcTexture_ptr> items;
};
typedef pfcPtr<wfcTextures> wfcTextures_ptr;

class pfcSelection : public pfcObject {
public:
    pfcSurface_ptr surface;
    pfcComponentPath_ptr path;
};
typedef pfcPtr<pfcSelection> pfcSelection_ptr;

// A selection that tells how the selected item looks where it was selected.
class wfcWSelection : public pfcSelection {
public:
    // Null for null; throws pfcXToolkitError for an object of another class.
    static pfcPtr<wfcWSelection> cast(const pfcObject_ptr& object);
    // The appearance shown on the item there, or null.
    wfcAppearance_ptr GetVisibleAppearance() const;
    // The textures shown on the item there; null when there are none.
    wfcTextures_ptr GetVisibleTextures() const;
};
typedef pfcPtr<wfcWSelection> wfcWSelection_ptr;

namespace pfcAssembly {
using ComponentPath = ::pfcComponentPath;
}
namespace pfcGeometry {
using Surface = ::pfcSurface;
}
namespace wfcSelect {
using WSelection = ::wfcWSelection;
}
namespace pfcSelect {
// The item as selected under the path; null when Creo cannot select it there.
pfcSelection_ptr CreateModelItemSelection(const pfcModelItem_ptr& item, const pfcComponentPath_ptr& path);
}

// Handle types of wfcGetObjectFromHandle.
constexpr int wfcHANDLE_MODEL_ITEM = 1;
constexpr int wfcHANDLE_COMPONENT_PATH = 3;

// The object of a TOOLKIT handle: a ProAsmcomppath* (type 3) becomes a
// pfcComponentPath, a ProModelitem* (type 1) a pfcSurface for a surface and a
// pfcModelItem otherwise. Null when the handle names nothing Creo knows.
pfcObject_ptr wfcGetObjectFromHandle(int type, void* handle);
