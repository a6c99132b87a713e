#pragma once
// Solids: their bodies, surfaces, quilts and facet sets with their visits,
// the geometry items behind surfaces and quilts with the flags the export
// filters on, and the solid's outline.

#include "platform/toolkit/pro_feature.h"
#include "platform/toolkit/pro_geometry.h"
#include "platform/toolkit/pro_model.h"

PRO_BEGIN_C_DECLS

typedef struct pro_quilt* ProQuilt;
typedef struct pro_facet_set* ProFacetSet;
typedef struct pro_facet* ProFacet;
// A body is a model item of type 80 of its solid.
typedef ProModelitem ProSolidBody;

typedef double Pro3dPnt[3];
typedef double ProVector[3];

// Filters return PRO_TK_CONTINUE to skip an item; actions return
// PRO_TK_NO_ERROR to go on (anything else ends the visit). Handles stay
// valid after the visit.
typedef ProError (*ProSurfaceVisitAction)(ProSurface surface, ProError status, ProAppData data);
typedef ProError (*ProSurfaceFilterAction)(ProSurface surface, ProAppData data);
typedef ProError (*ProQuiltVisitAction)(ProQuilt quilt, ProError status, ProAppData data);
typedef ProError (*ProQuiltFilterAction)(ProQuilt quilt, ProAppData data);
typedef ProError (*ProFacetsetVisitAction)(ProFacetSet facetSet, ProError status, ProAppData data);
typedef ProError (*ProFacetsetFilterAction)(ProFacetSet facetSet, ProAppData data);
typedef ProError (*ProFacetVisitAction)(ProFacet facet, ProError status, ProAppData data);
typedef ProError (*ProFacetFilterAction)(ProFacet facet, ProAppData data);

// The solid's bodies in body order, as a TOOLKIT array of body items the
// caller frees; an empty array for a solid without bodies.
ProError ProSolidBodiesCollect(ProSolid solid, ProSolidBody** bodies);
// Every surface of the body, unfiltered.
ProError ProSolidBodySurfaceVisit(ProSolidBody* body, ProSurfaceVisitAction action, ProAppData data);
// The solid's surface visit (which may deliver surfaces of bodies and quilts too).
ProError ProSolidSurfaceVisit(ProSolid solid, ProSurfaceVisitAction action, ProSurfaceFilterAction filter,
                              ProAppData data);
ProError ProSolidQuiltVisit(ProSolid solid, ProQuiltVisitAction action, ProQuiltFilterAction filter, ProAppData data);
ProError ProQuiltSurfaceVisit(ProQuilt quilt, ProSurfaceVisitAction action, ProSurfaceFilterAction filter,
                              ProAppData data);
ProError ProSolidFacetsetVisit(ProSolid solid, ProFacetsetVisitAction action, ProFacetsetFilterAction filter,
                               ProAppData data);
ProError ProFacetsetFacetVisit(ProFacetSet facetSet, ProFacetVisitAction action, ProFacetFilterAction filter,
                               ProAppData data);

ProError ProQuiltIdGet(ProQuilt quilt, int* id);
// Geometry items: type 5 for a surface, 57 for a quilt; the solid must own it.
ProError ProSurfaceToGeomitem(ProSolid solid, ProSurface surface, ProGeomitem* item);
ProError ProQuiltToGeomitem(ProSolid solid, ProQuilt quilt, ProGeomitem* item);
// The feature that made a surface or quilt item.
ProError ProGeomitemFeatureGet(ProGeomitem* item, ProFeature* feature);
ProError ProGeomitemIsInactive(ProGeomitem* item, ProBoolean* inactive);
// For quilt items and features.
ProError ProModelitemIsHidden(ProModelitem* item, ProBoolean* hidden);
// PRO_TK_E_NOT_FOUND when the quilt's flag cannot be read.
ProError ProQuiltIsBackupgeometry(ProQuilt quilt, ProBoolean* backup);

// The two corners of the solid's box as stored; PRO_TK_E_NOT_FOUND without one.
ProError ProSolidOutlineGet(ProSolid solid, Pro3dPnt outline[2]);

PRO_END_C_DECLS
