#pragma once

// The engine callbacks quintrel's own components use, fetched once when a
// library is initialized and only read afterwards (so any thread may read
// them while components evaluate).

#include <quintrel/component.h>

namespace qplug {

struct Host {
    CB_QMComp_PostMessage_Fn postMessage = nullptr;
    CB_QMComp_MakeGenerator_Fn makeGenerator = nullptr;
    CB_QMControl_IsLinked_Fn isLinked = nullptr;
    CB_QMControl_SetEnable_Fn setEnable = nullptr;
    CB_QMControl_Attach_Color_Fn attachColor = nullptr;
    CB_QMControl_Attach_Percent_Fn attachPercent = nullptr;
    CB_QMControl_Attach_Float_Fn attachFloat = nullptr;
    CB_QMControl_Attach_Int_Fn attachInt = nullptr;
    CB_QMControl_Attach_Bool_Fn attachBool = nullptr;
    CB_QMControl_Attach_Spline_Fn attachSpline = nullptr;
    CB_QMControl_Get_Color_Fn getColor = nullptr;
    CB_QMControl_Set_Color_Fn setColor = nullptr;
    CB_QMControl_Get_Percent_Fn getPercent = nullptr;
    CB_QMControl_Set_Percent_Fn setPercent = nullptr;
    CB_QMControl_Get_Float_Fn getFloat = nullptr;
    CB_QMControl_Set_Float_Fn setFloat = nullptr;
    CB_QMControl_Get_Int_Fn getInt = nullptr;
    CB_QMControl_Set_Int_Fn setInt = nullptr;
    CB_QMControl_Get_Bool_Fn getBool = nullptr;
    CB_QMControl_Set_Bool_Fn setBool = nullptr;
    CB_QMControl_Get_Spline_Fn getSpline = nullptr;
    CB_QMControl_Set_Float_Range_Fn setFloatRange = nullptr;
    CB_QMControl_Set_Int_Range_Fn setIntRange = nullptr;
};

// Written only by FetchHost, from QMComp_Initialize.
extern Host host;

// Checks the engine's version and fetches every callback; false when the
// engine cannot serve this library.
bool FetchHost(CallbackLookup lookup);

}  // namespace qplug
