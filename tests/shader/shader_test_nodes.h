#pragma once

// Small producers for the shader tests: a stand-in for a document that
// lacks one of the built-in interfaces the shader's hidden inputs bind to
// (the real document always has them all), and texture nodes of a chosen
// type and source.

#include <cstdint>
#include <cstring>
#include <new>

#include "model/hookups.h"
#include "model/interface_description.h"
#include "model/node_map.h"
#include "model/qm_texture.h"
#include "model/zeph_node.h"
#include "values/color_rgb.h"
#include "values/vec3.h"

namespace quintrel_test {

// Offers, per kind, the document's built-in names; one name can be left out.
class StandInDocument : public ZephNode {
  public:
    float sampleSize = 0.125f;
    float currentFrame = 3.0f;
    Vec3 worldPoint{1, 2, 3};
    Vec3 cameraPoint{4, 5, 6};
    Vec3 incident{0, 0.6f, 0.8f};
    ColorRGB backgroundA{50, 50, 50};
    ColorRGB backgroundB{100, 100, 100};
    const char* leftOut = "";

    StandInDocument() : ZephNode(KVE_NONE, kSourceDocument) {}

    InterfaceList* ListInterfaces_Float(HookupServer*) override {
        return List("Current_Frame", "Sample_Size");
    }
    Hookup_DF* MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Make<Hookup_Generic_Float>(consumer, id, &currentFrame, &sampleSize);
    }
    InterfaceList* ListInterfaces_Color(HookupServer*) override {
        return List("Background_A", "Background_B");
    }
    Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Make<Hookup_Generic_Color>(consumer, id, &backgroundA, &backgroundB);
    }
    InterfaceList* ListInterfaces_Point(HookupServer*) override {
        return List("World_Point", "Camera_Point");
    }
    Hookup_DF* MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Make<Hookup_Generic_Point>(consumer, id, &worldPoint, &cameraPoint);
    }
    InterfaceList* ListInterfaces_Vector(HookupServer*) override {
        return List("Incident_Vec", nullptr);
    }
    Hookup_DF* MakeHookup_Vector(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Make<Hookup_Generic_Vec3>(consumer, id, &incident, &incident);
    }

  private:
    InterfaceList* List(const char* first, const char* second) {
        auto* list = new (std::nothrow) InterfaceList;
        if (list == nullptr) {
            return nullptr;
        }
        if (std::strcmp(first, leftOut) != 0) {
            AppendInterface(list, 0, first);
        }
        if (second != nullptr && std::strcmp(second, leftOut) != 0) {
            AppendInterface(list, 1, second);
        }
        list->Rewind();
        return list;
    }

    template <class HookupType, class Field>
    Hookup_DF* Make(DataFlow* consumer, int32_t id, Field* first, Field* second) {
        if (id != 0 && id != 1) {
            return nullptr;
        }
        return AppendHookup(new (std::nothrow)
                                HookupType(consumer, this, id, id == 0 ? first : second));
    }
};

// A texture of the given type and source: a constant colour, percent and
// bump height, and a copy of itself when cloned.
class PlainTexture : public QMTexture {
  public:
    ColorRGB color{10, 20, 30};
    float percent = 0.25f;
    float height = 0.0f;

    explicit PlainTexture(int32_t type = KVE_COLOR, int32_t source = kSourceTexture)
        : QMTexture(type, source) {}
    ColorRGB EvaluateColor(SampleRecord*) override { return color; }
    float EvaluatePercent(SampleRecord*) override { return percent; }
    float EvaluateBump(SampleRecord*) override { return height; }

    int32_t Clone(NodeMap* map, int32_t, int32_t conversionFlag, int32_t) override {
        auto* copy = new PlainTexture(Type(), Source());
        copy->color = color;
        if (!map->Add(conversionFlag != 0 ? NodeMap::kConverted : NodeMap::kSameKind, this, copy)) {
            delete copy;
            return 2;
        }
        return 0;
    }
};

}  // namespace quintrel_test
