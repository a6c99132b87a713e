#pragma once
// The version stamps of the last send the renderer took, set aside while a
// route sends: they come back when the holder ends, unless the route keeps
// the stamps of its own send.

#include <utility>

#include "creo_plugin/ComponentPath.h"

class StampsSetAside {
public:
    // Empty: the route starts from no stamps (a file export, whose stamps are
    // not the renderer's). AsTheyAre: the route advances the stamps it has.
    enum class Start { Empty, AsTheyAre };

    // Empty moves the stamps aside (nothing of them stays to copy); AsTheyAre
    // copies them, since the route goes on from them.
    explicit StampsSetAside(VersionStampMap& stamps, Start start = Start::Empty)
        : stamps_(stamps), kept_(start == Start::Empty ? std::move(stamps) : stamps) {
        if (start == Start::Empty) stamps_.clear();
    }
    ~StampsSetAside() {
        if (!keepNew_) stamps_ = std::move(kept_);
    }
    StampsSetAside(const StampsSetAside&) = delete;
    StampsSetAside& operator=(const StampsSetAside&) = delete;

    // The route's own stamps stand: the renderer took the whole send.
    void keepNewStamps() { keepNew_ = true; }

private:
    VersionStampMap& stamps_;
    VersionStampMap kept_;
    bool keepNew_ = false;
};
