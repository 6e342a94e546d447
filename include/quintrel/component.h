#ifndef QUINTREL_COMPONENT_H
#define QUINTREL_COMPONENT_H

/*
 * The quintrel component interface: everything a component library (a
 * plug-in that offers texture nodes) and the engine exchange. One C header,
 * nothing to link: a library includes it, defines the twelve exports declared
 * below (and, optionally, the interface version it was built for) and
 * reaches the engine only through the callbacks it looks up.
 * Compiles as C99 and as C++.
 *
 * A library is a shared object named NAME.dll in the components directory.
 * It offers classes (a group name such as "Noise"), each with components (a
 * node kind such as "Gradient"). A node made from a component owns one
 * component instance, an object the library creates and deletes; the node
 * owns the instance's controls (its inputs) and their values.
 *
 * ---------------------------------------------------------------------------
 * Library exports (required: the engine rejects a library missing any one)
 *
 *   QMComp_Initialize(lookup)      whenever the library goes from unloaded to
 *                                  in use: keep the lookup, fetch callbacks,
 *                                  return 1 (0 refuses; the library is then
 *                                  unloaded and its components stay absent).
 *   QMComp_Cleanup()               once when the last use ends, just before
 *                                  the library is unloaded. A library may be
 *                                  loaded, initialized, cleaned up and
 *                                  unloaded many times in one process.
 *   QMComp_NumClasses()            at catalogue build; the class count.
 *   QMComp_GetClassName(c)         at catalogue build; c in 0..count-1.
 *   QMComp_NumComponents(c)        at catalogue build.
 *   QMComp_GetComponentName(c, k)  at catalogue build; k in 0..count-1.
 *   QMComp_SupportsType(c, k, o)   never called; it must exist.
 *
 * Optional library export, read before anything else
 *
 *   QMComp_InterfaceVersion        a constant int32_t (data, not a function,
 *                                  so no code of the library runs to read
 *                                  it): the QM_INTERFACE_VERSION the library
 *                                  was built for. Define it in one source:
 *
 *       const int32_t QMComp_InterfaceVersion = QM_INTERFACE_VERSION;
 *
 *   The engine reads it as soon as it has loaded the file, before it looks
 *   for any other export. A library built for an interface the engine does
 *   not serve (a newer one, or a value below 1) is refused there, with one
 *   message that names it and both versions:
 *       ADD FAILED - PATH: built for component interface version 4, this
 *       engine serves version 3
 *   instead of being added and then failing its callback lookups. A library
 *   without the export is taken as it always was. The export goes beyond
 *   the original interface: engines that predate it ignore it, which is
 *   why a library also asks "VersionCheck" (see QM_INTERFACE_VERSION).
 *
 * Names are zero-terminated texts that stay owned by the library; the engine
 * copies them at once. Blanks in names are stored as "_" (a class "My Noise"
 * is written "My_Noise" in texture files). When two libraries offer the same
 * class and component name, the one registered first wins.
 *
 * Per-instance exports (resolved when a node is made; a library lacking
 * QMComp_CreateComponent, QMComp_Update, QMComp_CopyComponent or
 * QMComp_Evaluate makes no nodes)
 *
 *   QMComp_CreateComponent(c, k, output, node, fresh)
 *        once, when the engine makes a node: for a file being read (fresh 1;
 *        the engine then reads the control values and calls QMComp_Update
 *        with null) or as the target of a copy (fresh 0; QMComp_CopyComponent
 *        follows). Attach every control here with the attach callbacks and
 *        return the new instance; null refuses and no node is made. The
 *        attach and role callbacks are meant for this call only: the engine
 *        reads, writes, copies and describes only the controls attached
 *        during it.
 *   QMComp_Update(instance, control)
 *        after the node's values were read (control null: anything may have
 *        changed) and when a user changed one control. Recompute derived
 *        state here, and enable or disable controls with
 *        CB_QMControl_SetEnable.
 *   QMComp_CopyComponent(destination, source)
 *        after the engine copied all control values from the source node to
 *        the destination node (clones for rendering threads, conversions).
 *        Copy whatever private state the instance keeps.
 *   QMComp_Evaluate(instance, sample)
 *        once per colour, percent or bump evaluation; returns a colour on a
 *        0 to 1 scale (percent and bump nodes: only r is used). A value that
 *        is NaN or infinite reads as 0 before any other node sees it, and
 *        the node reports it once (warning, the node's class and component
 *        as the source) for itself and all its clones.
 *   QMComp_DeleteComponent(instance)
 *        when the node is destroyed, and when its construction fails after
 *        the instance was made. Optional.
 *
 * ---------------------------------------------------------------------------
 * Ownership
 *
 * - The node handle passed to QMComp_CreateComponent belongs to the engine;
 *   keep it in the instance to pass back to callbacks. It is valid until
 *   QMComp_DeleteComponent of that instance.
 * - A control handle, returned by an attach callback, points at the control's
 *   storage, which the node owns. It is valid until the node is destroyed.
 *   Keep the handles in the instance: the value callbacks take them, with the
 *   linkable flag used when attaching (the engine does not check that flag;
 *   passing the wrong one reads the storage as the wrong thing).
 * - Every spline control of a node returns the same handle: a node has one
 *   spline. Its lines in a file are matched to a control named "B-Spline".
 * - The instance belongs to the library, from QMComp_CreateComponent to
 *   QMComp_DeleteComponent. The engine never looks inside it.
 * - A text from CB_QMControl_Get_String belongs to the library until it is
 *   given back with CB_QMControl_Rel_String. Every other text crosses the
 *   interface only for the length of the call.
 * - Callback pointers stay valid as long as the engine is loaded; they may be
 *   kept across QMComp_Cleanup and a later QMComp_Initialize.
 *
 * Controls
 *
 * A control has a name (unique within the node; blanks become "_"), a layout
 * id (-1 for none; ids of 0 and above are unique within the node), a
 * description flag passed on to editors, flags (QM_FLAG_NOT_WRITTEN keeps
 * the control out of files; the rest is passed on) and, for most kinds, a
 * linkable flag. A linkable control is a value holder that the texture file
 * may link to another node's output, a tweak, a trigger or a document value;
 * reading it evaluates that producer right then, at this node's sample. That
 * is how a component takes inputs: declare a linkable colour, percent or
 * bump control. A colour, percent or bump control attached with fixed kind 0
 * follows the node's output kind when the node is converted. Attaching fails
 * (null, and a message with severity 0) for a null name, a duplicate name or
 * a duplicate layout id; the library decides whether it can go on.
 *
 * Colours cross the interface on a 0 to 1 scale per channel (the engine
 * stores 0 to 255). Percent controls read and write fractions (0 to 1).
 *
 * ---------------------------------------------------------------------------
 * Threads
 *
 * Catalogue calls, QMComp_CreateComponent, QMComp_CopyComponent,
 * QMComp_DeleteComponent and the attach, range, enable, convert-name and role
 * callbacks run on the engine's set-up thread, or under the engine's
 * process-wide lock while it clones for rendering threads.
 *
 * QMComp_Evaluate runs on many rendering threads at once, each on its own
 * clone of the texture and so on its own instance, controls and sample
 * record. Inside it:
 *   - touch only the instance, its controls (value and information
 *     callbacks) and the sample record; no shared mutable state (no static or
 *     global variable that is written, no lazily built shared table, no
 *     random generator with global state: hash integer coordinates instead);
 *   - no locks and no allocation: build tables in QMComp_Initialize or in
 *     QMComp_CreateComponent / QMComp_Update, and keep per-instance scratch in
 *     the instance (CB_QMControl_Get_String allocates: read strings in
 *     QMComp_Update, not here);
 *   - no attach, range, enable or role callbacks;
 *   - give the same answer for the same inputs on every thread and run.
 * CB_QMComp_PostMessage may be called from any thread, but the log is shared:
 * do not post per sample.
 *
 * The sample record is the node's own copy for this evaluation. Its texture
 * point is the shading point carried through the node's transform: use it
 * for the pattern. A linked input is evaluated at this record as it stands
 * when the control is read, so a component may move the record's point
 * before it reads an input to evaluate that input somewhere else (a warp);
 * put the point back before returning. Never change the transform: cached
 * transforms are keyed on its stamp.
 * ---------------------------------------------------------------------------
 */

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the callback interface this header describes. Pass it to
 * the lookup; "VersionCheck" with it tells whether the engine serves it.
 *   1  the original callbacks and the sample record up to its transform
 *   2  adds CB_QMInfo_Get_XGrids and CB_QMInfo_Get_YGrids
 *   3  appends frame, sampleSize, incident and cameraDistance to
 *      QMSampleRecord; the callbacks are those of version 2
 * An engine serves every version up to its own. A library that reads a
 * field or callback of a version asks "VersionCheck" with that version in
 * QMComp_Initialize and refuses (returns 0) when the answer is null: an
 * engine that predates the QMComp_InterfaceVersion export loads the library
 * anyway, and only that answer tells it the engine is older. */
