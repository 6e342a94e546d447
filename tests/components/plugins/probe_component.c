/* The test tree's working component library. It looks up and uses every
 * callback of the interface:
 *
 *   class "Test Probe" (stored "Test_Probe "):
 *     0 "Constant"       one linkable colour "Color"; answers its value. No
 *                        bump output: a bump node is refused.
 *     1 "Everything"     one control of every kind; "Probe" selects what
 *                        evaluation answers; setting "Apply" and telling the
 *                        node makes it write fixed values through the setters.
 *     2 "Generator"      a constant that turns its node into a generator.
 *     3 "Trigger"        a constant that turns its node into a trigger.
 *     4 "Attach Errors"  attaches controls the engine must refuse.
 *
 * Each initialize and cleanup appends "I" or "C" to the environment variable
 * QUINTREL_PROBE_TRACE, so tests can follow the library's periods of use
 * across its unloads. */

#define _POSIX_C_SOURCE 200809L

#include <stdlib.h>
#include <string.h>

#include "quintrel/component.h"

/* QMComp_Initialize fills these pointers through FETCH, and every instance shares them. They are
   null until then, so no create, update or evaluate call may come before an initialize that
   returned 1. */
static CB_QMComp_PostMessage_Fn PostMessage;
static CB_QMComp_DisableTransforms_Fn DisableTransforms;
static CB_QMComp_MakeGenerator_Fn MakeGenerator;
static CB_QMComp_MakeTrigger_Fn MakeTrigger;
static CB_QMControl_IsLinked_Fn IsLinked;
static CB_QMControl_TieOnConvert_Fn TieOnConvert;
static CB_QMControl_SetEnable_Fn SetEnable;
static CB_QMControl_Attach_Color_Fn AttachColor;
static CB_QMControl_Get_Color_Fn GetColor;
static CB_QMControl_Set_Color_Fn SetColor;
static CB_QMControl_Attach_Percent_Fn AttachPercent;
static CB_QMControl_Get_Percent_Fn GetPercent;
static CB_QMControl_Set_Percent_Fn SetPercent;
static CB_QMControl_Attach_Bump_Fn AttachBump;
static CB_QMControl_Get_Bump_Fn GetBump;
static CB_QMControl_Set_Bump_Fn SetBump;
static CB_QMControl_Attach_Float_Fn AttachFloat;
static CB_QMControl_Get_Float_Fn GetFloat;
static CB_QMControl_Set_Float_Fn SetFloat;
static CB_QMControl_Set_Float_Range_Fn SetFloatRange;
static CB_QMControl_Attach_Int_Fn AttachInt;
static CB_QMControl_Get_Int_Fn GetInt;
static CB_QMControl_Set_Int_Fn SetInt;
static CB_QMControl_Set_Int_Range_Fn SetIntRange;
static CB_QMControl_Attach_Bool_Fn AttachBool;
static CB_QMControl_Get_Bool_Fn GetBool;
static CB_QMControl_Set_Bool_Fn SetBool;
static CB_QMControl_Attach_String_Fn AttachString;
static CB_QMControl_Get_String_Fn GetString;
static CB_QMControl_Rel_String_Fn RelString;
static CB_QMControl_Set_String_Fn SetString;
static CB_QMControl_Attach_Mapping_Fn AttachMapping;
static CB_QMControl_Get_Mapping_Fn GetMapping;
static CB_QMControl_Set_Mapping_Fn SetMapping;
static CB_QMControl_Set_Mapping_Range_Fn SetMappingRange;
static CB_QMControl_Attach_Sampling_Fn AttachSampling;
static CB_QMControl_Get_Sampling_Fn GetSampling;
static CB_QMControl_Set_Sampling_Fn SetSampling;
static CB_QMControl_Attach_Spline_Fn AttachSpline;
static CB_QMControl_Get_Spline_Fn GetSpline;
static CB_QMInfo_Get_FrameNumber_Fn GetFrameNumber;
static CB_QMInfo_Get_SampleSize_Fn GetSampleSize;
static CB_QMInfo_Get_Incident_Fn GetIncident;
static CB_QMInfo_Get_CameraDistNorm_Fn GetCameraDistNorm;
static CB_QMInfo_Get_XGrids_Fn GetXGrids;
static CB_QMInfo_Get_YGrids_Fn GetYGrids;

