/*
 * Queues drawing calls as plain records and later plays them on an SDL_Renderer with RunOn, or
 * drops them with Clear or Discard. Queued records hold bare texture pointers, so textures given
 * to Release wait in a second list until the queue is empty. Both ways of emptying the queue
 * therefore end in DestroyReleased.
 */
#include "platform/render/DrawList.h"

namespace Platform {

DrawList::~DrawList() {
    // The renderer that made the textures must still exist here, since SDL_DestroyRenderer frees
    // its textures itself.
    Discard();
}

void DrawList::Clear(SDL_Color colour) {
    // Must come before the new call is added, or it would be dropped too.
    Discard();
    Call& call = _calls.emplace_back();
    call.What = Kind::Clear;
    call.Colour = colour;
}

void DrawList::FillRect(const SDL_FRect& rect, SDL_Color colour) {
    Call& call = _calls.emplace_back();
    call.What = Kind::Fill;
    call.Colour = colour;
    call.Area = rect;
}

void DrawList::Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target,
                    SDL_Color modulate) {
    Call& call = _calls.emplace_back();
    call.What = Kind::Copy;
    call.Colour = modulate;
    call.Texture = texture;
    call.Source = source;
    call.Target = target;
}

void DrawList::Quad(SDL_Texture* texture, const SDL_Vertex (&vertices)[4]) {
    Call& call = _calls.emplace_back();
    call.What = Kind::Quad;
    call.Texture = texture;
    for (int i = 0; i < 4; ++i)
        call.Vertices[i] = vertices[i];
}

void DrawList::Release(SDL_Texture* texture) {
    if (!texture)
        return;
    // With an empty queue no record can point at the texture. Hand each texture over once, as a
    // repeated entry would be destroyed twice.
    if (_calls.empty())
        SDL_DestroyTexture(texture);
    else
        _released.push_back(texture);
}

void DrawList::RunOn(SDL_Renderer* renderer) {
    static constexpr int indices[6] = {0, 1, 2, 0, 2, 3};
    for (const Call& call : _calls) {
        const SDL_Color& c = call.Colour;
        switch (call.What) {
            case Kind::Clear:
                SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
                SDL_RenderClear(renderer);
                break;
            case Kind::Fill:
                SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(renderer, &call.Area);
                break;
            case Kind::Copy:
                SDL_SetTextureColorMod(call.Texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(call.Texture, c.a);
                SDL_RenderCopy(renderer, call.Texture, &call.Source, &call.Target);
                break;
            case Kind::Quad:
                // Colour and alpha modulation stay set on a texture, so an earlier Copy of it
                // would otherwise tint this quad.
                SDL_SetTextureColorMod(call.Texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(call.Texture, 255);
                SDL_RenderGeometry(renderer, call.Texture, call.Vertices, 4, indices, 6);
                break;
        }
    }
    _calls.clear();
    DestroyReleased();
}

void DrawList::Discard() {
    _calls.clear();
    DestroyReleased();
}

void DrawList::DestroyReleased() {
    for (SDL_Texture* texture : _released)
        SDL_DestroyTexture(texture);
    _released.clear();
}

}  // namespace Platform
