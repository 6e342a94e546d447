/* The test tree's misbehaving component libraries: one source, built once
 * per fault with the switches below. Without switches it is a small working
 * library: class "Broken", components "Plain" and LIBRARY_COMPONENT.
 *
 *   OMIT_<export>            the export is not defined
 *   INIT_FAILS               initialize answers 0
 *   NULL_INSTANCE            create answers null
 *   CLASS_COUNT=n            the class count it reports
 *   COMPONENT_COUNT=n        the component count it reports
 *   NULL_CLASS_NAME          the class name is null
 *   LONG_CLASS_NAME          the class name is 300 characters long
 *   NULL_COMPONENT_NAME      the second component's name is null
 *   LIBRARY_COMPONENT=name   the second component's name ("Own" by default)
 *   LIBRARY_CLASS=name       the class name ("Broken" by default)
 *   NAN_VALUE                evaluation answers NaN in green where x < 0
 *   INF_VALUE                evaluation answers +inf in blue
 *   BUMP_NAN                 evaluation answers NaN in red in an instance
 *                            made for bump output, finite values otherwise
 *   VARIES                   each evaluation of an instance answers a
 *                            different red: no two runs agree
 *   NOT_A_NUMBER             evaluate answers red NaN and blue -infinity
 *                            where the texture point's x is above 0
 *   INTERFACE_VERSION=n      exports QMComp_InterfaceVersion with n */

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "quintrel/component.h"

#ifndef LIBRARY_CLASS
#define LIBRARY_CLASS "Broken"
#endif
#ifndef LIBRARY_COMPONENT
#define LIBRARY_COMPONENT "Own"
#endif
#ifndef CLASS_COUNT
#define CLASS_COUNT 1
#endif
#ifndef COMPONENT_COUNT
#define COMPONENT_COUNT 2
#endif

#ifdef INTERFACE_VERSION
const int32_t QMComp_InterfaceVersion = INTERFACE_VERSION;
/* A library built for an older interface asks for its callbacks with it. */
#define LOOKUP_VERSION INTERFACE_VERSION
#else
#define LOOKUP_VERSION QM_INTERFACE_VERSION
#endif

static CB_QMControl_Attach_Color_Fn AttachColor;
static CB_QMControl_Get_Color_Fn GetColor;

#ifndef OMIT_QMComp_Initialize
QMBool QMComp_Initialize(CallbackLookup lookup) {
    *(void**)(&AttachColor) = lookup("CB_QMControl_Attach_Color", LOOKUP_VERSION);
    *(void**)(&GetColor) = lookup("CB_QMControl_Get_Color", LOOKUP_VERSION);
#ifdef INIT_FAILS
    return 0;
#else
    return AttachColor != NULL && GetColor != NULL;
#endif
}
#endif

#ifndef OMIT_QMComp_Cleanup
void QMComp_Cleanup(void) {}
#endif

#ifndef OMIT_QMComp_NumClasses
int32_t QMComp_NumClasses(void) {
    return CLASS_COUNT;
}
#endif

#ifndef OMIT_QMComp_GetClassName
const char* QMComp_GetClassName(int32_t classIndex) {
    (void)classIndex;
#if defined(NULL_CLASS_NAME)
    return NULL;
#elif defined(LONG_CLASS_NAME)
    static char name[301];
    memset(name, 'N', 300);
    name[300] = '\0';
    return name;
#else
    return LIBRARY_CLASS;
#endif
}
#endif

#ifndef OMIT_QMComp_NumComponents
int32_t QMComp_NumComponents(int32_t classIndex) {
    (void)classIndex;
    return COMPONENT_COUNT;
}
#endif

#ifndef OMIT_QMComp_GetComponentName
const char* QMComp_GetComponentName(int32_t classIndex, int32_t componentIndex) {
    (void)classIndex;
    if (componentIndex == 0) {
        return "Plain";
    }
#ifdef NULL_COMPONENT_NAME
    return NULL;
#else
    return LIBRARY_COMPONENT;
#endif
}
#endif

#ifndef OMIT_QMComp_SupportsType
QMBool QMComp_SupportsType(int32_t classIndex, int32_t componentIndex, int32_t outputCode) {
    (void)classIndex;
    (void)componentIndex;
    (void)outputCode;
    return 1;
}
#endif

typedef struct Instance {
    QMControl color;
    int calls;
    int32_t output;
} Instance;

#ifndef OMIT_QMComp_CreateComponent
QMInstance QMComp_CreateComponent(int32_t classIndex, int32_t componentIndex, int32_t outputCode,
                                  QMNode node, int32_t fresh) {
    Instance* instance;
    (void)classIndex;
    (void)componentIndex;
    (void)fresh;
#ifdef NULL_INSTANCE
    (void)outputCode;
    (void)instance;
    (void)node;
    return NULL;
#else
    instance = (Instance*)calloc(1, sizeof *instance);
    if (instance != NULL) {
        instance->color = AttachColor(node, "Color", 0, 0, 0, 1, 0);
        instance->output = outputCode;
    }
    return instance;
#endif
}
#endif

#ifndef OMIT_QMComp_Update
void QMComp_Update(QMInstance instance, QMControl changed) {
    (void)instance;
    (void)changed;
}
#endif

#ifndef OMIT_QMComp_CopyComponent
void QMComp_CopyComponent(QMInstance destination, QMInstance source) {
    (void)destination;
    (void)source;
}
#endif

#ifndef OMIT_QMComp_Evaluate
QMColor QMComp_Evaluate(QMInstance instance, QMSampleRecord* sample) {
    Instance* self = (Instance*)instance;
    QMColor color = GetColor(self->color, 1);
    (void)sample;
#ifdef NAN_VALUE
    if (sample->texturePoint.x < 0.0f) {
        color.g = NAN;
    }
#endif
#ifdef INF_VALUE
    color.b = INFINITY;
#endif
#ifdef BUMP_NAN
    if (self->output == QM_OUTPUT_BUMP) {
        color.r = NAN;
    }
#endif
#ifdef VARIES
    color.r = (float)(self->calls++ % 7) / 7.0f;
#endif
#ifdef NOT_A_NUMBER
    if (sample->texturePoint.x > 0.0f) {
        color.r = NAN;
        color.b = -INFINITY;
    }
#endif
    return color;
}
#endif

#ifndef OMIT_QMComp_DeleteComponent
void QMComp_DeleteComponent(QMInstance instance) {
    free(instance);
}
#endif
