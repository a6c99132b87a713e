#pragma once
// The three vertices and the normal of a facet of a facet set.

#include "platform/toolkit/pro_solid.h"

PRO_BEGIN_C_DECLS

typedef struct pro_facet_vertex* ProFacetVertex;

// An array of the facet's three vertices, in order; the caller frees it
// with ProFacetverticesFree, after which its vertices are no longer valid.
ProError ProFacetVerticesGet(ProFacet facet, ProFacetVertex** vertices);
ProError ProFacetverticesFree(ProFacetVertex* vertices);
ProError ProFacetNormalGet(ProFacet facet, ProVector normal);
ProError ProFacetvertexPointGet(ProFacetVertex vertex, Pro3dPnt point);

PRO_END_C_DECLS
