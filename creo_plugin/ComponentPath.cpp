#include "creo_plugin/ComponentPath.h"

namespace {

// A record whose count lies outside the table is read only as far as the
// table goes.
int levels(const ComponentPath& path) {
    if (path.table_num < 0) return 0;
    return path.table_num > PRO_MAX_ASSEM_LEVEL ? PRO_MAX_ASSEM_LEVEL : path.table_num;
}

}  // namespace

bool ComponentPathLess::operator()(const ComponentPath& a, const ComponentPath& b) const {
    const int countA = levels(a);
    const int countB = levels(b);
    if (countA != countB) return countA < countB;
    for (int i = 0; i < countA; ++i) {
        if (a.comp_id_table[i] != b.comp_id_table[i]) return a.comp_id_table[i] < b.comp_id_table[i];
    }
    return false;
}
