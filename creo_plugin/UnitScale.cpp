/*
 * Gives how many of the model's length units make a metre, from the name of the length unit of its
 * principal unit system; the result is 1 when that name cannot be read or is not in the table.
 */
#include <cwchar>

#include "creo_plugin/ExportRoutes.h"

namespace {

struct UnitScale {
    const wchar_t* name;
    float scale;
};

// Units per metre, in the order the names are tried.
const UnitScale kUnitScales[] = {
    {L"cm", 100.0f},      {L"ft", 3.2808399f},  {L"in", 39.370079f},
    {L"mm", 1000.0f},     {L"mil", 39370.078f}, {L"micron", 1000000.0f},
};

}  // namespace

float computeUnitScale(ProMdl model) {
    ProUnitsystem system{};
    ProUnititem unit{};
    if (ProMdlPrincipalunitsystemGet(model, &system) != PRO_TK_NO_ERROR ||
        ProUnitsystemUnitGet(&system, PRO_UNITTYPE_LENGTH, &unit) != PRO_TK_NO_ERROR) {
        return 1.0f;
    }
    // The name is cut at the buffer's last place so the comparison cannot run past it.
    unit.name[PRO_NAME_SIZE - 1] = L'\0';
    for (const UnitScale& known : kUnitScales) {
        if (std::wcscmp(unit.name, known.name) == 0) return known.scale;
    }
    return 1.0f;
}
