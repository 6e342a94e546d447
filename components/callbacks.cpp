/*
 * Serves plug-ins by name: KVE_CallbackLookup searches a fixed table and hands back a function
 * pointer with its type erased, which the plug-in casts and calls. The node functions pass through
 * to the T_DynamicTexture behind the node handle. The attach functions all run into one Attach,
 * whose result is the control handle that the later get and set calls take. The linkable flag
 * given to those calls has to match the one used at attach, since the handle is cast on its word
 * alone. A null handle reads as zero or as a null pointer.
 */
#include "components/callbacks.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "components/component_control.h"
#include "components/component_log.h"
#include "components/dynamic_texture.h"
#include "components/spline_value.h"
#include "model/interface_description.h"

// The callbacks are thin: the linkable flag chooses between the holder and
// the plain value behind a control handle, and colours are read and set on
// the plug-in's 0 to 1 scale (the storage keeps the engine's 0 to 255 form
// beside it). Handles and flags
// come from the plug-in unchecked, as the interface says; only null is
// refused.

namespace {

// A node handle is a T_DynamicTexture pointer under another type. The cast adjusts nothing, so the
// handle must have been made from exactly that pointer type, not from a base class pointer whose
// address could differ.
T_DynamicTexture* NodeOf(QMNode node) {
    return reinterpret_cast<T_DynamicTexture*>(node);
}

void* HandleOf(QMControl control) {
    return static_cast<void*>(control);
}

QMControl ControlOf(void* handle) {
    return static_cast<QMControl>(handle);
}

// Works on a copy and changes only the blank: "Noise Size" becomes "Noise_Size", while tabs stay.
// The text must not be null, because a std::string is built from it; TieOnConvert tests that
// first.
std::string Underscored(const char* text) {
    std::string result = text;
    for (char& c : result) {
        if (c == ' ') {
            c = '_';
        }
    }
    return result;
}

// ---- node role and messages ------------------------------------------------

void QM_CALL CB_QMComp_PostMessage(QMNode node, int32_t severity, const char* text) {
    if (text == nullptr) {
        return;
    }
    // A message without a node is not dropped: it goes straight to the log under the source name
    // "Component".
    if (node == nullptr) {
        ComponentLog(severity, "Component", text);
        return;
    }
    NodeOf(node)->PostMessage(severity, text);
}

// The three node role calls return nothing, so a plug-in that passes a null node gets no sign that
// its request was ignored.
void QM_CALL CB_QMComp_DisableTransforms(QMNode node) {
    if (node != nullptr) {
        NodeOf(node)->DisableTransforms();
    }
}

void QM_CALL CB_QMComp_MakeGenerator(QMNode node) {
    if (node != nullptr) {
        NodeOf(node)->MakeGenerator();
    }
}

void QM_CALL CB_QMComp_MakeTrigger(QMNode node) {
    if (node != nullptr) {
        NodeOf(node)->MakeTrigger();
    }
}

// ---- controls in general -----------------------------------------------------

int32_t QM_CALL CB_QMControl_IsLinked(QMControl control) {
    // No linkable flag comes with this call, so the handle is taken to have a holder behind it; a
    // control attached as a plain value must not be passed. The null test covers the whole
    // condition, so a null control gives 0 before HolderOfHandle is reached.
    return control != nullptr && HolderOfHandle(HandleOf(control))->IsLinked() ? 1 : 0;
}

// Enable state, ranges and convert names belong to the node's record of a control, not to the
// value behind the handle, so their setters find that record here. When the result is null they
// return with nothing changed.
ComponentControl* OwnControl(QMNode node, QMControl control) {
    return node != nullptr ? NodeOf(node)->FindControl(HandleOf(control)) : nullptr;
}

void QM_CALL CB_QMControl_TieOnConvert(QMNode node, QMControl control, const char* name) {
    ComponentControl* own = OwnControl(node, control);
    if (own == nullptr || name == nullptr) {
        return;
    }
    // Copying the name can run out of memory. The exception ends here instead of unwinding into
    // the plug-in's frames, and the control keeps the names it had. Each successful call appends
    // one name, so repeated calls build up a list, duplicates included.
    try {
        own->convertNames.push_back(Underscored(name));
    } catch (...) {
    }
}

void QM_CALL CB_QMControl_SetEnable(QMNode node, QMControl control, QMBool enabled) {
    if (ComponentControl* own = OwnControl(node, control)) {
        // Any nonzero value enables: 2 is stored as true.
        own->enabled = enabled != 0;
    }
}

void QM_CALL CB_QMControl_Set_Float_Range(QMNode node, QMControl control, const float* minimum,
                                          const float* maximum) {
    ComponentControl* own = OwnControl(node, control);
    // Both bounds are required: if either is null neither is written, so the control does not end
    // up with half of a new range. They are stored as given, without being compared.
    if (own != nullptr && minimum != nullptr && maximum != nullptr) {
        own->minimum = *minimum;
        own->maximum = *maximum;
    }
}

void QM_CALL CB_QMControl_Set_Int_Range(QMNode node, QMControl control, const int32_t* minimum,
                                        const int32_t* maximum) {
    ComponentControl* own = OwnControl(node, control);
    if (own != nullptr && minimum != nullptr && maximum != nullptr) {
        // Bounds are kept as floats for integer controls too, and for mapping, which shares this
        // function. Whole numbers up to 16777216 pass unchanged; 16777217 is rounded to 16777216.
        own->minimum = static_cast<float>(*minimum);
        own->maximum = static_cast<float>(*maximum);
    }
}

// ---- attach ------------------------------------------------------------------

QMControl Attach(QMNode node, int32_t kind, const char* name, int32_t layoutId,
                 QMBool descriptionFlag, uint32_t flags, QMBool linkable, QMBool fixedKind) {
    if (node == nullptr) {
        return nullptr;
    }
    // The interface's integer flags become bools here, with any nonzero value as true. The name is
    // passed on untested, and a null result from the node reaches the plug-in as a null handle.
    return ControlOf(NodeOf(node)->AttachControl(kind, name, layoutId, descriptionFlag != 0, flags,
                                                 linkable != 0, fixedKind != 0));
}

QMControl QM_CALL CB_QMControl_Attach_Color(QMNode node, const char* name, int32_t layoutId,
                                            QMBool descriptionFlag, uint32_t flags, QMBool linkable,
                                            QMBool fixedKind) {
    // Color, percent and bump let the plug-in choose fixedKind; the other kinds have no such
    // argument and pass 1.
    return Attach(node, kValueColor, name, layoutId, descriptionFlag, flags, linkable, fixedKind);
}

QMControl QM_CALL CB_QMControl_Attach_Percent(QMNode node, const char* name, int32_t layoutId,
                                              QMBool descriptionFlag, uint32_t flags,
                                              QMBool linkable, QMBool fixedKind) {
    return Attach(node, kValuePercent, name, layoutId, descriptionFlag, flags, linkable, fixedKind);
}

QMControl QM_CALL CB_QMControl_Attach_Bump(QMNode node, const char* name, int32_t layoutId,
                                           QMBool descriptionFlag, uint32_t flags, QMBool linkable,
                                           QMBool fixedKind) {
    // The bump kind is told to the node only at attach. Afterwards bump values go through the
    // float getter and the 32-bit setter, which do not ask for it.
    return Attach(node, kValueBump, name, layoutId, descriptionFlag, flags, linkable, fixedKind);
}

QMControl QM_CALL CB_QMControl_Attach_Float(QMNode node, const char* name, int32_t layoutId,
                                            QMBool descriptionFlag, uint32_t flags,
                                            QMBool linkable) {
    return Attach(node, kValueFloat, name, layoutId, descriptionFlag, flags, linkable, 1);
}

QMControl QM_CALL CB_QMControl_Attach_Int(QMNode node, const char* name, int32_t layoutId,
                                          QMBool descriptionFlag, uint32_t flags, QMBool linkable) {
    return Attach(node, kValueInteger, name, layoutId, descriptionFlag, flags, linkable, 1);
}

QMControl QM_CALL CB_QMControl_Attach_Bool(QMNode node, const char* name, int32_t layoutId,
                                           QMBool descriptionFlag, uint32_t flags,
                                           QMBool linkable) {
    return Attach(node, kValueBoolean, name, layoutId, descriptionFlag, flags, linkable, 1);
}

QMControl QM_CALL CB_QMControl_Attach_String(QMNode node, const char* name, int32_t layoutId,
                                             QMBool descriptionFlag, uint32_t flags,
                                             QMBool linkable) {
    return Attach(node, kValueString, name, layoutId, descriptionFlag, flags, linkable, 1);
}

QMControl QM_CALL CB_QMControl_Attach_Mapping(QMNode node, const char* name, int32_t layoutId,
                                              QMBool descriptionFlag, uint32_t flags,
                                              QMBool linkable) {
    // Mapping and sampling keep kinds of their own at attach, although their values then travel as
    // 32-bit integers through Get_Int and Set_Value32.
    return Attach(node, kValueMapping, name, layoutId, descriptionFlag, flags, linkable, 1);
}

QMControl QM_CALL CB_QMControl_Attach_Sampling(QMNode node, const char* name, int32_t layoutId,
                                               QMBool descriptionFlag, uint32_t flags,
                                               QMBool linkable) {
    return Attach(node, kValueSampling, name, layoutId, descriptionFlag, flags, linkable, 1);
}

QMControl QM_CALL CB_QMControl_Attach_Spline(QMNode node, const char* name, int32_t layoutId,
                                             QMBool descriptionFlag, uint32_t flags) {
    // The 0 makes a spline unlinkable, which is why Get_Spline takes no linkable flag and can
    // treat the handle directly as a SplineValue.
    return Attach(node, kValueSpline, name, layoutId, descriptionFlag, flags, 0, 1);
}

// ---- values --------------------------------------------------------------------

// The storage holds both scales, so the plug-in's read is a load (or,
// linked, the producer's value on the 0 to 1 scale).
QMColor AsQMColor(const ColorRGB& unit) {
    QMColor color;
    color.r = unit.red;
    color.g = unit.green;
    color.b = unit.blue;
    return color;
}

// The reads of linked holders stand apart, so that the reads of unlinked ones
// need no stack frame, and are reached by tail calls, so that a chain of
// component nodes stays one frame deep per node.
[[gnu::noinline]] QMColor LinkedColor(const DFcolor& holder) {
    return AsQMColor(T_DynamicTexture::ReadUnitColor(holder));
}

[[gnu::noinline]] float LinkedPercent(const DFpercent& holder) {
    return T_DynamicTexture::ReadPercent(holder);
}

QMColor QM_CALL CB_QMControl_Get_Color(QMControl control, QMBool linkable) {
    if (control == nullptr) {
        return QMColor{0.0f, 0.0f, 0.0f};
    }
    if (linkable == 0) {
        // The handle of an unlinkable colour points straight at a HeldColor, so its 0 to 1 form is
        // returned without a conversion.
        return AsQMColor(static_cast<const HeldColor*>(HandleOf(control))->Unit());
    }
    // HolderOfHandle finds the holder from the handle, and the cast then relies on the control
    // having been attached as a colour; nothing here tests the kind. A null LinkHookup means that
    // the holder's own colour counts, otherwise the producer is asked.
    const auto& holder = *static_cast<const DFcolor*>(HolderOfHandle(HandleOf(control)));
    if (holder.LinkHookup() == nullptr) {
        return AsQMColor(holder.GetUnitColor());
    }
    return LinkedColor(holder);
}

void QM_CALL CB_QMControl_Set_Color(QMControl control, QMBool linkable, const QMColor* value) {
    if (control == nullptr || value == nullptr) {
        return;
    }
    // Converted once, before the branch, so that both kinds of storage are given the engine's
    // scale. The plain branch then replaces the whole HeldColor, so its two scales are not set
    // apart from each other.
    const ColorRGB color = UnitToColor(ColorRGB{value->r, value->g, value->b});
    if (linkable != 0) {
        static_cast<DFcolor*>(HolderOfHandle(HandleOf(control)))->SetColor(color);
    } else {
        *static_cast<HeldColor*>(HandleOf(control)) = HeldColor(color);
    }
}

float QM_CALL CB_QMControl_Get_Percent(QMControl control, QMBool linkable) {
    if (control == nullptr) {
        return 0.0f;
    }
    if (linkable == 0) {
        return *static_cast<const float*>(HandleOf(control));
    }
    const auto& holder = *static_cast<const DFpercent*>(HolderOfHandle(HandleOf(control)));
    // The same split as for colours: an unlinked holder answers within this call, and only a
    // linked one goes on to LinkedPercent.
    if (holder.LinkHookup() == nullptr) {
        return holder.GetPercent();
    }
    return LinkedPercent(holder);
}

void QM_CALL CB_QMControl_Set_Percent(QMControl control, QMBool linkable, const float* value) {
    if (control == nullptr || value == nullptr) {
        return;
    }
    // Unlike a colour, a percentage is not rescaled on its way in: both branches take the number
    // as the plug-in gave it.
    if (linkable != 0) {
        static_cast<DFpercent*>(HolderOfHandle(HandleOf(control)))->SetPercent(*value);
    } else {
        *static_cast<float*>(HandleOf(control)) = *value;
    }
}

// Float and bump.
float QM_CALL CB_QMControl_Get_Float(QMControl control, QMBool linkable) {
    if (control == nullptr) {
        return 0.0f;
    }
    // The cast is to DFfloat for bump as well, so a linkable bump control must have a DFfloat
    // behind it.
    return linkable != 0 ? static_cast<DFfloat*>(HolderOfHandle(HandleOf(control)))->GetFloat()
                         : *static_cast<const float*>(HandleOf(control));
}

// Float, bump, integer, mapping and sampling: the 32 bits as they are.
void QM_CALL CB_QMControl_Set_Value32(QMControl control, QMBool linkable, const void* value) {
    if (control == nullptr || value == nullptr) {
        return;
    }
    // A plain value needs no look at its kind: a float and an int32_t both take four bytes, so the
    // bits are copied whatever they mean. 1.0f travels as 0x3F800000 and Get_Float reads it back
    // as 1.0. The value pointer must therefore lead to at least four readable bytes.
    if (linkable == 0) {
        std::memcpy(HandleOf(control), value, 4);
        return;
    }
    DataFlow* holder = HolderOfHandle(HandleOf(control));
    // A holder is set through its typed setter, so its kind decides how the bits are read:
    // 0x3F800000 is 1065353216 for an Int holder and 1.0 for a Float one. A holder of another kind
    // is left as it was. Copying with memcpy avoids reading the bytes through a pointer of the
    // wrong type.
    if (holder->Kind() == InterfaceKind::Int) {
        int32_t bits = 0;
        std::memcpy(&bits, value, 4);
        static_cast<DFint*>(holder)->SetInt(bits);
    } else if (holder->Kind() == InterfaceKind::Float) {
        float bits = 0.0f;
        std::memcpy(&bits, value, 4);
        static_cast<DFfloat*>(holder)->SetFloat(bits);
    }
}

// Integer, mapping and sampling.
int32_t QM_CALL CB_QMControl_Get_Int(QMControl control, QMBool linkable) {
    if (control == nullptr) {
        return 0;
    }
    // One cast serves all three kinds, so a linkable integer, mapping or sampling control must
    // have a DFint behind it. A plain one is read as an int32_t in place.
    return linkable != 0 ? static_cast<DFint*>(HolderOfHandle(HandleOf(control)))->GetInt()
                         : *static_cast<const int32_t*>(HandleOf(control));
}

QMBool QM_CALL CB_QMControl_Get_Bool(QMControl control, QMBool linkable) {
    if (control == nullptr) {
        return 0;
    }
    if (linkable != 0) {
        // A holder's answer is brought to exactly 1 or 0, whereas the plain value below is a
        // single byte returned as it stands.
        return static_cast<DFbool*>(HolderOfHandle(HandleOf(control)))->GetBool() ? 1 : 0;
    }
    return *static_cast<const uint8_t*>(HandleOf(control));
}

void QM_CALL CB_QMControl_Set_Bool(QMControl control, QMBool linkable, const QMBool* value) {
    // To set false, the plug-in has to pass the address of a zero; a null pointer means no change.
    if (control == nullptr || value == nullptr) {
        return;
    }
    if (linkable != 0) {
        static_cast<DFbool*>(HolderOfHandle(HandleOf(control)))->SetBool(*value != 0);
    } else {
        *static_cast<uint8_t*>(HandleOf(control)) = *value;
    }
}

char* QM_CALL CB_QMControl_Get_String(QMControl control, QMBool linkable) {
    if (control == nullptr) {
        return nullptr;
    }
    try {
        // The text is copied into a local string first, so that the length and the characters used
        // below belong to the same value, and a holder is asked only once.
        const std::string text =
            linkable != 0 ? static_cast<DFstring*>(HolderOfHandle(HandleOf(control)))->GetString()
                          : *static_cast<const std::string*>(HandleOf(control));
        // One byte more than the length leaves room for the closing zero: "abc" takes 4. It has to
        // be malloc, because Rel_String releases the buffer with free. The plug-in owns the copy
        // until then, and later changes to the control do not reach it.
        auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy != nullptr) {
            std::memcpy(copy, text.c_str(), text.size() + 1);
        }
        return copy;
    } catch (...) {
        // Null stands for a null control, a failed malloc or an exception alike. An empty string
        // is not null but a buffer of one byte.
        return nullptr;
    }
}

