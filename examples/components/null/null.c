/* The "null" component: a constant colour (or a constant value for percent
 * and bump nodes). The smallest complete component library, written in C99
 * against quintrel/component.h alone; docs/writing-components.md walks
 * through it. */

#include <quintrel/component.h>
#include <stdlib.h>

/* The interface version this library was built for: the engine reads it
 * first and refuses a library meant for a newer engine with a clear message. */
const int32_t QMComp_InterfaceVersion = QM_INTERFACE_VERSION;

/* Callbacks, fetched once in QMComp_Initialize and only read afterwards. */
static CB_QMControl_Attach_Color_Fn attachColor;
static CB_QMControl_Attach_Percent_Fn attachPercent;
static CB_QMControl_Get_Color_Fn getColor;
static CB_QMControl_Set_Color_Fn setColor;
static CB_QMControl_Get_Percent_Fn getPercent;
static CB_QMControl_Set_Percent_Fn setPercent;

/* One instance per node. */
typedef struct NullInstance {
    int32_t output;    /* QM_OUTPUT_COLOR, _PERCENT or _BUMP */
    QMControl control; /* "Color" on colour nodes, "Value" on the others */
} NullInstance;

QMBool QMComp_Initialize(CallbackLookup lookup) {
    if (lookup == NULL || lookup("VersionCheck", QM_INTERFACE_VERSION) == NULL) {
        return 0;
    }
    QM_FETCH_CALLBACK(attachColor, lookup, "CB_QMControl_Attach_Color");
    QM_FETCH_CALLBACK(attachPercent, lookup, "CB_QMControl_Attach_Percent");
    QM_FETCH_CALLBACK(getColor, lookup, "CB_QMControl_Get_Color");
    QM_FETCH_CALLBACK(setColor, lookup, "CB_QMControl_Set_Color");
    QM_FETCH_CALLBACK(getPercent, lookup, "CB_QMControl_Get_Percent");
    QM_FETCH_CALLBACK(setPercent, lookup, "CB_QMControl_Set_Percent");
    return attachColor && attachPercent && getColor && setColor && getPercent && setPercent;
}

void QMComp_Cleanup(void) {}

int32_t QMComp_NumClasses(void) {
    return 1;
}

const char* QMComp_GetClassName(int32_t classIndex) {
    return classIndex == 0 ? "Examples" : NULL;
}

int32_t QMComp_NumComponents(int32_t classIndex) {
    return classIndex == 0 ? 1 : 0;
}

const char* QMComp_GetComponentName(int32_t classIndex, int32_t componentIndex) {
    return classIndex == 0 && componentIndex == 0 ? "Null" : NULL;
}

QMBool QMComp_SupportsType(int32_t classIndex, int32_t componentIndex, int32_t outputCode) {
    (void)outputCode;
    return classIndex == 0 && componentIndex == 0;
}

QMInstance QMComp_CreateComponent(int32_t classIndex, int32_t componentIndex, int32_t outputCode,
                                  QMNode node, int32_t fresh) {
    NullInstance* instance;
    (void)fresh; /* the defaults below hold until the file or the copy sets the values */
    if (classIndex != 0 || componentIndex != 0) {
        return NULL;
    }
    instance = (NullInstance*)malloc(sizeof *instance);
    if (instance == NULL) {
        return NULL;
    }
    instance->output = outputCode;
    if (outputCode == QM_OUTPUT_COLOR) {
        const QMColor grey = {0.5f, 0.5f, 0.5f};
        /* Linkable: a file may feed it from another node, a tweak or a trigger. */
        instance->control = attachColor(node, "Color", 0, 0, 0, 1, 1);
        if (instance->control != NULL) {
            setColor(instance->control, 1, &grey);
        }
    } else {
        const float half = 0.5f;
        instance->control = attachPercent(node, "Value", 0, 0, 0, 1, 1);
        if (instance->control != NULL) {
            setPercent(instance->control, 1, &half);
        }
    }
    if (instance->control == NULL) {
        free(instance);
        return NULL;
    }
    return instance;
}

/* Nothing is derived from the controls and no private state is kept. */
void QMComp_Update(QMInstance instance, QMControl changed) {
    (void)instance;
    (void)changed;
}

void QMComp_CopyComponent(QMInstance destination, QMInstance source) {
    (void)destination;
    (void)source;
}

/* Runs on many threads at once, one instance per thread: read, compute,
 * return; no allocation, no shared writes. */
QMColor QMComp_Evaluate(QMInstance instance, QMSampleRecord* sample) {
    const NullInstance* self = (const NullInstance*)instance;
    QMColor result = {0.0f, 0.0f, 0.0f};
    (void)sample;
    if (self == NULL) {
        return result;
    }
    if (self->output == QM_OUTPUT_COLOR) {
        return getColor(self->control, 1);
    }
    result.r = result.g = result.b = getPercent(self->control, 1);
    return result;
}

void QMComp_DeleteComponent(QMInstance instance) {
    free(instance);
}