/* Rebuilds the variable instead of extending it: the old value goes into a local buffer, the first
   character of mark follows, and the result is stored back. The record lives in the process
   environment, not in a static here, because statics are lost when the library is unloaded. */
static void Trace(const char* mark) {
    const char* old = getenv("QUINTREL_PROBE_TRACE");
    char text[256];
    size_t length = old != NULL ? strlen(old) : 0;
    /* Two bytes are needed beyond the old text, for the mark and the terminator. An old value of
       254 characters just fits (254 + 2 = 256); one of 255 does not, and the trace starts again
       with only the new mark. */
    if (length + 2 > sizeof text) {
        length = 0;
    }
    /* Keeps memcpy away from a null source when the variable was not set. */
    if (length > 0) {
        memcpy(text, old, length);
    }
    text[length] = mark[0];
    text[length + 1] = '\0';
    /* setenv copies its argument, so the local buffer may go out of scope. The last argument 1
       replaces an existing value; with 0 the trace would stop after its first mark. */
    setenv("QUINTREL_PROBE_TRACE", text, 1);
}

/* Stores the looked-up address through a void** view of the pointer, since C has no portable
   conversion from void* to a function pointer. The macro needs a parameter called lookup in the
   enclosing function and makes that function return 0 when a name is unknown. */
#define FETCH(var, name)                                      \
    do {                                                      \
        *(void**)(&var) = lookup(name, QM_INTERFACE_VERSION); \
        if (var == NULL)                                      \
            return 0;                                         \
    } while (0)

/* Succeeds only if every name resolves. "VersionCheck" is asked first and its answer is only
   tested for null, never called. When a later name fails, the pointers fetched before it stay set,
   but 0 is returned and no mark is recorded. */
QMBool QMComp_Initialize(CallbackLookup lookup) {
    if (lookup == NULL || lookup("VersionCheck", QM_INTERFACE_VERSION) == NULL) {
        return 0;
    }
    FETCH(PostMessage, "CB_QMComp_PostMessage");
    FETCH(DisableTransforms, "CB_QMComp_DisableTransforms");
    FETCH(MakeGenerator, "CB_QMComp_MakeGenerator");
    FETCH(MakeTrigger, "CB_QMComp_MakeTrigger");
    FETCH(IsLinked, "CB_QMControl_IsLinked");
    FETCH(TieOnConvert, "CB_QMControl_TieOnConvert");
    FETCH(SetEnable, "CB_QMControl_SetEnable");
    FETCH(AttachColor, "CB_QMControl_Attach_Color");
    FETCH(GetColor, "CB_QMControl_Get_Color");
    FETCH(SetColor, "CB_QMControl_Set_Color");
    FETCH(AttachPercent, "CB_QMControl_Attach_Percent");
    FETCH(GetPercent, "CB_QMControl_Get_Percent");
    FETCH(SetPercent, "CB_QMControl_Set_Percent");
    FETCH(AttachBump, "CB_QMControl_Attach_Bump");
    FETCH(GetBump, "CB_QMControl_Get_Bump");
    FETCH(SetBump, "CB_QMControl_Set_Bump");
    FETCH(AttachFloat, "CB_QMControl_Attach_Float");
    FETCH(GetFloat, "CB_QMControl_Get_Float");
    FETCH(SetFloat, "CB_QMControl_Set_Float");
    FETCH(SetFloatRange, "CB_QMControl_Set_Float_Range");
    FETCH(AttachInt, "CB_QMControl_Attach_Int");
    FETCH(GetInt, "CB_QMControl_Get_Int");
    FETCH(SetInt, "CB_QMControl_Set_Int");
    FETCH(SetIntRange, "CB_QMControl_Set_Int_Range");
    FETCH(AttachBool, "CB_QMControl_Attach_Bool");
    FETCH(GetBool, "CB_QMControl_Get_Bool");
    FETCH(SetBool, "CB_QMControl_Set_Bool");
    FETCH(AttachString, "CB_QMControl_Attach_String");
    FETCH(GetString, "CB_QMControl_Get_String");
    FETCH(RelString, "CB_QMControl_Rel_String");
    FETCH(SetString, "CB_QMControl_Set_String");
    FETCH(AttachMapping, "CB_QMControl_Attach_Mapping");
    FETCH(GetMapping, "CB_QMControl_Get_Mapping");
    FETCH(SetMapping, "CB_QMControl_Set_Mapping");
    FETCH(SetMappingRange, "CB_QMControl_Set_Mapping_Range");
    FETCH(AttachSampling, "CB_QMControl_Attach_Sampling");
    FETCH(GetSampling, "CB_QMControl_Get_Sampling");
    FETCH(SetSampling, "CB_QMControl_Set_Sampling");
    FETCH(AttachSpline, "CB_QMControl_Attach_Spline");
    FETCH(GetSpline, "CB_QMControl_Get_Spline");
    FETCH(GetFrameNumber, "CB_QMInfo_Get_FrameNumber");
    FETCH(GetSampleSize, "CB_QMInfo_Get_SampleSize");
    FETCH(GetIncident, "CB_QMInfo_Get_Incident");
    FETCH(GetCameraDistNorm, "CB_QMInfo_Get_CameraDistNorm");
    FETCH(GetXGrids, "CB_QMInfo_Get_XGrids");
    FETCH(GetYGrids, "CB_QMInfo_Get_YGrids");
    /* Placed after the last FETCH so that "I" stands only for a complete initialize. */
    Trace("I");
    return 1;
}