void QM_CALL CB_QMControl_Rel_String(char* text) {
    // Takes a buffer from Get_String, once. Releasing it on this side keeps malloc and free in the
    // same C runtime, which may not be the one the plug-in is linked with. Null is accepted,
    // because free ignores it.
    std::free(text);
}

void QM_CALL CB_QMControl_Set_String(QMControl control, QMBool linkable, const char* text) {
    if (control == nullptr || text == nullptr) {
        return;
    }
    // The text is copied, so the plug-in may reuse its buffer after the call. If a plain string
    // cannot grow, assign throws before changing it, the old text stays and the plug-in is not
    // told.
    try {
        if (linkable != 0) {
            static_cast<DFstring*>(HolderOfHandle(HandleOf(control)))->SetString(text);
        } else {
            static_cast<std::string*>(HandleOf(control))->assign(text);
        }
    } catch (...) {
    }
}

float QM_CALL CB_QMControl_Get_Spline(QMControl spline, float position) {
    if (spline == nullptr) {
        return 0.0f;
    }
    // The position is passed to Evaluate as it comes, with no clamping here.
    return static_cast<const SplineValue*>(HandleOf(spline))->Evaluate(position);
}

// ---- sample information ---------------------------------------------------------

// The node's current sample: the record its evaluation is at.
float QM_CALL CB_QMInfo_Get_FrameNumber(QMNode node) {
    // The sample is looked up on each call, so the answer belongs to the evaluation under way and
    // should not be kept for a later one.
    return node != nullptr ? NodeOf(node)->CurrentSample().frame : 0.0f;
}

