/*
 * Keeps the ledger's entries in one map keyed by address, next to a count of live entries for each
 * kind. Each entry records its kind and owns whatever it keeps alive. Every lookup and release
 * checks the kind as well as the key, so a key live under one kind is invisible to calls that name
 * another. Only handOut, release and clear change the counts, which keeps each count equal to the
 * number of entries of its kind.
 */
#include "platform/toolkit/allocation_ledger.h"

namespace standin {
namespace toolkit {

// Gives the fixed text for misuse reports. KindCount, or any value outside the enum, falls through
// to the generic word.
const char* allocationName(Allocation kind) {
    switch (kind) {
        case Allocation::Array: return "TOOLKIT array";
        case Allocation::TessellationInput: return "tessellation input";
        case Allocation::Tessellation: return "tessellation";
        case Allocation::InterfaceData: return "interface data";
        case Allocation::EdgeData: return "edge data";
        case Allocation::QuiltData: return "quilt data";
        case Allocation::GeometryData: return "geometry data";
        case Allocation::SimprepData: return "simplified-representation data";
        case Allocation::CurveRecord: return "curve record";
        case Allocation::FacetVertices: return "facet-vertex set";
        case Allocation::StringArray: return "string array";
        case Allocation::WideString: return "wide string";
        case Allocation::OtkReference: return "Object TOOLKIT reference";
        case Allocation::KindCount: break;
    }
    return "allocation";
}

bool AllocationLedger::handOut(Allocation kind, const void* key, std::unique_ptr<Held> held) {
    // KindCount is refused because it has no slot in live_, and indexing with it would run one
    // past the array's end.
    if (key == nullptr || kind == Allocation::KindCount) return false;
    // emplace leaves the map as it is when the key is live already, whatever its kind. The refused
    // `held` is then destroyed rather than kept.
    const bool added = entries_.emplace(key, Entry{kind, std::move(held)}).second;
    if (added) ++live_[static_cast<std::size_t>(kind)];
    return added;
}

AllocationLedger::Held* AllocationLedger::find(Allocation kind, const void* key) const {
    auto found = entries_.find(key);
    // An entry of another kind answers exactly as an absent key does.
    if (found == entries_.end() || found->second.kind != kind) return nullptr;
    return found->second.held.get();
}

bool AllocationLedger::contains(Allocation kind, const void* key) const {
    auto found = entries_.find(key);
    return found != entries_.end() && found->second.kind == kind;
}

bool AllocationLedger::release(Allocation kind, const void* key) {
    auto found = entries_.find(key);
    if (found == entries_.end() || found->second.kind != kind) return false;
    // Erasing destroys the Entry and the Held it owns, so a pointer obtained from make<T> for this
    // key no longer points to anything.
    entries_.erase(found);
    // The count drops only after a matching entry was found and erased, so it cannot fall below
    // zero.
    --live_[static_cast<std::size_t>(kind)];
    return true;
}

void AllocationLedger::clear() {
    entries_.clear();
    // The counts are kept apart from entries_, so they must be zeroed here as well.
    live_.fill(0);
}

}  // namespace toolkit
}  // namespace standin
