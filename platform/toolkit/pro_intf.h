#pragma once
// Interface data: a solid converted into B-spline surfaces with their
// contours, edges with UV curves on their two surfaces, and quilts.

#include "platform/toolkit/pro_curve.h"
#include "platform/toolkit/pro_geometry.h"
#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef struct pro_intf_data* ProIntfData;
typedef struct pro_edge_data ProEdgedata;

// What a conversion writes.
typedef struct {
    unsigned int edge_representation;  // bit 0 UV points, bit 1 UV curves, bit 2 XYZ curves
    int curve_conversion;              // 2: every curve as a B-spline
    int surface_conversion;            // 2: every surface as a B-spline surface
} ProIntfConversionOptions;

#define PRO_INTF_EDGE_UV_POINTS 0x1u
#define PRO_INTF_EDGE_UV_CURVES 0x2u
#define PRO_INTF_EDGE_XYZ_CURVES 0x4u
#define PRO_INTF_CONVERT_TO_BSPLINE 2

// A quilt as data, the caller's to free; its surfaces (a TOOLKIT array that
// may hold nulls) belong to the interface data.
typedef struct {
    int id;  // read with tkQuiltDataIdGet
    ProSurfacedata** surf_arr;
} ProQuiltdata;

// A new empty handle, the caller's to free with ProIntfDataFree.
ProError ProIntfDataAlloc(ProIntfData* data);
ProError ProPartToProIntfData(ProSolid solid, ProIntfConversionOptions options, ProIntfData data);
ProError ProIntfDataFree(ProIntfData data);

ProError ProIntfDataEdgeCount(ProIntfData data, int* count);
// The edge data at an index, the caller's to free with ProEdgedataMemoryFree.
ProError ProIntfDataEdgeGet(ProIntfData data, int index, ProEdgedata** edge);
// Every output may be null (not asked for). uv_curves names two records the
// caller made; each non-null one receives a copy of the edge's UV curve on
// that side, or stays empty when the side has none.
ProError ProEdgedataGet(ProEdgedata* edge, int* id, int surface_ids[2], ProEdgeDir directions[2],
                        ProCurvedata* uv_curves[2]);
ProError ProEdgedataMemoryFree(ProEdgedata* edge);

ProError ProIntfDataSurfaceCount(ProIntfData data, int* count);
// The surface data stays valid until ProIntfDataFree.
ProError ProIntfDataSurfaceGet(ProIntfData data, int index, ProSurfacedata** surface);
ProError ProIntfDataDatumCount(ProIntfData data, int* count);
ProError ProIntfDataQuiltCount(ProIntfData data, int* count);
ProError ProIntfDataQuiltGet(ProIntfData data, int index, ProQuiltdata** quilt);
ProError tkQuiltDataIdGet(ProQuiltdata* quilt, int* id);
ProError ProQuiltdataMemoryFree(ProQuiltdata* quilt);

PRO_END_C_DECLS
