/*
 * Registers the builder of the veil: a root with a canvas group, the controller that fades it, and
 * a stretched dark image. The controller finds the group and the image by component type, so the
 * template hands it no references.
 */
#include "game/ui/popups/BackgroundWindowTemplate.h"

#include "game/ui/WindowBackgroundController.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace CoreEngine::Scripts::Views::Popups {

void BackgroundWindowTemplate::Register(Platform::Resources& resources) {
    resources.RegisterTemplate(PopupTemplates::BackgroundWindow, [](Platform::GameObject& root) {
        PopupWidgets::Root(root, PopupTemplates::BackgroundSortingOrder);
        // Starts hidden: the start-up's first HideWindowSignal then changes nothing on screen.
        auto& view = *root.GetComponent<Platform::CanvasGroup>();
        view.Alpha = 0.f;
        view.Interactable = false;
        root.AddComponent<WindowBackgroundController>();
        // The colour carries the full dimming of 0.7, while the controller fades the group from 0
        // to 1. The image starts without catching presses; OnShowWindow turns that on.
        PopupWidgets::AddImage(PopupWidgets::Stretch(root, "Dim"), {},
                               {0.02f, 0.03f, 0.06f, DimOpacity}, false);
    });
}

}  // namespace CoreEngine::Scripts::Views::Popups