float QM_CALL CB_QMInfo_Get_SampleSize(QMNode node) {
    return node != nullptr ? NodeOf(node)->CurrentSample().sampleSize : 0.0f;
}

QMVec3 QM_CALL CB_QMInfo_Get_Incident(QMNode node) {
    if (node == nullptr) {
        return QMVec3{0.0f, 0.0f, 0.0f};
    }
    // The members are copied into the interface's own vector type, so the plug-in holds values and
    // no pointer into the sample.
    const Vec3& incident = NodeOf(node)->CurrentSample().incident;
    return QMVec3{incident.x, incident.y, incident.z};
}

float QM_CALL CB_QMInfo_Get_CameraDistNorm(QMNode node) {
    return node != nullptr ? NodeOf(node)->CurrentSample().cameraDistance : 0.0f;
}

int32_t QM_CALL CB_QMInfo_Get_XGrids(QMNode node) {
    // Grid counts come from the node's own xGrids and yGrids, not from the current sample. The
    // table offers these two only from interface version 2 on.
    return node != nullptr ? NodeOf(node)->xGrids.GetInt() : 0;
}

int32_t QM_CALL CB_QMInfo_Get_YGrids(QMNode node) {
    return node != nullptr ? NodeOf(node)->yGrids.GetInt() : 0;
}

