/*
 * Checks how a list of skills becomes a laid-out tree of node objects, first with
 * CreateTreeController alone and small made-up trees, then with the whole SkillTreePanel, its
 * tabs, drawing and popups. Expected trees are written as Node values and compared with what
 * NodesOf reads back from the view. Replaced nodes stay children until the frame ends, so tests
 * step the engine after a change or pass over nodes being destroyed. In the panel tests, whatever
 * the panel reads is bound in the container before BuildPanel, which creates the panel and runs
 * its first frame.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Log.h"
#include "game/menu/ChooseTreeController.h"
#include "game/menu/CreateTreeController.h"
#include "game/menu/SkillNodeController.h"
#include "game/menu/SkillTreePanel.h"
#include "game/menu/SkillTreeTemplates.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/SkillsKindList.h"
#include "game/support/AppTest.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/util/SerializeHelper.h"
#include "platform/di/DiContainer.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "support/Screenshot.h"

using CoreEngine::Scripts::Configs::DataHolder;
using CoreEngine::Scripts::Configs::GameSkillsConfig;
using CoreEngine::Scripts::Configs::SkillsKindList;
using CoreEngine::Scripts::Configs::Data::GameSkillBaseData;
using CoreEngine::Scripts::Configs::Data::SkillBaseData;
using CoreEngine::Scripts::Views::MainMenu::ChooseTreeController;
using CoreEngine::Scripts::Views::MainMenu::CreateTreeController;
using CoreEngine::Scripts::Views::MainMenu::SkillNodeController;
using CoreEngine::Scripts::Views::MainMenu::SkillTreePanel;
using CoreEngine::Scripts::Views::MainMenu::SkillTreeTemplates;

namespace {

// One expected or actual node: its type and its anchored position. Positions are compared exactly,
// without a tolerance, which works because the layout uses whole numbers such as 200 and -100 that
// a float holds without rounding.
struct Node {
    std::string Type;
    Platform::Vec2 At;
    bool operator==(const Node& other) const {
        return Type == other.Type && At.x == other.At.x && At.y == other.At.y;
    }
};

// gtest picks this operator up for its failure messages, so a mismatch prints as "A (200, -100)"
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Node& node) {
    return out << node.Type << " (" << node.At.x << ", " << node.At.y << ")";
}

// The live nodes of a tree view, in sibling order (the order they were made).
std::vector<Node> NodesOf(const Platform::GameObject& view) {
    std::vector<Node> nodes;
    // The name of the object serves as the type, since the controller names each node after its
    // skill. Nodes of an earlier tree that wait for destruction are passed over here, while
    // ChildCount() on the transform still counts them.
    for (const auto& child : view.Children())
        if (!child->IsDestroying())
            nodes.push_back(
                {child->Name(),
                 static_cast<Platform::RectTransform&>(child->GetTransform()).AnchoredPosition()});
    return nodes;
}

// Builds a configuration from (type, children) pairs, in the order given. Children are only names,
// and nothing here checks that they have an entry. Leaves are listed too, with no children,
// because a type that is looked up without an entry is logged as an error, as the test with the
// unknown root shows.
GameSkillsConfig Tree(const std::vector<std::pair<std::string, std::vector<std::string>>>& skills) {
    GameSkillsConfig config;
    for (const auto& [type, children] : skills) {
        GameSkillBaseData data;
        data.Type = type;
        data.Children = children;
        config.Skilles.push_back(data);
    }
    return config;
}

// Puts a CreateTreeController on a TreeView element under a canvas. No tree is made here, so the
// view has no nodes until a test calls Init or CreateChild.
class CreateTree : public TestSupport::EngineTest {
protected:
    CreateTree() {
        Platform::GameObject& canvas =
            ActiveScene().CreateObject<Platform::RectTransform>("Canvas");
        canvas.AddComponent<Platform::Canvas>();
        View = &Platform::UiBuilder::Element(canvas, "TreeView", {}, {});
        Controller = &View->AddComponent<CreateTreeController>();
        // Has to be set before the first Init or CreateChild, because the nodes are made from it.
        // It is a function that dresses a bare object, which is why a test can put a lambda in its
        // place.
        Controller->NodeTemplate = SkillTreeTemplates::Node();
    }

    Platform::GameObject* View = nullptr;
    CreateTreeController* Controller = nullptr;
};

// Each level is a column 200 to the right of its parent. A single child keeps the parent's height;
// with more, the first goes to the parent's y minus 100 and each further one adds 200. B at y 100
// thus has D at 0, E at 200 and F at 400. The order of the list matters as well: C, the child of
// A, is made before B.
TEST_F(CreateTree, LaysOutDepthFirstColumnsRightSiblingsFromBelowTheParent) {
    struct Case {
        const char* Name;
        GameSkillsConfig Skills;
        std::vector<Node> Expected;
    };
    // The last case pins down that a group is not centred on its parent: three children of a root
    // at y 0 get -100, 100 and 300, whose middle is 100.
    const Case cases[] = {
        {"the example: R with A (C) and B (D, E, F)",
         Tree({{"R", {"A", "B"}},
               {"A", {"C"}},
               {"B", {"D", "E", "F"}},
               {"C", {}},
               {"D", {}},
               {"E", {}},
               {"F", {}}}),
         {{"R", {0, 0}},
          {"A", {200, -100}},
          {"C", {400, -100}},
          {"B", {200, 100}},
          {"D", {400, 0}},
          {"E", {400, 200}},
          {"F", {400, 400}}}},
        {"a root without children", Tree({{"R", {}}}), {{"R", {0, 0}}}},
        {"one child at the same height",
         Tree({{"R", {"A"}}, {"A", {}}}),
         {{"R", {0, 0}}, {"A", {200, 0}}}},
        {"three children not centred",
         Tree({{"R", {"A", "B", "C"}}, {"A", {}}, {"B", {}}, {"C", {}}}),
         {{"R", {0, 0}}, {"A", {200, -100}}, {"B", {200, 100}}, {"C", {200, 300}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One controller serves all the cases, so each Init after the first must also replace the
        // tree of the case before. The skill in the first argument names the root; the second
        // argument supplies the children.
        Controller->Init({SkillBaseData{"R", 1, 0}}, c.Skills);
        // Without this frame the old nodes would still be children, and the ChildCount() check
        // below would count both trees.
        Engine.Step(1.f / 60.f);
        EXPECT_EQ(NodesOf(*View), c.Expected);
        // Every node sits directly under the tree view, whatever its depth.
        EXPECT_EQ(static_cast<std::size_t>(View->GetTransform().ChildCount()), c.Expected.size());
    }
}

// Would take whatever the scene's container has, were nodes injected.
class InjectionProbe final : public Platform::Component {
public:
    // Only records the call and takes nothing, so the flag tells whether a container has passed
    // over the node.
    void Inject(Platform::DiContainer&) override { Injected = true; }
    bool Injected = false;
};

TEST_F(CreateTree, MakesNodesWithNothingInjected) {
    // A container in the scene gives injection something to work with; without one the probes
    // could stay false for that reason alone.
    ActiveScene().SetContainer(Platform::DiContainer::CreateRoot(&Engine));
    // A minimal node: the RectTransform is needed because NodesOf casts the transform of each
    // child to it. No title or icon is added, so the controller must manage with nodes that have
    // neither.
    Controller->NodeTemplate = [](Platform::GameObject& node) {
        node.ReplaceTransform<Platform::RectTransform>();
        node.AddComponent<InjectionProbe>();
    };
    Controller->Init({SkillBaseData{"R", 1, 0}}, Tree({{"R", {"A"}}, {"A", {}}}));
    ASSERT_EQ(View->Children().size(), 2u);
    for (const auto& node : View->Children())
        EXPECT_FALSE(node->GetComponent<InjectionProbe>()->Injected) << node->Name();
    EXPECT_EQ(NodesOf(*View), (std::vector<Node>{{"R", {0, 0}}, {"A", {200, 0}}}));
}

TEST_F(CreateTree, SubtreeGoesWhereCreateChildPutsIt) {
    // The tree is filled in by hand because Init, which otherwise receives it, is not called. The
    // position passed in belongs to B itself and its children follow from it: D at x 200 + 200 and
    // y 100 - 100, E another 200 along y.
    Controller->gameSkill = Tree({{"B", {"D", "E"}}, {"D", {}}, {"E", {}}});
    Controller->CreateChild("B", 200.f, 100.f);
    EXPECT_EQ(NodesOf(*View),
              (std::vector<Node>{{"B", {200, 100}}, {"D", {400, 0}}, {"E", {400, 200}}}));
}

TEST_F(CreateTree, OldNodesStayUntilTheEndOfTheFrameAfterTheNewOnesAreMade) {
    Controller->Init({SkillBaseData{"R", 1, 0}}, Tree({{"R", {"A"}}, {"A", {}}}));
    Engine.Step(1.f / 60.f);
    // Code that reads the children right after a second Init must check IsDestroying(), as NodesOf
    // does. The count settles only with the next frame.
    Controller->Init({SkillBaseData{"S", 1, 0}}, Tree({{"S", {}}}));
    EXPECT_EQ(View->GetTransform().ChildCount(), 3);  // R and A still there, S made
    Engine.Step(1.f / 60.f);
    EXPECT_EQ(NodesOf(*View), (std::vector<Node>{{"S", {0, 0}}}));
    EXPECT_EQ(View->GetTransform().ChildCount(), 1);
}

TEST_F(CreateTree, RootMissingFromTheTreeOrNoSkillsShowsWhatItCanAndSaysSo) {
    Platform::LogCapture log;
    // A root without an entry still gets its node at the origin, but no children, and the missing
    // entry is logged.
    Controller->Init({SkillBaseData{"unknown", 1, 0}}, Tree({{"R", {}}}));
    EXPECT_EQ(NodesOf(*View), (std::vector<Node>{{"unknown", {0, 0}}}));
    EXPECT_TRUE(
        log.Has(Platform::LogLevel::Error, "CreateTreeController: no skill 'unknown' in the tree"));

    // An empty list of skills still clears the tree made before, so the view ends up empty instead
    // of keeping the old nodes.
    Controller->Init({}, Tree({{"R", {}}}));
    Engine.Step(1.f / 60.f);
    EXPECT_TRUE(NodesOf(*View).empty());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "CreateTreeController: the kind has no skills"));
}

// The real panel in a root container built by the game's installers, drawn off screen.
class SkillPanel : public TestSupport::AppTest {
protected:
    // Uses EXPECT and plain ifs because the fatal assertions of gtest cannot be used in a
    // constructor. The presentation and the vocabulary are therefore taken over only when their
    // loading succeeded.
    SkillPanel() {
        Platform::PresentationDef def;
        // Lets the tests run without a window, while screenshots can still be requested through
        // Shown.Render.
        def.Headless = true;
        def.AssetsRoot = (std::filesystem::path(BUMPER_SOURCE_DIR) / "assets").string();
        auto presentation = Platform::Presentation::Install(Engine, def);
        EXPECT_TRUE(presentation.Ok());
        if (presentation)
            Shown = presentation.Value();
        auto resources = Root->Resolve<Platform::Resources>();
        auto words = resources->LoadText("Vocabulary");
        EXPECT_TRUE(words.Ok());
        if (words)
            Root->Resolve<CoreEngine::Scripts::Modules::Vocabulary::Vocabulary>()->Init(
                words.Value());
    }

    // Call this before BuildPanel, so that the panel finds the configuration in the container.
    // Leaving it out is a case of its own, in which the panel shows its empty note. Holder is the
    // same object that is bound, so tests take their expected skills from what the panel itself
    // reads.
    void BindShippedDataHolder() {
        auto resources = Root->Resolve<Platform::Resources>();
        auto text = resources->LoadJsonText("backend/dataholder");
        ASSERT_TRUE(text.Ok());
        auto holder = CoreEngine::Scripts::Utils::SerializeHelper::Parse<DataHolder>(text.Value());
        ASSERT_TRUE(holder.Ok()) << holder.ErrorText();
        Holder = holder.Value();
        Root->Bind<DataHolder>().FromInstance(Holder);
    }

    // The panel as the menu scene gives it: top-left, 380x450, a dark rounded image on it.
    void BuildPanel() {
        // The whole hierarchy is put together in the function that Instantiate runs on the root
        // object, with Root passed along as the container.
        Platform::GameObject& canvas = Engine.Instantiate(
            [](Platform::GameObject& root) {
                auto& rect = root.ReplaceTransform<Platform::RectTransform>();
                rect.Place({}, {}, {}, {}, Platform::Canvas::ReferenceResolution);
                root.AddComponent<Platform::Canvas>();
                Platform::GameObject& panel = Platform::UiBuilder::Element(
                    root, "SkillPanel", {24.f, -150.f}, {380.f, 450.f});
                Platform::UiBuilder::AddImage(panel, Platform::Sprites::RoundedRect,
                                              Platform::UiBuilder::PanelColour)
                    .SliceScale = 0.6f;
                SkillTreePanel::Build(panel);
            },
            "Canvas", nullptr, Root.get());
        // These paths are the object names given in SkillTreePanel::Build; renaming a part there
        // breaks the tests of this fixture here.
        Panel = &canvas.GetTransform().Find("SkillPanel")->GetGameObject();
        View = &Panel->GetTransform().Find("TreeArea/TreeView")->GetGameObject();
        // The order A, B, C makes the index 0 to 2 usable as the number of the kind in the tests.
        for (const char* tab : {"Tabs/TabA", "Tabs/TabB", "Tabs/TabC"})
            Tabs.push_back(
                Panel->GetTransform().Find(tab)->GetGameObject().GetComponent<Platform::Toggle>());
        Engine.Step(1.f / 60.f);
    }

    std::vector<std::string> TypesShown() const {
        std::vector<std::string> types;
        for (const Node& node : NodesOf(*View))
            types.push_back(node.Type);
        return types;
    }

    static std::vector<std::string> TypesOf(const std::vector<SkillBaseData>& skills) {
        std::vector<std::string> types;
        for (const auto& skill : skills)
            types.push_back(skill.Type);
        return types;
    }

    // Every node lies inside the area under the tabs, as drawn.
    void ExpectTreeInsideItsArea() {
        auto& area = static_cast<Platform::RectTransform&>(
            View->GetTransform().Parent()->GetGameObject().GetTransform());
        // As the checks below use them, corner 0 has the smallest x and the largest y, corner 1
        // the largest x and corner 2 the smallest y. World positions are needed because the area
        // and the nodes have different parents, so their local positions cannot be compared.
        Platform::Vec3 box[4];
        area.WorldCorners(box);
        for (const auto& node : View->Children()) {
            if (node->IsDestroying())
                continue;
            // The title has a rect of its own that may reach past the node's, so both are checked.
            for (const char* part : {"", "Title"}) {
                Platform::Transform* t =
                    *part ? node->GetTransform().Find(part) : &node->GetTransform();
                Platform::Vec3 corners[4];
                static_cast<Platform::RectTransform*>(t)->WorldCorners(corners);
                for (const auto& corner : corners) {
                    // Half a unit of slack absorbs rounding: a corner 0.4 outside the area passes,
                    // one 0.6 outside fails.
                    EXPECT_GE(corner.x, box[0].x - 0.5f) << node->Name();
                    EXPECT_LE(corner.x, box[1].x + 0.5f) << node->Name();
                    EXPECT_LE(corner.y, box[0].y + 0.5f) << node->Name();
                    EXPECT_GE(corner.y, box[2].y - 0.5f) << node->Name();
                }
            }
        }
    }

    // Goes through the input state instead of calling the control, so the target must really be
    // reachable at its centre. Corners 0 and 2 lie opposite each other, so their mean is that
    // centre. Press and release get a frame each; within a single frame the press could be over
    // before anything has seen it.
    void Tap(Platform::GameObject& target) {
        Platform::Vec3 corners[4];
        static_cast<Platform::RectTransform&>(target.GetTransform()).WorldCorners(corners);
        const Platform::Vec2 centre{(corners[0].x + corners[2].x) / 2.f,
                                    (corners[0].y + corners[2].y) / 2.f};
        Shown.Input->State().PointerDown(0, centre);
        Engine.Step(1.f / 60.f);
        Shown.Input->State().PointerUp(0, centre);
        Engine.Step(1.f / 60.f);
    }

    Platform::Presentation Shown;
    std::shared_ptr<DataHolder> Holder;
    Platform::GameObject* Panel = nullptr;
    Platform::GameObject* View = nullptr;
    std::vector<Platform::Toggle*> Tabs;
};

TEST_F(SkillPanel, ShowsKindAAtStartAndEachTabItsOwnKindFittedToThePanel) {
    BindShippedDataHolder();
    BuildPanel();
    auto kinds = Holder->GetConfig<SkillsKindList>();
    ASSERT_TRUE(kinds);
    EXPECT_TRUE(Tabs[0]->IsOn());
    // For kind A the number of nodes and the first one are compared: the first node made is the
    // root, which is also the first skill in the list.
    ASSERT_EQ(TypesShown().size(), kinds->TypeA.size());
    EXPECT_EQ(TypesShown().front(), kinds->TypeA.front().Type);
    ExpectTreeInsideItsArea();
    // Nodes show the skill's title from the vocabulary.
    auto* root = View->Children().front()->GetComponent<SkillNodeController>();
    ASSERT_TRUE(root && root->Title);
    EXPECT_EQ(root->Title->Value, "Ramming");

    // Kind A was checked above, so the list starts with kind 1: expected[0] belongs to TypeB and
    // expected[1] to TypeC.
    const std::vector<std::string> expected[] = {TypesOf(kinds->TypeB), TypesOf(kinds->TypeC)};
    for (int kind = 1; kind <= 2; ++kind) {
        SCOPED_TRACE(kind);
        Tap(Tabs[kind]->GetGameObject());
        EXPECT_TRUE(Tabs[kind]->IsOn());
        auto shown = TypesShown();
        // The view lists its skills depth first and the configuration in its own order, so both
        // are sorted before comparing. Duplicates still count: a skill drawn twice makes the lists
        // differ.
        std::sort(shown.begin(), shown.end());
        auto wanted = expected[kind - 1];
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(shown, wanted);
        ExpectTreeInsideItsArea();
    }
}

TEST_F(SkillPanel, ToggleOffAndUnknownTypeLeaveTheTreeAsItWas) {
    BindShippedDataHolder();
    BuildPanel();
    // Keeps addresses, not names, because rebuilding the same kind would give the same names on
    // new objects.
    const std::vector<Platform::GameObject*> before = [this] {
        std::vector<Platform::GameObject*> nodes;
        for (const auto& node : View->Children())
            nodes.push_back(node.get());
        return nodes;
    }();
    auto sameNodes = [&] {
        if (View->Children().size() != before.size())
            return false;
        // The address is compared first and IsDestroying() asked only when it matches, so a node
        // that is already gone is not dereferenced.
        for (std::size_t i = 0; i < before.size(); ++i)
            if (View->Children()[i].get() != before[i] || before[i]->IsDestroying())
                return false;
        return true;
    };

    // Turning a tab off must have no effect of its own, as it is the tab turned on that replaces
    // the tree.
    Tabs[0]->SetIsOn(false);
    Engine.Step(1.f / 60.f);
    EXPECT_TRUE(sameNodes());

    auto& stray = Tabs[2]->GetGameObject().AddComponent<ChooseTreeController>();
    // The three tabs cover the known kinds and 3 is none of them. The controller is linked to the
    // real view, so an unchanged tree comes from the type and not from a missing link.
    stray.Type = 3;
    stray.CreateTreeController = View->GetComponent<CreateTreeController>();
    stray.OnClick(true);
    Engine.Step(1.f / 60.f);
    EXPECT_TRUE(sameNodes());
}

TEST_F(SkillPanel, WithoutConfigurationShowsAnEmptyPanelWithANote) {
    // Started before the panel is built, so an error logged while building would count as well.
    Platform::LogCapture log;
    BuildPanel();
    Tap(Tabs[1]->GetGameObject());
    EXPECT_TRUE(TypesShown().empty());
    // The note sits beside TreeView and not in it, so NodesOf does not take it for a skill.
    Platform::Transform* note = View->GetTransform().Parent()->Find("EmptyNote");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->GetGameObject().ActiveSelf());
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
}

TEST_F(SkillPanel, DrawsEachKindAsATreeOfIconsAndTitles) {
    BindShippedDataHolder();
    BuildPanel();
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("skill_panel_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        Tabs[kind]->SetIsOn(true);
        Engine.Step(1.f / 60.f);
        const auto file = folder / ("kind" + std::to_string(kind) + ".png");
        bool written = false;
        // The callback has run by the end of the next Step, which is why written is read only
        // after it. The local that it refers to is still alive then.
        Shown.Render->RequestScreenshot(file.string(),
                                        [&](const Platform::Result<void>& r) { written = r.Ok(); });
        Engine.Step(1.f / 60.f);
        ASSERT_TRUE(written);
        auto facts = TestSupport::ReadScreenshot(file);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->Width, 1280);
        // A blank picture would have very few colours; more than 20 shows that something was
        // drawn, without tying the test to exact pixels.
        EXPECT_GT(facts->Colours, 20u);
        // Every shipped skill has its icon drawn, not the initial that stands in for one.
        for (const auto& node : View->Children()) {
            if (node->IsDestroying())
                continue;
            auto* view = node->GetComponent<SkillNodeController>();
            ASSERT_TRUE(view && view->Icon);
            // The sprite name follows from the type: ram_basics needs icon_skill_ram_basics.
            EXPECT_EQ(view->Icon->Sprite.Name, "icon_skill_" + node->Name());
            EXPECT_TRUE(view->Icon->GetGameObject().ActiveSelf()) << node->Name();
        }
    }
    // Any value of BUMPER_KEEP_SHOTS keeps the pictures. A failed ASSERT above returns before this
    // point, so the pictures of such a run stay as well.
    if (!std::getenv("BUMPER_KEEP_SHOTS"))
        std::filesystem::remove_all(folder);
}

}  // namespace

TEST_F(SkillPanel, ANodeTellsItsDescriptionAndUnlockLevelAndLockedOnesLookLocked) {
    BindShippedDataHolder();
    // Tapping a node opens a popup made from these templates, so they are registered before the
    // first tap.
    CoreEngine::Scripts::Views::Popups::PopupTemplates::Register(
        *Root->Resolve<Platform::Resources>());
    auto player =
        std::make_shared<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>();
    player->Xp.SetValue(160.f);  // level 2
    Root->Bind<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>().FromInstance(
        player);
    BuildPanel();
    auto windows = Root->Resolve<CoreEngine::Scripts::Views::Popups::WindowManager>();
    // Finds a node by its type among the direct children of the view. The type has to belong to
    // kind A, the tree shown at the start.
    auto node = [&](const char* type) -> SkillNodeController& {
        return *View->GetTransform()
                    .Find(type)
                    ->GetGameObject()
                    .GetComponent<SkillNodeController>();
    };
    struct Case {
        const char* Type;
        bool Locked;
        const char* Body;
    };
    // The cases lie on both sides of the limit for a player of level 2: unlock levels 0 and 2 are
    // reached, since an equal level is enough, and 4 is not.
    const Case cases[] = {
        {"ram_basics", false,
         "The first lesson of bumper racing: hit them before they hit you.\n\nUnlocks at level "
         "0.\nYou have reached it."},
        {"ram_power", false,
         "Your crashes hurt other cars more.\n\nUnlocks at level 2.\nYou have reached it."},
        {"ram_spikes", true,
         "Spikes on the front bumper scratch every car you touch.\n\nUnlocks at level 4.\nNot "
         "reached yet: win races to level up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        SkillNodeController& view = node(c.Type);
        EXPECT_EQ(view.IsLocked(), c.Locked);
        EXPECT_EQ(view.Ring->Color, c.Locked ? SkillNodeController::LockedRingColour
                                             : SkillNodeController::RingColour);
        // A locked node opens its popup too; what sets it apart is the ring colour and the last
        // line of the text.
        Tap(view.GetGameObject());
        ASSERT_EQ(windows->Count(), 1);
        auto* popup =
            windows->Windows()
                .back()
                ->GetComponent<CoreEngine::Scripts::Views::Popups::PopupOnlyTextController>();
        EXPECT_EQ(popup->Title->Value, view.Title->Value);
        EXPECT_EQ(popup->Text->Value, c.Body);
        // The popup must be gone before the next case, or Count() would no longer be 1 after the
        // next tap.
        popup->Ok->Press();
        Engine.Step(1.f / 60.f);
        EXPECT_EQ(windows->Count(), 0);
    }
}
