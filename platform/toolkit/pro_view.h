#pragma once
// The view Creo shows and the saved views of a model.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef struct pro_view* ProView;

// With a null view the matrix of the view shown (the identity until a view
// is set); otherwise that view's matrix.
ProError ProViewMatrixGet(ProMdl model, ProView view, ProMatrix matrix);
// The names of the saved views, in order, as a new TOOLKIT array of lines
// that the caller frees (empty when there are none). Alternative names are
// not kept: `alt_names` must be null.
ProError ProViewNamesGet(ProMdl model, ProLine** names, ProLine** alt_names, int* count);
// PRO_TK_E_NOT_FOUND for a name the model has no view of.
ProError ProViewNameToView(ProMdl model, wchar_t* name, ProView* view);

PRO_END_C_DECLS
