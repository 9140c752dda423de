/*
 * Builds the arena from sprites and colliders under one root object. Build makes the floor, then
 * the walls, then the obstacles; Piece creates the drawn parts, and walls, blocks and tyre stacks
 * also get a collider, so paint and kerbs do not stop a car. What covers what is set by the
 * sorting orders, not by the order of creation. The floor and walls take their sizes from the
 * constants in Arena, while obstacles and spawn places are fixed numbers that do not follow them.
 */
#include "game/gameplay/Arena.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace Game::Scripts {

namespace {

using Platform::Color;
using Platform::GameObject;
using Platform::Vec2;

// Drawing order, back to front: the floor, its markings, obstacles. Cars draw above (10+).
constexpr int FloorOrder = -100;
// Kerbs use MarkingOrder + 1 and details on obstacles use ObstacleOrder + 1, so keep a gap above
// both levels.
constexpr int MarkingOrder = -90;
constexpr int ObstacleOrder = 0;

constexpr Color Asphalt{0.2f, 0.22f, 0.26f, 1.f};
constexpr Color TileShade{0.24f, 0.26f, 0.31f, 1.f};
constexpr Color Paint{0.92f, 0.93f, 0.96f, 0.22f};
constexpr Color Yellow{1.f, 0.8f, 0.2f, 0.55f};
constexpr Color Concrete{0.55f, 0.57f, 0.6f, 1.f};
constexpr Color KerbRed{0.85f, 0.2f, 0.2f, 1.f};
constexpr Color KerbWhite{0.93f, 0.93f, 0.93f, 1.f};
constexpr Color Tyre{0.1f, 0.1f, 0.12f, 1.f};

// Position and turn are relative to the parent, so details put on a turned block turn with it. The
// size goes to the renderer and leaves the transform's scale alone, so children keep their own
// sizes.
GameObject& Piece(GameObject& parent, const std::string& name, Vec2 at, Vec2 size,
                  const Platform::Sprite& sprite, Color colour, int order, float turn = 0.f) {
    GameObject& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition({at.x, at.y, 0.f});
    object.GetTransform().SetLocalRotation(turn);
    auto& renderer = object.AddComponent<Platform::SpriteRenderer>();
    renderer.Sprite = sprite;
    renderer.Color = colour;
    renderer.Size = size;
    renderer.SortingOrder = order;
    return object;
}

void SolidBox(GameObject& object, Vec2 size, float bounciness) {
    Platform::BoxCollider2DDef def;
    def.Size = size;
    def.Bounciness = bounciness;
    def.Friction = 0.3f;
    object.AddComponent<Platform::BoxCollider2D>(def);
}

void BuildFloor(GameObject& root) {
    const float w = Arena::Width, h = Arena::Height;
    // A checker of 10-unit tiles, the pattern sliding by is what shows speed. The tiles are the
    // floor: every floor pixel is drawn once, which is what a software renderer pays for.
    GameObject& tiles = root.CreateChild("Floor");
    // A field of 120 by 70 gives 12 by 7 tiles, centred from -55 to 55 and from -30 to 30. The
    // counts are cut to whole tiles, so both sizes should stay multiples of 10: a width of 125
    // would leave the last 5 units bare.
    for (int x = 0; x < static_cast<int>(w / 10.f); ++x)
        for (int y = 0; y < static_cast<int>(h / 10.f); ++y)
            Piece(tiles, "Tile", {-w / 2.f + 5.f + 10.f * x, -h / 2.f + 5.f + 10.f * y},
                  {10.f, 10.f}, Platform::Sprites::Square, (x + y) % 2 == 0 ? TileShade : Asphalt,
                  FloorOrder);
    // Painted markings: a centre line and circle, a box at each end, lane dashes.
    GameObject& paint = root.CreateChild("Markings");
    for (int i = 0; i < static_cast<int>(h / 10.f); ++i)
        Piece(paint, "CentreLine", {0.f, -h / 2.f + 5.f + 10.f * static_cast<float>(i)},
              {0.3f, 10.f}, Platform::Sprites::Square, Paint, MarkingOrder);
    Piece(paint, "CentreCircle", {}, {18.f, 18.f}, Platform::Sprites::Ring, Paint, MarkingOrder);
    Piece(paint, "CentreSpot", {}, {1.2f, 1.2f}, Platform::Sprites::Circle, Yellow, MarkingOrder);
    for (float side : {-1.f, 1.f}) {
        // x is 51 units from the centre. The front line stands at 42, and the side lines run from
        // 42 to 51 at y 12 and -12, where the 24-unit front line ends.
        const float x = side * (w / 2.f - 9.f);
        Piece(paint, "BoxFront", {x - side * 9.f, 0.f}, {0.3f, 24.f}, Platform::Sprites::Square,
              Paint, MarkingOrder);
        for (float y : {-12.f, 12.f})
            Piece(paint, "BoxSide", {x - side * 4.5f, y}, {9.f, 0.3f}, Platform::Sprites::Square,
                  Paint, MarkingOrder);
        Piece(paint, "Arrow", {x, 0.f}, {4.f, 4.f}, Platform::Sprites::Arrow, Yellow, MarkingOrder,
              side * 90.f);
        // The rows lie at y 19.5 and -19.5. k + 4 runs from 0 to 8, so the dashes are centred 8 to
        // 48 units from the middle, 5 apart, with gaps as long as the 2.5-unit dashes.
        for (float y : {-h / 4.f - 2.f, h / 4.f + 2.f})
            for (int k = -4; k <= 4; ++k)
                Piece(paint, "Dash", {side * (8.f + 5.f * static_cast<float>(k + 4)), y},
                      {2.5f, 0.3f}, Platform::Sprites::Square, Paint, MarkingOrder);
    }
}

void BuildWalls(GameObject& root) {
    const float w = Arena::Width, h = Arena::Height, t = Arena::WallThickness;
    GameObject& walls = root.CreateChild("Walls");
    struct Side {
        const char* Name;
        Vec2 At;
        Vec2 Size;
    };
    // Centres are moved out by half the thickness, so the inner faces lie on the field's edge: the
    // north wall is centred at y 36 and spans 35 to 37. North and south are longer by two
    // thicknesses, 124 units, and so close the corners.
    const Side sides[] = {{"North", {0.f, h / 2.f + t / 2.f}, {w + 2.f * t, t}},
                          {"South", {0.f, -h / 2.f - t / 2.f}, {w + 2.f * t, t}},
                          {"West", {-w / 2.f - t / 2.f, 0.f}, {t, h}},
                          {"East", {w / 2.f + t / 2.f, 0.f}, {t, h}}};
    for (const Side& side : sides) {
        GameObject& wall = walls.CreateChild(side.Name);
        wall.GetTransform().SetLocalPosition({side.At.x, side.At.y, 0.f});
        SolidBox(wall, side.Size, 0.3f);
        // Drawn in short blocks: a software renderer pays for a long quad beyond the screen too.
        const bool across = side.Size.x > side.Size.y;
        const float length = across ? side.Size.x : side.Size.y;
        for (int i = 0; i < static_cast<int>(length / 8.f); ++i) {
            const float along = -length / 2.f + 4.f + 8.f * static_cast<float>(i);
            Piece(wall, "Concrete", across ? Vec2{along, 0.f} : Vec2{0.f, along},
                  across ? Vec2{8.f, t} : Vec2{t, 8.f}, Platform::Sprites::Square, Concrete,
                  ObstacleOrder);
        }
        // Red and white kerb blocks along the inner edge.
        const int blocks = static_cast<int>(length / 4.f);
        for (int i = 0; i < blocks; ++i) {
            const float along = -length / 2.f + 2.f + 4.f * i;
            // Points from the wall to the field. For the north wall the kerb's centre is at 36 - 1
            // - 0.35 = 34.65, so its 0.7 width ends at the wall's face at 35.
            const Vec2 inward = across ? Vec2{0.f, side.At.y > 0 ? -1.f : 1.f}
                                       : Vec2{side.At.x > 0 ? -1.f : 1.f, 0.f};
            const Vec2 at = side.At + inward * (t / 2.f + 0.35f) +
                            (across ? Vec2{along, 0.f} : Vec2{0.f, along});
            // The position already includes the wall's own, so the parent is walls, not wall.
            Piece(walls, "Kerb", at, across ? Vec2{4.f, 0.7f} : Vec2{0.7f, 4.f},
                  Platform::Sprites::Square, i % 2 == 0 ? KerbRed : KerbWhite, MarkingOrder + 1);
        }
    }
}

void TyreStack(GameObject& parent, Vec2 at) {
    GameObject& stack =
        Piece(parent, "Tyres", at, {3.f, 3.f}, Platform::Sprites::Circle, Tyre, ObstacleOrder);
    Piece(stack, "Rim", {}, {2.1f, 2.1f}, Platform::Sprites::Ring, {0.3f, 0.3f, 0.34f, 1.f},
          ObstacleOrder + 1);
    Piece(stack, "Hub", {}, {0.9f, 0.9f}, Platform::Sprites::Circle, KerbRed, ObstacleOrder + 1);
    Platform::CircleCollider2DDef def;
    // Half of the 3 units drawn; change both together.
    def.Radius = 1.5f;
    def.Bounciness = 0.6f;  // tyres give way
    stack.AddComponent<Platform::CircleCollider2D>(def);
}

void Block(GameObject& parent, Vec2 at, Vec2 size, float turn) {
    GameObject& block =
        Piece(parent, "Block", at, size, Platform::Sprites::Square, Concrete, ObstacleOrder, turn);
    Piece(block, "Stripe", {}, {size.x - 0.6f, 0.35f}, Platform::Sprites::Square, Yellow,
          ObstacleOrder + 1);
    SolidBox(block, size, 0.3f);
}

void BuildObstacles(GameObject& root) {
    GameObject& obstacles = root.CreateChild("Obstacles");
    for (float sx : {-1.f, 1.f}) {
        for (float sy : {-1.f, 1.f}) {
            // The product of the signs mirrors the turn: 20 at the upper right and lower left, -20
            // at the other two corners.
            Block(obstacles, {sx * 30.f, sy * 15.f}, {6.f, 3.f}, sx * sy * 20.f);
            TyreStack(obstacles, {sx * 45.f, sy * 30.f});
        }
        TyreStack(obstacles, {sx * 15.f, 0.f});
        // Here sx serves as the sign of y, giving one block at y 22 and one at -22.
        Block(obstacles, {0.f, sx * 22.f}, {14.f, 1.5f}, 0.f);
    }
}

}  // namespace

GameObject& Arena::Build(Platform::Scene& scene) {
    GameObject& root = scene.CreateObject("Arena");
    BuildFloor(root);
    BuildWalls(root);
    BuildObstacles(root);
    return root;
}

// Goes row by row from y -28 upwards, with x rising within a row, so index 8 is the start of the
// second row, {-52.5, -17}. The obstacles are placed separately in BuildObstacles: the stack at
// {45, 30} stands midway between the columns at 37.5 and 52.5. Moving an obstacle or a place means
// checking it against the other list.
std::vector<Vec2> Arena::SpawnPlaces() {
    std::vector<Vec2> places;
    for (float y : {-28.f, -17.f, -6.f, 6.f, 17.f, 28.f})
        for (float x : {-52.5f, -37.5f, -22.5f, -7.5f, 7.5f, 22.5f, 37.5f, 52.5f})
            places.push_back({x, y});
    return places;
}

}  // namespace Game::Scripts
