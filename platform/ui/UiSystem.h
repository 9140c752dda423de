#pragma once

#include <map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/input/InputEvent.h"
#include "platform/render/IRenderLayer.h"

namespace Platform {

class Canvas;
class Graphic;
class GameObject;

/// Runs the UI: at the start of each frame it lays out vertical and grid groups and turns the
/// frame's pointer events (from the InputSystem, which must be added before it) into down, up,
/// click and drag calls on the elements hit; as a render layer it draws the canvases over the
/// world.
///
/// A press goes to the top-most element under the pointer that receives hits (later canvas
/// order, then later in draw order), then up the hierarchy to the first object with a receiver:
/// down and drag receivers get the press's moves, the down receiver gets the up wherever it
/// happens, and a click receiver gets a click when the up lands on itself again. An element that
/// receives hits but has no receiver above it swallows the press (a dimming layer).
class UiSystem final : public EngineSystem, public IRenderLayer {
public:
    void BeginFrame(Engine& engine) override;
    void DrawLayer(Engine& engine, IRenderer& renderer, const ScreenMapping& mapping) override;

    /// Handles one pointer event now (the frame loop does this for every input event).
    void Dispatch(Engine& engine, const PointerEvent& event);
    /// The object of the top-most element that receives hits at a screen point, or nullptr.
    GameObject* Raycast(Engine& engine, Vec2 screenPoint);
    /// Applies every vertical and grid layout group now.
    void Layout(Engine& engine);

    /// UI elements drawn in the last frame.
    int DrawnElements() const { return _drawn; }

    static UiSystem* Of(const Engine& engine) { return engine.GetSystem<UiSystem>(); }

private:
    struct Element {
        Graphic* Target;
        float Alpha;
        bool Blocks;
    };
    struct Press {
        Ref<GameObject> Hit;
        Ref<GameObject> DownReceiver;
        Ref<GameObject> ClickReceiver;
        Ref<GameObject> DragReceiver;
        Vec2 PressPosition;
        Vec2 LastPosition;
    };

    std::vector<Canvas*> SortedCanvases(Engine& engine);
    void CollectElements(Canvas& canvas, std::vector<Element>& out);

    std::map<int, Press> _presses;
    std::vector<Element> _elements;  // reused
    int _drawn = 0;
};

}  // namespace Platform
