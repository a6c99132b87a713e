#pragma once
// Model surfaces, their contours and edges, and the geometry data of a
// surface: its exact shape and its contours as data.

#include "platform/toolkit/pro_curve.h"
#include "platform/toolkit/pro_feature.h"
#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef struct pro_surface* ProSurface;
typedef struct pro_contour* ProContour;
typedef struct pro_edge* ProEdge;

typedef int ProContourTraversal;
#define PRO_CONTOUR_TRAV_INTERNAL (-1)
#define PRO_CONTOUR_TRAV_NONE 0
#define PRO_CONTOUR_TRAV_EXTERNAL 1

// Direction of an edge on one of its surfaces: 0 along its curve, 1 against.
typedef int ProEdgeDir;

typedef ProError (*ProSurfaceContourVisitAction)(ProContour contour, ProError status, ProAppData data);
typedef ProError (*ProSurfaceContourFilterAction)(ProContour contour, ProAppData data);
typedef ProError (*ProContourEdgeVisitAction)(ProEdge edge, ProError status, ProAppData data);
typedef ProError (*ProContourEdgeFilterAction)(ProEdge edge, ProAppData data);

ProError ProSurfaceIdGet(ProSurface surface, int* id);
// Every contour of the surface in order; the filter may be null.
ProError ProSurfaceContourVisit(ProSurface surface, ProSurfaceContourVisitAction action,
                                ProSurfaceContourFilterAction filter, ProAppData data);
ProError ProContourTraversalGet(ProContour contour, ProContourTraversal* traversal);
// Every edge of the contour in order; an edge id the model lacks is skipped.
ProError ProContourEdgeVisit(ProSurface surface, ProContour contour, ProContourEdgeVisitAction action,
                             ProContourEdgeFilterAction filter, ProAppData data);
ProError ProEdgeIdGet(ProEdge edge, int* id);

// Surface data: of a model surface (inside its geometry data) or of an
// interface surface (inside the interface data).
typedef struct pro_surface_data ProSurfacedata;
typedef struct pro_surface_shape ProSurfaceshapedata;

// A contour as data: its traversal and the ids of its edges (a TOOLKIT array
// that belongs to the surface data).
typedef struct {
    ProContourTraversal trav;
    int* edge_id_arr;
} ProContourdata;

// Geometry data of a model surface, the caller's to free.
typedef struct {
    ProType obj_type;
    struct {
        ProSurfacedata* p_surface_data;
    } data;
} ProGeomitemdata;

ProError ProSurfaceDataGet(ProSurface surface, ProGeomitemdata** data);
// Frees the data and sets *data to null.
ProError ProGeomitemdataFree(ProGeomitemdata** data);
// The contours as a TOOLKIT array of ProContourdata that belongs to the
// surface data (the caller frees nothing).
ProError ProSurfacedataContourArrayGet(ProSurfacedata* data, ProContourdata** contours);
// Outputs may be null. The shape belongs to the surface data.
ProError tkSurfaceDataGet(ProSurfacedata* data, ProSurfaceshapedata** shape, int* id);
// The B-spline surface of a shape; fails for a shape that is none. Outputs
// may be null. The arrays belong to the surface data: the knots (num_u_knots
// and num_v_knots of them), the weights (null when not rational) and the
// control points (num_points), point (i, j) at i * (number of v points) + j.
ProError ProBsplinesrfdataGet(ProSurfaceshapedata* shape, int degree[2], double** u_knots, double** v_knots,
                              double** weights, ProPoint3d** points, int* num_u_knots, int* num_v_knots,
                              int* num_points);

PRO_END_C_DECLS
