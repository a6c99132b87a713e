#pragma once
// The Creo Parametric TOOLKIT calls the plug-in makes, declared under their
// own names. Here they run over the in-memory session of the stand-in
// (platform/toolkit/session.h); one header per area.

#include "platform/toolkit/pro_types.h"
#include "platform/toolkit/pro_array.h"
#include "platform/toolkit/pro_text.h"
#include "platform/toolkit/pro_model.h"
#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/pro_feature.h"
#include "platform/toolkit/pro_appearance.h"
#include "platform/toolkit/pro_view.h"
#include "platform/toolkit/pro_simprep.h"
#include "platform/toolkit/pro_select.h"
#include "platform/toolkit/pro_layer_display.h"
#include "platform/toolkit/pro_command.h"
#include "platform/toolkit/pro_curve.h"
#include "platform/toolkit/pro_geometry.h"
#include "platform/toolkit/pro_intf.h"
#include "platform/toolkit/pro_ui.h"
#include "platform/toolkit/pro_file_dialog.h"
#include "platform/toolkit/pro_solid.h"
#include "platform/toolkit/pro_facet.h"
#include "platform/toolkit/pro_tessellation.h"
#include "platform/toolkit/pro_layer.h"
