#pragma once
// Answers a test scripts for the user's interactive choices, taken in order.

#include <optional>
#include <utility>
#include <vector>

#include "platform/toolkit/pro_types.h"

namespace standin {
namespace toolkit {

// One picked item: component ids below the top model.
struct Pick {
    std::vector<int> pathIds;
    bool readable = true;
};

struct PickAnswer {
    ProError code = PRO_TK_NO_ERROR;  // -3: cancel, nothing written
    std::vector<Pick> picks;
};

struct SimprepAnswer {
    ProError code = PRO_TK_NO_ERROR;  // -3: cancel
    std::optional<int> repId;         // written only when present
};

// Takes the oldest answer out of a queue of them; none when it is empty.
template <typename Queue>
std::optional<typename Queue::value_type> takeFront(Queue& queue) {
    if (queue.empty()) return std::nullopt;
    auto front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace toolkit
}  // namespace standin