#define QM_INTERFACE_VERSION 3

#if defined(_WIN32)
#define QM_CALL __cdecl
#define QMCOMP_EXPORT __declspec(dllexport)
#else
#define QM_CALL
#define QMCOMP_EXPORT __attribute__((visibility("default")))
#endif

/* ---- Values ------------------------------------------------------------- */

typedef uint8_t QMBool; /* 0 false, 1 true */

typedef struct QMColor { /* 0 to 1 per channel */
    float r, g, b;
} QMColor;

typedef struct QMVec3 {
    float x, y, z;
} QMVec3;

/* Row-major 4x4 matrices: a point p maps to (forward[0]*x + forward[1]*y +
 * forward[2]*z + forward[3], rows 4..7 for y, 8..11 for z). The stamp changes
 * whenever the transform does. */
typedef struct QMTransform {
    float forward[16];
    float inverse[16];
    uint32_t stamp;
} QMTransform;

/* The state of one evaluation: the node's own copy, handed to QMComp_Evaluate.
 * Every per-sample input travels in it. The engine writes point, normal,
 * extraA, extraB, frame, sampleSize, incident and cameraDistance from the
 * renderer's sample; each node then takes its consumer's record as its own
 * and writes transform and texturePoint before it evaluates. The
 * CB_QMInfo_ callbacks for the frame, the sample size, the incident vector
 * and the camera distance answer the fields of this record.
 *
 * The fields from frame on were appended in interface version 3; the ones
 * before them keep their offsets, so a library built for an older version
 * reads the record as it always did. Read them only in a library built
 * for version 3 or higher that declares QMComp_InterfaceVersion and asks
 * "VersionCheck" with its version: an engine that does not fill them
 * refuses such a library or is refused by it. */