/* Leaves the callback pointers as they are and only records the end of the period. Starting from
   an unset variable, two rounds of initialize and cleanup leave "ICIC". */
void QMComp_Cleanup(void) {
    Trace("C");
}

int32_t QMComp_NumClasses(void) {
    return 1;
}

/* Index 0 is the one valid class, in step with the count of 1 above; other indices get NULL. */
const char* QMComp_GetClassName(int32_t classIndex) {
    return classIndex == 0 ? "Test Probe" : NULL;
}

/* Indexed by the enum that follows, so both must list the components in the same order. A name
   added to one alone shifts the names or leaves an entry out of reach. */
static const char* const kComponents[] = {"Constant", "Everything", "Generator", "Trigger",
                                          "Attach Errors"};
/* The last enumerator is the number of components, here 5, and serves as the upper bound in the
   range checks. */
enum { kConstant, kEverything, kGenerator, kTrigger, kAttachErrors, kComponentCount };

int32_t QMComp_NumComponents(int32_t classIndex) {
    return classIndex == 0 ? kComponentCount : 0;
}

/* The range check comes before the table access, because the caller's index is used directly as a
   subscript. */
const char* QMComp_GetComponentName(int32_t classIndex, int32_t componentIndex) {
    if (classIndex != 0 || componentIndex < 0 || componentIndex >= kComponentCount) {
        return NULL;
    }
    return kComponents[componentIndex];
}

/* Agrees to every output kind without looking at the indices. The one refusal by kind, "Constant"
   on a bump node, comes later, as a NULL from QMComp_CreateComponent. */
QMBool QMComp_SupportsType(int32_t classIndex, int32_t componentIndex, int32_t outputCode) {
    (void)classIndex;
    (void)componentIndex;
    (void)outputCode;
    return 1;
}

/* Controls of "Everything", in attach order. */
enum {
    /* These are subscripts into Probe.controls. They are separate from the numbers passed to the
       attach calls, which are -1 for some controls. cControlCount must stay last, because it sizes
       the array. */
    cInput,
    cBaseColor,
    cPlainColor,
    cHeight,
    cScale,
    cCount,
    cFlag,
    cLabel,
    cMapping,
    cSampling,
    cSpline,
    cCurve,
    cHidden,
    cProbe,
    cApply,
    cTint,
    cOffset,
    cControlCount
};

/* State of one component instance. The component field decides how update and evaluation behave.
   "Everything" uses all the control slots, "Attach Errors" the first six, and the other three
   components only slot 0. */
typedef struct Probe {
    int32_t component;
    QMNode node;
    QMControl controls[cControlCount];
    /* Counts every QMComp_Update call for this instance, including those with a null control; read
       back through pUpdates. */
    int32_t updates;
    /* Number of copy steps from the original: 0 for a created instance, 1 for its copy, 2 for a
       copy of that copy. */
    int32_t copies;
} Probe;

