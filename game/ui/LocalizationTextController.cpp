/*
 * Writes the vocabulary text for IDS into the label on its own object.
 */
#include "game/ui/LocalizationTextController.h"

#include "game/ui/Vocabulary.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::HelperControllers {

void LocalizationTextController::Inject(Platform::DiContainer& container) {
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
}

void LocalizationTextController::Construct() {
    // The text is looked up once, here, so IDS must be set before Construct; a later change does
    // not reach the label.
    if (!_vocabulary)
        return;
    if (auto* text = GetComponent<Platform::Text>())
        text->Value = _vocabulary->Get(IDS);
}

}  // namespace CoreEngine::Scripts::HelperControllers