typedef struct QMSampleRecord {
    /* The shading point. A built-in shader that looks up a linked
     * environment sets it to the reflected or refracted direction for that
     * lookup. */
    QMVec3 point;
    QMVec3 texturePoint; /* point through transform: the point in this node's own space */
    /* The surface normal. Below a built-in shader whose Surface_Bump is
     * linked, the bumped normal. */
    QMVec3 normal;
    float extraA; /* passed through from the renderer */
    /* Passed through from the renderer, except below a built-in shader's
     * linked Diffuse_Function or Specular_Function: there it holds the value
     * the function is to map (the light's NL; the highlight's rv, then the
     * anisotropic term), restored after. */
    float extraB;
    QMTransform transform; /* the transforms of this node and every node above it */
    /* Version 3 and up. */
    float frame;          /* the frame being rendered; the triggers ramp by it */
    float sampleSize;     /* the size of the area the sample covers, in shading space */
    QMVec3 incident;      /* the incident (viewing) vector */
    float cameraDistance; /* the camera distance as a fraction, 0 to 1 */
} QMSampleRecord;

#if defined(__cplusplus) && __cplusplus >= 201103L
#define QM_STATIC_ASSERT(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define QM_STATIC_ASSERT(cond, name) _Static_assert(cond, #name)
#else
#define QM_STATIC_ASSERT(cond, name) typedef char qm_static_assert_##name[(cond) ? 1 : -1]
#endif

