#pragma once

// The base of quintrel's own components and the table through which a
// library lists its classes. Each library defines ThisLibrary(); the exports
// (library_exports.cpp) serve every QMComp_ call from that table.

#include <quintrel/component.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>

#include "common/controls.h"

namespace qplug {

class Component {
  public:
    Component(QMNode node, int32_t output) : attach_(node), node_(node), output_(output) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // After the values were read (changed null) or one control changed.
    virtual void Update(QMControl changed) { (void)changed; }
    // Private state from a component of the same kind; the engine has
    // copied the control values already.
    virtual void CopyFrom(const Component& source) { (void)source; }
    // Runs on many threads at once, each on its own instance: no writes to
    // shared state, no allocation.
    virtual QMColor Evaluate(QMSampleRecord& sample) = 0;

    QMNode node() const { return node_; }
    int32_t output() const { return output_; }

  protected:
    // Derived classes attach their controls with it in their member
    // initializers, which run inside QMComp_CreateComponent.
    Attacher attach_;

    static QMColor Grey(float v) { return {v, v, v}; }
    // A colour component's answer on a percent or bump node: the colour's
    // value, as the engine converts colours to percents.
    QMColor Answer(QMColor c) const {
        return output_ == QM_OUTPUT_COLOR ? c : Grey(std::max(c.r, std::max(c.g, c.b)));
    }

  private:
    QMNode node_;
    int32_t output_;
};

using Factory = Component* (*)(QMNode node, int32_t output);

template <typename T>
Component* Make(QMNode node, int32_t output) {
    return new (std::nothrow) T(node, output);
}

struct ComponentEntry {
    const char* name;
    Factory create;
};

struct ClassEntry {
    const char* name;
    const ComponentEntry* components;
    int32_t count;
};

struct LibraryEntry {
    const ClassEntry* classes;
    int32_t count;
};

// Defined once by each library.
const LibraryEntry& ThisLibrary();

}  // namespace qplug
