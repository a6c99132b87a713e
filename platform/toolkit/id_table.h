#pragma once
// Records of one kind within a model: kept in the order they were added
// (the order visits deliver them) and found by id through a hash, so look-ups
// stay cheap at tens of thousands of records. Records never move, so their
// addresses serve as handles until the session is reset.

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin {
namespace toolkit {

template <typename Record>
class IdTable {
public:
    // Null when the id is taken already.
    Record* add(int id, Record record) {
        if (byId_.count(id) != 0) return nullptr;
        ordered_.push_back(std::make_unique<Record>(std::move(record)));
        Record* added = ordered_.back().get();
        byId_.emplace(id, added);
        return added;
    }
    Record* find(int id) const {
        auto found = byId_.find(id);
        return found == byId_.end() ? nullptr : found->second;
    }
    std::size_t size() const { return ordered_.size(); }
    bool empty() const { return ordered_.empty(); }
    // By position in the order added; stable while records are added behind.
    Record& at(std::size_t index) const { return *ordered_[index]; }

    template <typename Visit>
    void forEach(Visit visit) const {
        for (const auto& record : ordered_) visit(*record);
    }

private:
    std::vector<std::unique_ptr<Record>> ordered_;
    std::unordered_map<int, Record*> byId_;
};

}  // namespace toolkit
}  // namespace standin