QM_STATIC_ASSERT(sizeof(QMColor) == 12, color_size);
QM_STATIC_ASSERT(sizeof(QMVec3) == 12, vec3_size);
QM_STATIC_ASSERT(sizeof(QMTransform) == 132, transform_size);
QM_STATIC_ASSERT(offsetof(QMTransform, inverse) == 64, transform_inverse);
QM_STATIC_ASSERT(offsetof(QMTransform, stamp) == 128, transform_stamp);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, point) == 0, sample_point);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, texturePoint) == 12, sample_texture_point);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, normal) == 24, sample_normal);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, extraA) == 36, sample_extra_a);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, extraB) == 40, sample_extra_b);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, transform) == 44, sample_transform);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, frame) == 176, sample_frame);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, sampleSize) == 180, sample_sample_size);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, incident) == 184, sample_incident);
QM_STATIC_ASSERT(offsetof(QMSampleRecord, cameraDistance) == 196, sample_camera_distance);
QM_STATIC_ASSERT(sizeof(QMSampleRecord) == 200, sample_size);

/* Opaque handles. A node handle is the engine's node; a control handle
 * points at a control's storage (a spline control's handle is the node's
 * spline). Neither may be looked into. */
typedef struct QMNodeOpaque* QMNode;
typedef struct QMControlOpaque* QMControl;
/* A component instance: the library's own object. */
typedef void* QMInstance;

/* ---- Codes -------------------------------------------------------------- */

/* Output codes passed to QMComp_CreateComponent. */
#define QM_OUTPUT_COLOR 0
#define QM_OUTPUT_PERCENT 1
#define QM_OUTPUT_BUMP 2

/* Control kinds, as control descriptions report them. */
#define QM_KIND_INT 0
#define QM_KIND_FLOAT 1
#define QM_KIND_BOOL 2
#define QM_KIND_COLOR 3
#define QM_KIND_PERCENT 4
#define QM_KIND_BUMP 5
#define QM_KIND_STRING 6
#define QM_KIND_TRANSFORM 7 /* the node's own transform; never attached */
#define QM_KIND_SAMPLING 8
#define QM_KIND_MAPPING 9
#define QM_KIND_SPLINE 10

/* Control flags (the fifth argument of the attach callbacks). */
#define QM_FLAG_NOT_WRITTEN 128u /* the control's value is not written to files */

/* Layout id for a control without one. */
#define QM_NO_LAYOUT_ID (-1)

/* Mapping control codes. */
#define QM_MAPPING_PLANAR_2D 0
#define QM_MAPPING_CYLINDRICAL_2D 1
#define QM_MAPPING_SPHERICAL_2D 2
#define QM_MAPPING_PLANAR_3D 3
#define QM_MAPPING_CYLINDRICAL_3D 4
#define QM_MAPPING_SPHERICAL_3D 5

/* Sampling control codes. */
#define QM_SAMPLING_NONE 0
#define QM_SAMPLING_RECENTER 1
#define QM_SAMPLING_SUPERSAMPLE 2

/* Message severities for CB_QMComp_PostMessage. */
#define QM_SEVERITY_MISUSE 0
#define QM_SEVERITY_ERROR 1
#define QM_SEVERITY_WARNING 2
#define QM_SEVERITY_NOTE 3

/* ---- The callback lookup ------------------------------------------------ */

/* Returns the callback of that name (exact, case-sensitive) for the given
 * interface version, or null: an unknown name is logged as "Invalid callback
 * requested: NAME". "VersionCheck" is no function: the answer is the pointer
 * value 1 when the engine serves the version (this header's engine: 1 to
 * 3), else null.
 * "CB_QMInfo_Get_XGrids" and "CB_QMInfo_Get_YGrids" need version 2. Cast
 * the result to the callback's type below. */
typedef void*(QM_CALL* CallbackLookup)(const char* name, int32_t interfaceVersion);

/* Fetches one callback into a variable of its type:
 *     CB_QMControl_Get_Float_Fn getFloat;
 *     QM_FETCH_CALLBACK(getFloat, lookup, "CB_QMControl_Get_Float");
 * The copy goes through memcpy because ISO C has no cast from the lookup's
 * object pointer to a function pointer. The variable is null when the engine
 * has no such callback. */
