#pragma once
// Reading the simplified representation of an assembly: the visit actions
// that count the representations and record what each one does to the
// components.

#include "creo_plugin/ComponentPath.h"
#include "platform/toolkit/toolkit.h"

// Data of visitSimprep: the first representation visited and the count.
struct SimprepVisitData {
    ProSimprep* first;
    int* count;
};

// Data of recordSimprepItemAction: the map to fill and the representation's
// model, the owner of the paths.
struct SimprepItemData {
    SimprepActionMap* actions;
    ProMdl owner;
};

// Keeps the first representation and counts them all; always 0.
ProError visitSimprep(ProSimprep* rep, ProError status, ProAppData data);
// Stores the item's action under its component path; always 0.
ProError recordSimprepItemAction(ProSimprepitem* item, ProError status, ProAppData data);
