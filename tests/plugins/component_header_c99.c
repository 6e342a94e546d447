/* The component header as a C99 library author sees it: compiled as C,
 * called from the C++ test next to it. */

#include <quintrel/component.h>

/* The layout as C lays it out: sizes and offsets in a fixed order. */
size_t qm_c99_layout(size_t* out) {
    size_t n = 0;
    out[n++] = sizeof(QMColor);
    out[n++] = sizeof(QMVec3);
    out[n++] = sizeof(QMTransform);
    out[n++] = sizeof(QMSampleRecord);
    out[n++] = offsetof(QMSampleRecord, texturePoint);
    out[n++] = offsetof(QMSampleRecord, normal);
    out[n++] = offsetof(QMSampleRecord, extraA);
    out[n++] = offsetof(QMSampleRecord, extraB);
    out[n++] = offsetof(QMSampleRecord, transform);
    out[n++] = offsetof(QMSampleRecord, transform) + offsetof(QMTransform, inverse);
    out[n++] = offsetof(QMSampleRecord, transform) + offsetof(QMTransform, stamp);
    out[n++] = offsetof(QMSampleRecord, frame);
    out[n++] = offsetof(QMSampleRecord, sampleSize);
    out[n++] = offsetof(QMSampleRecord, incident);
    out[n++] = offsetof(QMSampleRecord, cameraDistance);
    return n;
}

/* A colour returned by value from C++ to C and back. */
QMColor qm_c99_evaluate(QMComp_Evaluate_Fn evaluate, QMInstance instance, QMSampleRecord* sample) {
    QMColor c = evaluate(instance, sample);
    c.b += 1.0f;
    return c;
}

/* Fetches two callbacks with the header's macro and calls them. */
float qm_c99_fetch_and_call(CallbackLookup lookup, QMControl control) {
    CB_QMControl_Get_Float_Fn getFloat = NULL;
    CB_QMControl_Set_Float_Fn setFloat = NULL;
    const float value = 2.5f;
    if (lookup("VersionCheck", QM_INTERFACE_VERSION) == NULL) {
        return -1.0f;
    }
    QM_FETCH_CALLBACK(getFloat, lookup, "CB_QMControl_Get_Float");
    QM_FETCH_CALLBACK(setFloat, lookup, "CB_QMControl_Set_Float");
    if (getFloat == NULL || setFloat == NULL) {
        return -2.0f;
    }
    setFloat(control, 0, &value);
    return getFloat(control, 0) * 2.0f;
}
