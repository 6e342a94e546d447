#pragma once

class Torvelle;
class QM_Tweak;

// Tells every node of the document whose controls read the tweak that those
// controls changed (ControlsChanged with the linked entry), so that nodes
// which derive state from their controls (the shader's light directions, a
// component's own update) see the new value. Linked inputs themselves read
// the tweak whenever they are evaluated.
void RefreshTweakInputs(Torvelle* document, const QM_Tweak* tweak);