#define QM_FETCH_CALLBACK(target, lookup, name)                     \
    do {                                                            \
        void* qm_fetched_ = (lookup)((name), QM_INTERFACE_VERSION); \
        memcpy(&(target), &qm_fetched_, sizeof qm_fetched_);        \
    } while (0)
QM_STATIC_ASSERT(sizeof(void*) == sizeof(CallbackLookup), function_pointer_size);

/* ---- Callbacks ---------------------------------------------------------- */
/* Each type is named after its callback with "_Fn" appended; pass the
 * callback's name (without "_Fn") to the lookup. */

/* Node role and messages. */
/* Logs text (copied) with the severity; the source names this node. */
typedef void(QM_CALL* CB_QMComp_PostMessage_Fn)(QMNode node, int32_t severity, const char* text);
/* The node no longer lists its transform among its controls (evaluation
 * still applies it). */
typedef void(QM_CALL* CB_QMComp_DisableTransforms_Fn)(QMNode node);
/* The node becomes a generator (and lists no transform). */
typedef void(QM_CALL* CB_QMComp_MakeGenerator_Fn)(QMNode node);
/* The node becomes a trigger (and lists no transform). */
typedef void(QM_CALL* CB_QMComp_MakeTrigger_Fn)(QMNode node);

/* Controls in general. */
/* 1 when the linkable control is linked to a producer, else 0. Only for
 * linkable controls. */
typedef int32_t(QM_CALL* CB_QMControl_IsLinked_Fn)(QMControl control);
/* When the node is converted to another output kind, the control takes its
 * value from the source node's control of this name if it has none of its
 * own name. Several names are tried in the order they were tied. */
typedef void(QM_CALL* CB_QMControl_TieOnConvert_Fn)(QMNode node, QMControl control,
                                                    const char* name);
typedef void(QM_CALL* CB_QMControl_SetEnable_Fn)(QMNode node, QMControl control, QMBool enabled);

/* Attach callbacks for colour, percent and bump controls. fixedKind 0 lets
 * the control follow the node's output kind on conversion. Null on failure. */
typedef QMControl(QM_CALL* CB_QMControl_Attach_Color_Fn)(QMNode node, const char* name,
                                                         int32_t layoutId, QMBool descriptionFlag,
                                                         uint32_t flags, QMBool linkable,
                                                         QMBool fixedKind);
typedef CB_QMControl_Attach_Color_Fn CB_QMControl_Attach_Percent_Fn;
typedef CB_QMControl_Attach_Color_Fn CB_QMControl_Attach_Bump_Fn;

/* Attach callbacks for float, integer, boolean, string, mapping and sampling
 * controls (fixed kind). Null on failure. */
typedef QMControl(QM_CALL* CB_QMControl_Attach_Float_Fn)(QMNode node, const char* name,
                                                         int32_t layoutId, QMBool descriptionFlag,
                                                         uint32_t flags, QMBool linkable);
typedef CB_QMControl_Attach_Float_Fn CB_QMControl_Attach_Int_Fn;
typedef CB_QMControl_Attach_Float_Fn CB_QMControl_Attach_Bool_Fn;
typedef CB_QMControl_Attach_Float_Fn CB_QMControl_Attach_String_Fn;
typedef CB_QMControl_Attach_Float_Fn CB_QMControl_Attach_Mapping_Fn;
typedef CB_QMControl_Attach_Float_Fn CB_QMControl_Attach_Sampling_Fn;

/* Attaches a spline control (never linkable). Every spline control of a node
 * returns the node's one spline. Null on failure. */
typedef QMControl(QM_CALL* CB_QMControl_Attach_Spline_Fn)(QMNode node, const char* name,
                                                          int32_t layoutId, QMBool descriptionFlag,
                                                          uint32_t flags);