/* What "Probe" selects. */
enum {
    /* The numbers are the values that a test enters in "Probe": pColor is 0, pTint 18 and
       pRecordCameraDistance 22. A new entry belongs at the end, since one in the middle would
       renumber those after it. */
    pColor,
    pInput,
    pHeight,
    pScale,
    pCount,
    pFlag,
    pLabelLength,
    pMapping,
    pSampling,
    pSpline,
    pFrame,
    pSampleSize,
    pIncident,
    pCameraDistance,
    pGrids,
    pInputLinked,
    pUpdates,
    pCopies,
    pTint,
    /* The sample record's own fields (interface version 3). */
    pRecordFrame,
    pRecordSampleSize,
    pRecordIncident,
    pRecordCameraDistance
};

/* Keeps each returned handle in its slot, since ranges, ties, updates and evaluation all address
   controls by handle. The numbers 0 to 12 are each given to one control; "Hidden", "Probe",
   "Apply" and "Offset" pass -1. */
static void AttachEverything(Probe* p, int32_t outputCode) {
    QMNode n = p->node;
    QMControl* c = p->controls;
    c[cInput] = AttachPercent(n, "Input", 0, 1, 0, 1, 0);
    c[cBaseColor] = AttachColor(n, "Base Color", 1, 0, 0, 1, 0);
    c[cPlainColor] = AttachColor(n, "Plain Color", 2, 0, 0, 0, 1);
    c[cHeight] = AttachBump(n, "Height", 3, 0, 0, 1, 0);
    c[cScale] = AttachFloat(n, "Scale", 4, 0, 0, 0);
    c[cCount] = AttachInt(n, "Count", 5, 0, 0, 1);
    c[cFlag] = AttachBool(n, "Flag", 6, 0, 0, 0);
    c[cLabel] = AttachString(n, "Label", 7, 0, 0, 0);
    c[cMapping] = AttachMapping(n, "Mapping", 8, 0, 0, 0);
    c[cSampling] = AttachSampling(n, "Sampling", 9, 0, 0, 1);
    c[cSpline] = AttachSpline(n, "B-Spline", 10, 0, 0);
    c[cCurve] = AttachSpline(n, "Curve", 11, 0, 0);
    c[cHidden] = AttachFloat(n, "Hidden", -1, 0, QM_FLAG_NOT_WRITTEN, 0);
    c[cProbe] = AttachInt(n, "Probe", -1, 0, 0, 0);
    c[cApply] = AttachBool(n, "Apply", -1, 0, 0, 0);
    /* A control that follows the output kind. */
    if (outputCode == QM_OUTPUT_COLOR) {
        c[cTint] = AttachColor(n, "Tint", 12, 0, 0, 1, 0);
    } else if (outputCode == QM_OUTPUT_PERCENT) {
        c[cTint] = AttachPercent(n, "Tint", 12, 0, 0, 1, 0);
    } else {
        c[cTint] = AttachBump(n, "Tint", 12, 0, 0, 1, 0);
    }
    /* A linkable float: it can read a bump node's output. */
    c[cOffset] = AttachFloat(n, "Offset", -1, 0, 0, 1);
    {
        /* Ranges are passed by address, hence the named locals: -2 to 2 for "Scale", 1 to 8 for
           "Count" and 0 to 5 for "Mapping". These calls need the handles and so must follow the
           attaching. */
        const float lo = -2.0f, hi = 2.0f;
        const int32_t one = 1, eight = 8, zero = 0, five = 5;
        SetFloatRange(n, c[cScale], &lo, &hi);
        SetIntRange(n, c[cCount], &one, &eight);
        SetMappingRange(n, c[cMapping], &zero, &five);
    }
    /* The partner is given by its name, not by its handle, so this text must match the name under
       which cBaseColor was attached. */
    TieOnConvert(n, c[cInput], "Base Color");
    /* Starts disabled so that the enabling in Apply makes a change that a test can observe. */
    SetEnable(n, c[cHidden], 0);
}

/* Builds the instance and attaches its controls to node. NULL means refusal: a bad index, a bump
   node for "Constant", or no memory. A returned Probe lives until QMComp_DeleteComponent frees it.
   The fresh argument is ignored, so the controls are attached alike whatever its value. */