// ---- the table -------------------------------------------------------------------

struct CallbackEntry {
    // The exact, case-sensitive name a plug-in asks for. Several names can lead to one function:
    // bump, float, int, mapping and sampling all set their values through Set_Value32.
    const char* name;
    // The function's type is lost here, and the plug-in must cast the pointer back to the right
    // one before calling it. A new entry should therefore get a type comparison below as well.
    void* function;
    // The lowest interface version that may ask for the name. Where it is 2, a request with
    // version 1 fails just like an unknown name.
    int32_t minimumVersion;
};

// The function type is deduced, so any signature fits. C++ leaves the cast from function to void
// pointer to the platform; loaders such as dlsym depend on it in the same way.
template <class F>
void* Entry(F function) {
    return reinterpret_cast<void*>(function);
}

// In the order in which the lookup tests the names.
const CallbackEntry kCallbacks[] = {
    {"CB_QMComp_PostMessage", Entry(&CB_QMComp_PostMessage), 0},
    {"CB_QMComp_DisableTransforms", Entry(&CB_QMComp_DisableTransforms), 0},
    {"CB_QMComp_MakeGenerator", Entry(&CB_QMComp_MakeGenerator), 0},
    {"CB_QMComp_MakeTrigger", Entry(&CB_QMComp_MakeTrigger), 0},
    {"CB_QMControl_IsLinked", Entry(&CB_QMControl_IsLinked), 0},
    {"CB_QMControl_TieOnConvert", Entry(&CB_QMControl_TieOnConvert), 0},
    {"CB_QMControl_SetEnable", Entry(&CB_QMControl_SetEnable), 0},
    {"CB_QMControl_Attach_Color", Entry(&CB_QMControl_Attach_Color), 0},
    {"CB_QMControl_Get_Color", Entry(&CB_QMControl_Get_Color), 0},
    {"CB_QMControl_Set_Color", Entry(&CB_QMControl_Set_Color), 0},
    {"CB_QMControl_Attach_Percent", Entry(&CB_QMControl_Attach_Percent), 0},
    {"CB_QMControl_Get_Percent", Entry(&CB_QMControl_Get_Percent), 0},
    {"CB_QMControl_Set_Percent", Entry(&CB_QMControl_Set_Percent), 0},
    {"CB_QMControl_Attach_Bump", Entry(&CB_QMControl_Attach_Bump), 0},
    {"CB_QMControl_Get_Bump", Entry(&CB_QMControl_Get_Float), 0},
    {"CB_QMControl_Set_Bump", Entry(&CB_QMControl_Set_Value32), 0},
    {"CB_QMControl_Attach_Float", Entry(&CB_QMControl_Attach_Float), 0},
    {"CB_QMControl_Get_Float", Entry(&CB_QMControl_Get_Float), 0},
    {"CB_QMControl_Set_Float", Entry(&CB_QMControl_Set_Value32), 0},
    {"CB_QMControl_Set_Float_Range", Entry(&CB_QMControl_Set_Float_Range), 0},
    {"CB_QMControl_Attach_Int", Entry(&CB_QMControl_Attach_Int), 0},
    {"CB_QMControl_Get_Int", Entry(&CB_QMControl_Get_Int), 0},
    {"CB_QMControl_Set_Int", Entry(&CB_QMControl_Set_Value32), 0},
    {"CB_QMControl_Set_Int_Range", Entry(&CB_QMControl_Set_Int_Range), 0},
    {"CB_QMControl_Attach_Bool", Entry(&CB_QMControl_Attach_Bool), 0},
    {"CB_QMControl_Get_Bool", Entry(&CB_QMControl_Get_Bool), 0},
    {"CB_QMControl_Set_Bool", Entry(&CB_QMControl_Set_Bool), 0},
    {"CB_QMControl_Attach_String", Entry(&CB_QMControl_Attach_String), 0},
    {"CB_QMControl_Get_String", Entry(&CB_QMControl_Get_String), 0},
    {"CB_QMControl_Rel_String", Entry(&CB_QMControl_Rel_String), 0},
    {"CB_QMControl_Set_String", Entry(&CB_QMControl_Set_String), 0},
    {"CB_QMControl_Attach_Mapping", Entry(&CB_QMControl_Attach_Mapping), 0},
    {"CB_QMControl_Get_Mapping", Entry(&CB_QMControl_Get_Int), 0},
    {"CB_QMControl_Set_Mapping", Entry(&CB_QMControl_Set_Value32), 0},
    {"CB_QMControl_Set_Mapping_Range", Entry(&CB_QMControl_Set_Int_Range), 0},
    {"CB_QMControl_Attach_Sampling", Entry(&CB_QMControl_Attach_Sampling), 0},
    {"CB_QMControl_Get_Sampling", Entry(&CB_QMControl_Get_Int), 0},
    {"CB_QMControl_Set_Sampling", Entry(&CB_QMControl_Set_Value32), 0},
    {"CB_QMControl_Attach_Spline", Entry(&CB_QMControl_Attach_Spline), 0},
    {"CB_QMControl_Get_Spline", Entry(&CB_QMControl_Get_Spline), 0},
    {"CB_QMInfo_Get_FrameNumber", Entry(&CB_QMInfo_Get_FrameNumber), 0},
    {"CB_QMInfo_Get_SampleSize", Entry(&CB_QMInfo_Get_SampleSize), 0},
    {"CB_QMInfo_Get_Incident", Entry(&CB_QMInfo_Get_Incident), 0},
    {"CB_QMInfo_Get_CameraDistNorm", Entry(&CB_QMInfo_Get_CameraDistNorm), 0},
    {"CB_QMInfo_Get_XGrids", Entry(&CB_QMInfo_Get_XGrids), 2},
    {"CB_QMInfo_Get_YGrids", Entry(&CB_QMInfo_Get_YGrids), 2},
};

