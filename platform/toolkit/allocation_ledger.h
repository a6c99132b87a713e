#pragma once
// Everything the session hands out that the caller must give back, by kind:
// a hand-out adds an entry, a release removes it, and a release of what is
// not there (never handed out, of another kind, released already) is
// refused, so the calls can report it as misuse. Each area keeps its own
// objects here, so tests ask one ledger whether anything is still held.

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

namespace standin {
namespace toolkit {

enum class Allocation {
    Array,              // TOOLKIT arrays (ProArrayAlloc and every array a call hands out)
    TessellationInput,  // ProSurfacetessellationinput
    Tessellation,       // ProTessellation
    InterfaceData,      // ProIntfData
    EdgeData,
    QuiltData,
    GeometryData,       // a model surface's geometry data
    SimprepData,
    CurveRecord,        // ProCurvedata
    FacetVertices,
    StringArray,
    WideString,
    OtkReference,       // Object TOOLKIT objects held by a counted reference
    KindCount
};

// "TOOLKIT array", "tessellation input", ...: for misuse reports.
const char* allocationName(Allocation kind);

class AllocationLedger {
public:
    // What the ledger keeps alive for an entry until it is released.
    struct Held {
        virtual ~Held() = default;
    };
    template <typename T>
    struct HeldValue : Held {
        explicit HeldValue(T v) : value(std::move(v)) {}
        T value;
    };

    // Records `key` as handed out; `held`, if any, lives until the release.
    // False (and nothing recorded) when the key is live already.
    bool handOut(Allocation kind, const void* key, std::unique_ptr<Held> held = nullptr);
    // Hands out a copy of `value`, kept by the ledger; its address is the key.
    template <typename T>
    T* make(Allocation kind, T value) {
        auto held = std::make_unique<HeldValue<T>>(std::move(value));
        T* address = &held->value;
        handOut(kind, address, std::move(held));
        return address;
    }
    // The live entry of that kind, or null.
    Held* find(Allocation kind, const void* key) const;
    // The value behind a key made by make<T>, or null for anything else.
    template <typename T>
    T* findValue(Allocation kind, const void* key) const {
        auto* held = dynamic_cast<HeldValue<T>*>(find(kind, key));
        return held == nullptr ? nullptr : &held->value;
    }
    bool contains(Allocation kind, const void* key) const;
    // False when no live entry of that kind has the key.
    bool release(Allocation kind, const void* key);

    std::size_t live(Allocation kind) const { return live_[static_cast<std::size_t>(kind)]; }
    std::size_t liveCount() const { return entries_.size(); }
    void clear();

private:
    struct Entry {
        Allocation kind;
        std::unique_ptr<Held> held;
    };
    std::unordered_map<const void*, Entry> entries_;
    std::array<std::size_t, static_cast<std::size_t>(Allocation::KindCount)> live_{};
};

}  // namespace toolkit
}  // namespace standin
