#pragma once

// Documents built in memory for the engine's tests: a root node, a few
// tweaks and a trigger bank, as a read would leave them.

#include <memory>
#include <string>

#include "components/t_missing.h"
#include "document/torvelle.h"
#include "shader/basic_shader.h"
#include "tweaks/trigger_bank.h"
#include "tweaks/tweak.h"

namespace test_documents {

// Enters node at layout (0, 0) as the document's root.
inline ZephNode* AddRoot(Torvelle& document, std::unique_ptr<ZephNode> node) {
    ZephNode* root = node.get();
    root->SetLayoutColumn(0);
    root->SetLayoutRow(0);
    document.AdoptNode(std::move(node), 1, 0);
    root->BindDocument(&document);
    return root;
}

inline std::unique_ptr<Torvelle> NewDocument(const char* name) {
    auto document = std::make_unique<Torvelle>();
    document->Info().name = name;
    document->Info().comment = std::string("about ") + name;
    document->SetTriggerBank(std::make_unique<QM_TriggerBank>());
    return document;
}

// The built-in shader alone, its first light of the given grey.
inline std::unique_ptr<Torvelle> ShaderDocument(const char* name = "shaded", float light = 255.0f) {
    auto document = NewDocument(name);
    auto shader = std::make_unique<Tc_BasicShader>();
    shader->light1Color = {light, light, light};
    AddRoot(*document, std::move(shader));
    return document;
}

// A plain texture of the type: the placeholder of a missing component.
inline std::unique_ptr<Torvelle> PlainDocument(int32_t type, const char* name = "plain") {
    auto document = NewDocument(name);
    AddRoot(*document, std::make_unique<T_Missing>(-1, -1, type));
    return document;
}

// Appends a tweak of the kind; returns it.
inline QM_Tweak* AddTweak(Torvelle& document, const char* name, int32_t kind) {
    std::unique_ptr<QM_Tweak> tweak = QM_Tweak::CreateTweak(name, kind);
    QM_Tweak* raw = tweak.get();
    document.Tweaker().Insert(std::move(tweak), document.Tweaker().Last());
    return raw;
}

}  // namespace test_documents

namespace test_documents {

// Links the node's holder to the document's tweak.
inline bool LinkToTweak(Torvelle& document, ZephNode* node, DataFlow* holder,
                        const QM_Tweak* tweak) {
    return holder->Link(&document, tweak->Id(), node->LinkContext()) == 0 && holder->IsLinked();
}

// The built-in shader with its surface colour read from the colour tweak
// "Tint" and its diffuse level from the percent tweak "Diffuse".
inline std::unique_ptr<Torvelle> TweakedShaderDocument() {
    auto document = ShaderDocument("tweaked");
    auto* shader = dynamic_cast<Tc_BasicShader*>(document->FindRoot());
    QM_Tweak* tint = AddTweak(*document, "Tint", kValueColor);
    QM_Tweak* diffuse = AddTweak(*document, "Diffuse", kValuePercent);
    LinkToTweak(*document, shader, shader->Input(ShaderInput::SurfaceColor), tint);
    LinkToTweak(*document, shader, shader->Input(ShaderInput::DiffuseLevel), diffuse);
    return document;
}

}  // namespace test_documents