// The callbacks have exactly the types that plug-ins cast the pointers to.
static_assert(std::is_same_v<decltype(&CB_QMComp_PostMessage), CB_QMComp_PostMessage_Fn>);
// Since the table holds void pointers, the compiler would not notice a changed parameter or return
// type there, and the plug-in's call would go wrong at run time. Each comparison turns such a
// change into a build error.
static_assert(
    std::is_same_v<decltype(&CB_QMComp_DisableTransforms), CB_QMComp_DisableTransforms_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMComp_MakeGenerator), CB_QMComp_MakeGenerator_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMComp_MakeTrigger), CB_QMComp_MakeTrigger_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_IsLinked), CB_QMControl_IsLinked_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_TieOnConvert), CB_QMControl_TieOnConvert_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_SetEnable), CB_QMControl_SetEnable_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Attach_Color), CB_QMControl_Attach_Color_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Get_Color), CB_QMControl_Get_Color_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Set_Color), CB_QMControl_Set_Color_Fn>);
static_assert(
    std::is_same_v<decltype(&CB_QMControl_Attach_Percent), CB_QMControl_Attach_Percent_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Get_Percent), CB_QMControl_Get_Percent_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Set_Percent), CB_QMControl_Set_Percent_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Attach_Bump), CB_QMControl_Attach_Bump_Fn>);
