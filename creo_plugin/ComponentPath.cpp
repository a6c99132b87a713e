/*
 * Orders component paths for the plug-in's maps and reads a path's transform into its owner.
 */
#include "creo_plugin/ComponentPath.h"

namespace {

// A record whose count lies outside the table is read only as far as the
// table goes.
int levels(const ComponentPath& path) {
    if (path.table_num < 0) return 0;
    // A negative count reads as no levels and one above PRO_MAX_ASSEM_LEVEL stops at it.
    return path.table_num > PRO_MAX_ASSEM_LEVEL ? PRO_MAX_ASSEM_LEVEL : path.table_num;
}

}  // namespace

bool ComponentPathLess::operator()(const ComponentPath& a, const ComponentPath& b) const {
    const int countA = levels(a);
    const int countB = levels(b);
    // Shorter paths come first: ids 9 come before ids 1, 2, whatever the ids.
    if (countA != countB) return countA < countB;
    for (int i = 0; i < countA; ++i) {
        if (a.comp_id_table[i] != b.comp_id_table[i]) return a.comp_id_table[i] < b.comp_id_table[i];
    }
    return false;
}

Matrix4 componentPathTransform(const ComponentPath& path) {
    // The identity is preset, so a failed ProAsmcomppathTrfGet leaves it.
    ProMatrix matrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The copy gives the call a non-const path without touching the caller's.
    ComponentPath copy = path;
    ProAsmcomppathTrfGet(&copy, PRO_B_TRUE, matrix);
    Matrix4 out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out[r][c] = matrix[r][c];
    }
    return out;
}