QMInstance QMComp_CreateComponent(int32_t classIndex, int32_t componentIndex, int32_t outputCode,
                                  QMNode node, int32_t fresh) {
    Probe* p;
    (void)fresh;
    if (classIndex != 0 || componentIndex < 0 || componentIndex >= kComponentCount) {
        return NULL;
    }
    /* Decided before the allocation and before any control is attached, so a refusal leaves
       nothing to undo. */
    if (componentIndex == kConstant && outputCode == QM_OUTPUT_BUMP) {
        return NULL;
    }
    /* Zeroed memory starts both counters at 0 and leaves the slots that a component does not use
       empty. */
    p = (Probe*)calloc(1, sizeof *p);
    if (p == NULL) {
        return NULL;
    }
    p->component = componentIndex;
    p->node = node;
    switch (componentIndex) {
        case kEverything:
            AttachEverything(p, outputCode);
            break;
        case kAttachErrors:
            /* The cases are a null name, two names that differ only in blank against underscore,
               the number 3 used twice, and two plain controls with -1. The handles are stored but
               never read, as evaluation of this component does not touch them. */
            p->controls[0] = AttachFloat(node, NULL, -1, 0, 0, 0);
            p->controls[1] = AttachFloat(node, "Two Words", 3, 0, 0, 0);
            p->controls[2] = AttachFloat(node, "Two_Words", -1, 0, 0, 0);
            p->controls[3] = AttachFloat(node, "Other", 3, 0, 0, 0);
            p->controls[4] = AttachFloat(node, "Free A", -1, 0, 0, 0);
            p->controls[5] = AttachFloat(node, "Free B", -1, 0, 0, 0);
            break;
        /* Shared by "Constant", "Generator" and "Trigger". Each gets its colour in slot 0, where
           QMComp_Evaluate expects it; the latter two then change the role of their node. */
        default:
            p->controls[0] = AttachColor(node, "Color", 0, 0, 0, 1, 0);
            if (componentIndex == kGenerator) {
                MakeGenerator(node);
            } else if (componentIndex == kTrigger) {
                MakeTrigger(node);
                DisableTransforms(node);
            }
            break;
    }
    return p;
}

/* "Apply" writes fixed values through every setter and reports the label. */
static void Apply(Probe* p) {
    /* The 1 or 0 passed to each setter repeats the one given when that control was attached, and
       the getters in EvaluateEverything do the same. Changing it in one place means changing it in
       all three. */
    QMControl* c = p->controls;
    const QMColor color = {1.0f, 0.2f, 0.0f};
    const float input = 0.25f, height = 1.5f, scale = -0.75f;
    const int32_t count = 6, mapping = QM_MAPPING_SPHERICAL_2D, sampling = QM_SAMPLING_RECENTER;
    const QMBool flag = 1;
    char* label;
    SetColor(c[cBaseColor], 1, &color);
    SetColor(c[cPlainColor], 0, &color);
    SetPercent(c[cInput], 1, &input);
    SetBump(c[cHeight], 1, &height);
    SetFloat(c[cScale], 0, &scale);
    SetInt(c[cCount], 1, &count);
    SetBool(c[cFlag], 0, &flag);
    SetMapping(c[cMapping], 0, &mapping);
    SetSampling(c[cSampling], 1, &sampling);
    /* Read before SetString below replaces it, so the message carries the label as it was when
       "Apply" was set. */
    label = GetString(c[cLabel], 0);
    PostMessage(p->node, QM_SEVERITY_NOTE, label != NULL ? label : "(no label)");
    /* Released only after the message has used it. The handle from GetString is passed, never the
       "(no label)" literal, which this component did not get from the engine. */
    RelString(label);
    SetString(c[cLabel], 0, "applied");
    SetEnable(p->node, c[cHidden], 1);
}

/* Counts first, so calls that do nothing else are counted too. Apply runs only for "Everything",
   only when the changed control is "Apply" itself, and only while it reads true; clearing it again
   writes nothing. */
void QMComp_Update(QMInstance instance, QMControl changed) {
    Probe* p = (Probe*)instance;
    ++p->updates;
    /* The null test stops a call without a control from matching a slot that holds no handle. */
    if (p->component == kEverything && changed != NULL && changed == p->controls[cApply] &&
        GetBool(changed, 0)) {
        Apply(p);
    }
}

/* Carries over only the copy count. The destination keeps its own node, control handles and update
   count, because its handles were attached to its own node when it was created. */