// Bump has no getter or setter of its own, so the shared functions are compared with the types
// published for bump.
static_assert(std::is_same_v<decltype(&CB_QMControl_Get_Float), CB_QMControl_Get_Bump_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Set_Value32), CB_QMControl_Set_Bump_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Attach_Float), CB_QMControl_Attach_Float_Fn>);
static_assert(
    std::is_same_v<decltype(&CB_QMControl_Set_Float_Range), CB_QMControl_Set_Float_Range_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Attach_Int), CB_QMControl_Attach_Int_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Get_Int), CB_QMControl_Get_Int_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Set_Int_Range), CB_QMControl_Set_Int_Range_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Attach_Bool), CB_QMControl_Attach_Bool_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Get_Bool), CB_QMControl_Get_Bool_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Set_Bool), CB_QMControl_Set_Bool_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Attach_String), CB_QMControl_Attach_String_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Get_String), CB_QMControl_Get_String_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Rel_String), CB_QMControl_Rel_String_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Set_String), CB_QMControl_Set_String_Fn>);
static_assert(
    std::is_same_v<decltype(&CB_QMControl_Attach_Mapping), CB_QMControl_Attach_Mapping_Fn>);
static_assert(
    std::is_same_v<decltype(&CB_QMControl_Attach_Sampling), CB_QMControl_Attach_Sampling_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Attach_Spline), CB_QMControl_Attach_Spline_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMControl_Get_Spline), CB_QMControl_Get_Spline_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMInfo_Get_FrameNumber), CB_QMInfo_Get_FrameNumber_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMInfo_Get_SampleSize), CB_QMInfo_Get_SampleSize_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMInfo_Get_Incident), CB_QMInfo_Get_Incident_Fn>);
