/*
 * Installs two templates from one scene object and checks that they become its children in list
 * order. The first template adds a component that flags its own injection, which shows that
 * InstallBindings does not inject what it makes, although it is handed a container.
 */
#include "game/app/installers/PrefabContextInstaller.h"

#include <gtest/gtest.h>

#include "game/support/AppTest.h"

using CoreEngine::Scripts::Context::Bindings::PrefabContextInstaller;

namespace {

struct Needy : Platform::Component {
    bool Injected = false;
    void Inject(Platform::DiContainer&) override { Injected = true; }
};

class PrefabInstaller : public TestSupport::AppTest {};

}  // namespace

TEST_F(PrefabInstaller, MakesEachTemplateInOrderUnderItsObjectWithoutInjection) {
    Platform::GameObject& holder = ActiveScene().CreateObject("Context");
    auto& installer = holder.AddComponent<PrefabContextInstaller>();
    installer.Prefabs.push_back([](Platform::GameObject& o) {
        o.SetName("First");
        o.AddComponent<Needy>();
    });
    installer.Prefabs.push_back([](Platform::GameObject& o) { o.SetName("Second"); });
    installer.InstallBindings(*Root);
    ASSERT_EQ(holder.GetTransform().ChildCount(), 2);
    EXPECT_EQ(holder.GetTransform().GetChild(0).GetGameObject().Name(), "First");
    EXPECT_EQ(holder.GetTransform().GetChild(1).GetGameObject().Name(), "Second");
    auto* needy = holder.GetTransform().GetChild(0).GetGameObject().GetComponent<Needy>();
    ASSERT_NE(needy, nullptr);
    // AddComponent in the template does not inject either, so the flag still has its initial
    // value.
    EXPECT_FALSE(needy->Injected);
}
