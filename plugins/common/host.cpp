/*
 * Fills the table of engine callbacks that controls and components call through. FetchHost looks
 * up each callback by name into a local table and copies it to the shared host only when no entry
 * is null. It must succeed before a component is created, as the callers do not test the pointers,
 * and must not run while components evaluate, since the copy is not synchronised.
 */
#include "common/host.h"

namespace qplug {

Host host;

bool FetchHost(CallbackLookup lookup) {
    // The version test goes through the same lookup: a null answer to "VersionCheck" ends the
    // fetch before a callback is requested.
    if (lookup == nullptr || lookup("VersionCheck", QM_INTERFACE_VERSION) == nullptr) {
        return false;
    }
    // Filled locally, so a failed fetch leaves host as it was.
    Host h;
    QM_FETCH_CALLBACK(h.postMessage, lookup, "CB_QMComp_PostMessage");
    QM_FETCH_CALLBACK(h.makeGenerator, lookup, "CB_QMComp_MakeGenerator");
    QM_FETCH_CALLBACK(h.isLinked, lookup, "CB_QMControl_IsLinked");
    QM_FETCH_CALLBACK(h.setEnable, lookup, "CB_QMControl_SetEnable");
    QM_FETCH_CALLBACK(h.attachColor, lookup, "CB_QMControl_Attach_Color");
    QM_FETCH_CALLBACK(h.attachPercent, lookup, "CB_QMControl_Attach_Percent");
    QM_FETCH_CALLBACK(h.attachFloat, lookup, "CB_QMControl_Attach_Float");
    QM_FETCH_CALLBACK(h.attachInt, lookup, "CB_QMControl_Attach_Int");
    QM_FETCH_CALLBACK(h.attachBool, lookup, "CB_QMControl_Attach_Bool");
    QM_FETCH_CALLBACK(h.attachSpline, lookup, "CB_QMControl_Attach_Spline");
    QM_FETCH_CALLBACK(h.getColor, lookup, "CB_QMControl_Get_Color");
    QM_FETCH_CALLBACK(h.setColor, lookup, "CB_QMControl_Set_Color");
    QM_FETCH_CALLBACK(h.getPercent, lookup, "CB_QMControl_Get_Percent");
    QM_FETCH_CALLBACK(h.setPercent, lookup, "CB_QMControl_Set_Percent");
    QM_FETCH_CALLBACK(h.getFloat, lookup, "CB_QMControl_Get_Float");
    QM_FETCH_CALLBACK(h.setFloat, lookup, "CB_QMControl_Set_Float");
    QM_FETCH_CALLBACK(h.getInt, lookup, "CB_QMControl_Get_Int");
    QM_FETCH_CALLBACK(h.setInt, lookup, "CB_QMControl_Set_Int");
    QM_FETCH_CALLBACK(h.getBool, lookup, "CB_QMControl_Get_Bool");
    QM_FETCH_CALLBACK(h.setBool, lookup, "CB_QMControl_Set_Bool");
    QM_FETCH_CALLBACK(h.getSpline, lookup, "CB_QMControl_Get_Spline");
    QM_FETCH_CALLBACK(h.setFloatRange, lookup, "CB_QMControl_Set_Float_Range");
    QM_FETCH_CALLBACK(h.setIntRange, lookup, "CB_QMControl_Set_Int_Range");
    // A callback added to Host needs a fetch above and a term here, or a null pointer could reach
    // host.
    const bool complete = h.postMessage && h.makeGenerator && h.isLinked && h.setEnable &&
                          h.attachColor && h.attachPercent && h.attachFloat && h.attachInt &&
                          h.attachBool && h.attachSpline && h.getColor && h.setColor &&
                          h.getPercent && h.setPercent && h.getFloat && h.setFloat && h.getInt &&
                          h.setInt && h.getBool && h.setBool && h.getSpline && h.setFloatRange &&
                          h.setIntRange;
    if (complete) {
        host = h;
    }
    return complete;
}

}  // namespace qplug