static_assert(
    std::is_same_v<decltype(&CB_QMInfo_Get_CameraDistNorm), CB_QMInfo_Get_CameraDistNorm_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMInfo_Get_XGrids), CB_QMInfo_Get_XGrids_Fn>);
static_assert(std::is_same_v<decltype(&CB_QMInfo_Get_YGrids), CB_QMInfo_Get_YGrids_Fn>);

}  // namespace

// Pins the signature of the lookup itself, so that it cannot change apart from the CallbackLookup
// type.
static_assert(std::is_same_v<decltype(&KVE_CallbackLookup), CallbackLookup>);

void* QM_CALL KVE_CallbackLookup(const char* name, int32_t interfaceVersion) {
    if (name != nullptr) {
        // Not a callback but a question: the 1 only says yes and must not be called. A plug-in
        // built for a newer interface than kCallbackInterfaceVersion gets null, and this refusal
        // is not logged.
        if (std::strcmp(name, "VersionCheck") == 0) {
            return interfaceVersion <= kCallbackInterfaceVersion ? reinterpret_cast<void*>(1)
                                                                 : nullptr;
        }
        for (const CallbackEntry& entry : kCallbacks) {
            // Name and version must both fit. With XGrids and version 1 the name matches but 1 >=
            // 2 fails, so the loop runs to its end and the request is logged as invalid.
            if (std::strcmp(name, entry.name) == 0 && interfaceVersion >= entry.minimumVersion) {
                return entry.function;
            }
        }
    }
    try {
        // Reached for a null name, an unknown one or one that needs a later version. Building the
        // message can throw, and catching that keeps the answer a plain null.
        ComponentLog(QM_SEVERITY_MISUSE, "Component",
                     std::string("Invalid callback requested: ") + (name != nullptr ? name : ""));
    } catch (...) {
    }
    return nullptr;
}
