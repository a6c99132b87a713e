#pragma once
// Simplified representations of an assembly: the visit, the user's choice,
// the data of one representation and the items it names.

#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/pro_feature.h"
#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef int ProSimprepActionType;

// The action a representation gives one item: its type first, then data of
// the action's own that callers copy along without reading.
typedef struct {
    ProSimprepActionType type;
    unsigned char data[32];
} ProSimprepAction;

// A simplified representation: a model item of its assembly.
typedef ProModelitem ProSimprep;

// One item of a representation: the component it names, as ids below the
// representation's model (path_size -1: an item of no component), and the
// action the representation gives it.
typedef struct {
    ProIdTable comp_ids;
    int path_size;
    ProSimprepAction action;
} ProSimprepitem;

// What ProSimprepdataGet hands out: the representation's default action and
// name (its items are reached with tkSimprepItemsVisit); the caller frees it
// with ProSimprepdataFree.
typedef struct {
    int deflt;
    ProName name;
} ProSimprepdata;

typedef ProError (*ProSimprepVisitAction)(ProSimprep* rep, ProError status, ProAppData data);
typedef ProError (*ProSimprepFilterAction)(ProSimprep* rep, ProAppData data);
typedef ProError (*ProSimprepitemVisitAction)(ProSimprepitem* item, ProError status, ProAppData data);
typedef ProError (*ProSimprepitemFilterAction)(ProSimprepitem* item, ProAppData data);

// Every representation of the assembly, in order, each by pointer to a copy.
ProError ProSolidSimprepVisit(ProSolid solid, ProSimprepFilterAction filter, ProSimprepVisitAction action,
                              ProAppData data);
// The user's choice among the representations of the model, written into
// *rep; PRO_TK_USER_ABORT when the user cancels, with nothing written.
ProError ProSimprepSelect(ProSolid solid, ProSimprep* rep);
ProError ProSimprepdataGet(ProSimprep* rep, ProSimprepdata** data);
// Every item of the data, in order, each by pointer to a copy.
ProError tkSimprepItemsVisit(ProSimprepdata* data, ProSimprepitemFilterAction filter, ProSimprepitemVisitAction action,
                             ProAppData data_of_caller);
// Releases the data and sets *data to null.
ProError ProSimprepdataFree(ProSimprepdata** data);

PRO_END_C_DECLS
