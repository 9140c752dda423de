#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace Platform {

/// Calls on an SDL_Renderer kept to run later in the order given, so that a software renderer
/// fills pixels only for the frames somebody looks at. The list refers to textures without
/// owning them: a texture it may still use is handed to Release instead of being destroyed.
class DrawList {
public:
    DrawList() = default;
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;
    /// Destroys the released textures.
    ~DrawList();

    /// Fills the whole target; the calls before it are dropped, since it paints over them.
    void Clear(SDL_Color colour);
    /// Fills the rectangle (output pixels), blended.
    void FillRect(const SDL_FRect& rect, SDL_Color colour);
    /// Copies `source` (texture pixels) of the texture into `target`, modulated by `modulate`.
    void Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& target,
              SDL_Color modulate);
    /// Draws a textured quad as two triangles (0 1 2, 0 2 3), the texture unmodulated.
    void Quad(SDL_Texture* texture, const SDL_Vertex (&vertices)[4]);

    /// Takes a texture its owner is done with: destroyed at once when no call is waiting,
    /// else once the calls have run or been dropped.
    void Release(SDL_Texture* texture);
    /// Runs the waiting calls on the renderer and empties the list.
    void RunOn(SDL_Renderer* renderer);
    /// Drops the waiting calls unrun.
    void Discard();

    std::size_t Waiting() const { return _calls.size(); }

private:
    enum class Kind { Clear, Fill, Copy, Quad };
    struct Call {
        Kind What;
        SDL_Color Colour;
        SDL_Texture* Texture;
        SDL_Rect Source;
        SDL_Rect Target;  // of a copy
        SDL_FRect Area;   // of a fill
        SDL_Vertex Vertices[4];
    };

    void DestroyReleased();

    std::vector<Call> _calls;             // capacity kept from frame to frame
    std::vector<SDL_Texture*> _released;  // owned until the calls are gone
};

}  // namespace Platform