void QMComp_CopyComponent(QMInstance destination, QMInstance source) {
    Probe* to = (Probe*)destination;
    const Probe* from = (const Probe*)source;
    to->copies = from->copies + 1;
}

/* Puts a single number into all three channels, so a test can read it from any of them. */
static QMColor Grey(float value) {
    QMColor result;
    result.r = result.g = result.b = value;
    return result;
}

/* Reads "Probe" anew at each evaluation and answers with the quantity it selects. The instance is
   const here: evaluation changes neither the counters nor the slots. */
static QMColor EvaluateEverything(const Probe* p, QMSampleRecord* sample) {
    const QMControl* c = p->controls;
    switch (GetInt(c[cProbe], 0)) {
        case pColor:
            return GetColor(c[cBaseColor], 1);
        case pInput:
            return Grey(GetPercent(c[cInput], 1));
        case pHeight:
            return Grey(GetBump(c[cHeight], 1));
        case pScale:
            return Grey(GetFloat(c[cScale], 0));
        case pCount:
            return Grey((float)GetInt(c[cCount], 1));
        case pFlag:
            return Grey(GetBool(c[cFlag], 0) ? 1.0f : 0.0f);
        case pLabelLength: {
            /* Strings are for updates, not evaluation; a test may ask anyway. */
            char* label = GetString(c[cLabel], 0);
            /* Measured before the release below. No string gives -1, which keeps it apart from an
               empty string, whose length is 0. */
            const float length = label != NULL ? (float)strlen(label) : -1.0f;
            RelString(label);
            return Grey(length);
        }
        case pMapping:
            return Grey((float)GetMapping(c[cMapping], 0));
        case pSampling:
            return Grey((float)GetSampling(c[cSampling], 1));
        case pSpline:
            /* Evaluates "Curve" and not "B-Spline", at the x of the sample's texture point. */
            return Grey(GetSpline(c[cCurve], sample->texturePoint.x));
        case pFrame:
            /* This and the next cases ask the engine through callbacks; the pRecord cases further
               down read the same kind of value from the sample record, so a test can compare both
               ways. */
            return Grey(GetFrameNumber(p->node));
        case pSampleSize:
            return Grey(GetSampleSize(p->node));
        case pIncident: {
            /* The components go into the channels without scaling or clamping, so negative ones
               reach the caller as they are. */
            const QMVec3 v = GetIncident(p->node);
            QMColor result;
            result.r = v.x;
            result.g = v.y;
            result.b = v.z;
            return result;
        }
        case pCameraDistance:
            return Grey(GetCameraDistNorm(p->node));
        case pGrids: {
            QMColor result;
            result.r = (float)GetXGrids(p->node);
            result.g = (float)GetYGrids(p->node);
            result.b = 0.0f;
            return result;
        }
        case pInputLinked:
            return Grey((float)IsLinked(c[cInput]));
        case pUpdates:
            return Grey((float)p->updates);
        case pCopies:
            return Grey((float)p->copies);
        case pTint:
            /* Uses the percent getter whichever of the three kinds AttachEverything put in this
               slot. */
            return Grey(GetPercent(c[cTint], 1));
        case pRecordFrame:
            return Grey(sample->frame);
        case pRecordSampleSize:
            return Grey(sample->sampleSize);
        case pRecordIncident: {
            QMColor result;
            result.r = sample->incident.x;
            result.g = sample->incident.y;
            result.b = sample->incident.z;
            return result;
        }
        case pRecordCameraDistance:
            return Grey(sample->cameraDistance);
        default:
            /* Answers numbers outside the list, so a mistyped "Probe" value shows as -1 in every
               channel. */
            return Grey(-1.0f);
    }
}

/* "Everything" is handled by its selector and "Attach Errors" answers black without reading a
   control. The remaining components answer the colour in slot 0. */
QMColor QMComp_Evaluate(QMInstance instance, QMSampleRecord* sample) {
    const Probe* p = (const Probe*)instance;
    if (p->component == kEverything) {
        return EvaluateEverything(p, sample);
    }
    if (p->component == kAttachErrors) {
        return Grey(0.0f);
    }
    return GetColor(p->controls[0], 1);
}

/* Releases the one block from QMComp_CreateComponent. The control handles are simply dropped; free
   accepts a null instance. */
void QMComp_DeleteComponent(QMInstance instance) {
    free(instance);
}