/* Value getters: pass the linkable flag the control was attached with. */
typedef QMColor(QM_CALL* CB_QMControl_Get_Color_Fn)(QMControl control, QMBool linkable);
/* A fraction, 0 to 1. */
typedef float(QM_CALL* CB_QMControl_Get_Percent_Fn)(QMControl control, QMBool linkable);
/* CB_QMControl_Get_Float and CB_QMControl_Get_Bump are one entry point. */
typedef float(QM_CALL* CB_QMControl_Get_Float_Fn)(QMControl control, QMBool linkable);
typedef CB_QMControl_Get_Float_Fn CB_QMControl_Get_Bump_Fn;
/* Integer, mapping and sampling getters are one entry point. */
typedef int32_t(QM_CALL* CB_QMControl_Get_Int_Fn)(QMControl control, QMBool linkable);
typedef CB_QMControl_Get_Int_Fn CB_QMControl_Get_Mapping_Fn;
typedef CB_QMControl_Get_Int_Fn CB_QMControl_Get_Sampling_Fn;
typedef QMBool(QM_CALL* CB_QMControl_Get_Bool_Fn)(QMControl control, QMBool linkable);
/* A new copy of the text, owned by the caller until given back with
 * CB_QMControl_Rel_String; null when it cannot be allocated. Allocates: not
 * for QMComp_Evaluate. */
typedef char*(QM_CALL* CB_QMControl_Get_String_Fn)(QMControl control, QMBool linkable);
typedef void(QM_CALL* CB_QMControl_Rel_String_Fn)(char* text);
/* The spline's value at the position. */
typedef float(QM_CALL* CB_QMControl_Get_Spline_Fn)(QMControl spline, float position);

/* Value setters. A linked control ignores a new value and keeps reading its
 * link. */
typedef void(QM_CALL* CB_QMControl_Set_Color_Fn)(QMControl control, QMBool linkable,
                                                 const QMColor* value);
typedef void(QM_CALL* CB_QMControl_Set_Percent_Fn)(QMControl control, QMBool linkable,
                                                   const float* fraction);
/* Float, bump, integer, mapping and sampling setters are one entry point: it
 * copies the 32 bits that value points at, so pass a float for float and
 * bump controls and an int32_t for the others. */
typedef void(QM_CALL* CB_QMControl_Set_Value32_Fn)(QMControl control, QMBool linkable,
                                                   const void* value);
typedef CB_QMControl_Set_Value32_Fn CB_QMControl_Set_Float_Fn;
typedef CB_QMControl_Set_Value32_Fn CB_QMControl_Set_Bump_Fn;
typedef CB_QMControl_Set_Value32_Fn CB_QMControl_Set_Int_Fn;
typedef CB_QMControl_Set_Value32_Fn CB_QMControl_Set_Mapping_Fn;
typedef CB_QMControl_Set_Value32_Fn CB_QMControl_Set_Sampling_Fn;
/* value points at one byte, 0 or 1. */
typedef void(QM_CALL* CB_QMControl_Set_Bool_Fn)(QMControl control, QMBool linkable,
                                                const QMBool* value);
/* The text is copied. */
typedef void(QM_CALL* CB_QMControl_Set_String_Fn)(QMControl control, QMBool linkable,
                                                  const char* text);

/* Ranges shown to editors and tweaks (equal bounds: the kind's default). */
typedef void(QM_CALL* CB_QMControl_Set_Float_Range_Fn)(QMNode node, QMControl control,
                                                       const float* minimum, const float* maximum);
/* CB_QMControl_Set_Int_Range and CB_QMControl_Set_Mapping_Range are one entry
 * point. */
typedef void(QM_CALL* CB_QMControl_Set_Int_Range_Fn)(QMNode node, QMControl control,
                                                     const int32_t* minimum,
                                                     const int32_t* maximum);
typedef CB_QMControl_Set_Int_Range_Fn CB_QMControl_Set_Mapping_Range_Fn;

/* Sample information of a node. The first four answer the node's sample
 * record, the one its evaluation is at (the same values as its fields
 * frame, sampleSize, incident and cameraDistance, in every interface
 * version); the grid counts are the texture document's. */
/* The frame being rendered. */
typedef float(QM_CALL* CB_QMInfo_Get_FrameNumber_Fn)(QMNode node);
/* The size of the area one sample covers, in shading space. */
typedef float(QM_CALL* CB_QMInfo_Get_SampleSize_Fn)(QMNode node);
/* The incident (viewing) vector. */
typedef QMVec3(QM_CALL* CB_QMInfo_Get_Incident_Fn)(QMNode node);
/* The camera distance as a fraction, 0 to 1. */
typedef float(QM_CALL* CB_QMInfo_Get_CameraDistNorm_Fn)(QMNode node);
/* Grid counts; interface version 2 and up. */
typedef int32_t(QM_CALL* CB_QMInfo_Get_XGrids_Fn)(QMNode node);
typedef int32_t(QM_CALL* CB_QMInfo_Get_YGrids_Fn)(QMNode node);

/* ---- Exports ------------------------------------------------------------ */

/* Types of the exports, for the engine (which resolves them by name) and for
 * tests that load a library by hand. */
typedef QMBool(QM_CALL* QMComp_Initialize_Fn)(CallbackLookup lookup);
typedef void(QM_CALL* QMComp_Cleanup_Fn)(void);
typedef int32_t(QM_CALL* QMComp_NumClasses_Fn)(void);
typedef const char*(QM_CALL* QMComp_GetClassName_Fn)(int32_t classIndex);
typedef int32_t(QM_CALL* QMComp_NumComponents_Fn)(int32_t classIndex);
typedef const char*(QM_CALL* QMComp_GetComponentName_Fn)(int32_t classIndex,
                                                         int32_t componentIndex);
typedef QMBool(QM_CALL* QMComp_SupportsType_Fn)(int32_t classIndex, int32_t componentIndex,
                                                int32_t outputCode);
typedef QMInstance(QM_CALL* QMComp_CreateComponent_Fn)(int32_t classIndex, int32_t componentIndex,
                                                       int32_t outputCode, QMNode node,
                                                       int32_t fresh);
typedef void(QM_CALL* QMComp_Update_Fn)(QMInstance instance, QMControl changed);
typedef void(QM_CALL* QMComp_CopyComponent_Fn)(QMInstance destination, QMInstance source);
typedef QMColor(QM_CALL* QMComp_Evaluate_Fn)(QMInstance instance, QMSampleRecord* sample);
typedef void(QM_CALL* QMComp_DeleteComponent_Fn)(QMInstance instance);

/* Declarations of the exports for a library to define. Including this
 * header gives them default visibility, so a library built with hidden
 * visibility still exports exactly these. The engine, which only resolves
 * them, defines QUINTREL_COMPONENT_NO_EXPORTS before including. */
#ifndef QUINTREL_COMPONENT_NO_EXPORTS
/* Optional: see "Optional library export" above. */
QMCOMP_EXPORT extern const int32_t QMComp_InterfaceVersion;
QMCOMP_EXPORT QMBool QM_CALL QMComp_Initialize(CallbackLookup lookup);
QMCOMP_EXPORT void QM_CALL QMComp_Cleanup(void);
QMCOMP_EXPORT int32_t QM_CALL QMComp_NumClasses(void);
QMCOMP_EXPORT const char* QM_CALL QMComp_GetClassName(int32_t classIndex);
QMCOMP_EXPORT int32_t QM_CALL QMComp_NumComponents(int32_t classIndex);
QMCOMP_EXPORT const char* QM_CALL QMComp_GetComponentName(int32_t classIndex,
                                                          int32_t componentIndex);
QMCOMP_EXPORT QMBool QM_CALL QMComp_SupportsType(int32_t classIndex, int32_t componentIndex,
                                                 int32_t outputCode);
QMCOMP_EXPORT QMInstance QM_CALL QMComp_CreateComponent(int32_t classIndex, int32_t componentIndex,
                                                        int32_t outputCode, QMNode node,
                                                        int32_t fresh);
QMCOMP_EXPORT void QM_CALL QMComp_Update(QMInstance instance, QMControl changed);
QMCOMP_EXPORT void QM_CALL QMComp_CopyComponent(QMInstance destination, QMInstance source);
QMCOMP_EXPORT QMColor QM_CALL QMComp_Evaluate(QMInstance instance, QMSampleRecord* sample);
QMCOMP_EXPORT void QM_CALL QMComp_DeleteComponent(QMInstance instance);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QUINTREL_COMPONENT_H */
