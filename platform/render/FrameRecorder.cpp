/*
 * Records a frame's drawing calls in _frame and compares them at Present with _shown, the calls
 * last painted on the target. A difference replays the frame and swaps the two lists; a match
 * leaves the target untouched. RepeatLast lets a caller reuse a stretch of the previous frame's
 * calls by its marks instead of issuing them again. A screenshot forces the replay early, so it
 * belongs after the frame's last drawing call: Replay runs once a frame and skips calls recorded
 * later.
 */
#include "platform/render/FrameRecorder.h"

#include <algorithm>
#include <utility>

namespace Platform {

bool FrameRecorder::Command::operator==(const Command& other) const {
    for (int i = 0; i < 4; ++i)
        if (Where.Corners[i] != other.Where.Corners[i])
            return false;
    return What == other.What && Colour == other.Colour && Scale == other.Scale &&
           Name == other.Name && Owner == other.Owner && FontPixels == other.FontPixels &&
           Alpha == other.Alpha && Alignment == other.Alignment && RichText == other.RichText &&
           Wrap == other.Wrap && Bold == other.Bold && RectPixels == other.RectPixels;
}

// Hands out the next entry reset to defaults, so no field of an older frame can leak into a
// comparison. The reference holds only until the next call, which may grow the vector.
FrameRecorder::Command& FrameRecorder::Next() {
    if (_count == _frame.size())
        _frame.emplace_back();
    Command& command = _frame[_count++];
    std::string name = std::move(command.Name);  // keeps its buffer
    name.clear();
    command = Command{};
    command.Name = std::move(name);
    return command;
}

void FrameRecorder::Clear(Color colour) {
    Command& c = Next();
    c.What = Kind::Clear;
    c.Colour = colour;
}

void FrameRecorder::FillRect(Vec2 min, Vec2 max, Color colour) {
    Command& c = Next();
    c.What = Kind::Fill;
    c.Colour = colour;
    c.Where.Corners[0] = min;
    c.Where.Corners[2] = max;
}

void FrameRecorder::DrawSprite(const Sprite& sprite, const Quad& quad, Color tint,
                               float sliceScale) {
    Command& c = Next();
    c.What = Kind::Sprite;
    c.Colour = tint;
    c.Where = quad;
    c.Scale = sliceScale;
    c.Name.assign(sprite.Name);
}

void FrameRecorder::DrawText(const TextDraw& text) {
    Command& c = Next();
    c.What = Kind::Text;
    c.Colour = text.Colour;
    c.Where = text.Placement;
    // Copied because TextDraw::Text is only a view, while the entry is read again at Present and
    // in the following frames.
    c.Name.assign(text.Text);
    c.Owner = text.Owner;
    c.FontPixels = text.FontPixels;
    c.Alpha = text.Alpha;
    c.Alignment = text.Alignment;
    c.RichText = text.RichText;
    c.Wrap = text.Wrap;
    c.Bold = text.Bold;
    c.RectPixels = text.RectPixels;
}

void FrameRecorder::Replay() {
    if (_replayed)
        return;
    _replayed = true;
    Sprite sprite;
    for (std::size_t i = 0; i < _count; ++i) {
        const Command& c = _frame[i];
        switch (c.What) {
            case Kind::Clear:
                _target.Clear(c.Colour);
                break;
            case Kind::Fill:
                _target.FillRect(c.Where.Corners[0], c.Where.Corners[2], c.Colour);
                break;
            case Kind::Sprite:
                sprite.Name = c.Name;
                _target.DrawSprite(sprite, c.Where, c.Colour, c.Scale);
                break;
            case Kind::Text: {
                TextDraw text;
                text.Owner = c.Owner;
                text.Text = c.Name;
                text.FontPixels = c.FontPixels;
                text.Colour = c.Colour;
                text.Alpha = c.Alpha;
                text.Alignment = c.Alignment;
                text.RichText = c.RichText;
                text.Wrap = c.Wrap;
                text.Bold = c.Bold;
                text.RectPixels = c.RectPixels;
                text.Placement = c.Where;
                _target.DrawText(text);
                break;
            }
        }
    }
}

Result<void> FrameRecorder::SaveScreenshot(const std::string& path) {
    Replay();
    return _target.SaveScreenshot(path);
}

bool FrameRecorder::RepeatLast(DrawMark begin, DrawMark end) {
    // Marks are positions in the frame just before this one. They also fit _shown, because that
    // frame was either painted and swapped into it or found equal to it. After a replay nothing
    // more can be added to the picture, so the caller is refused.
    if (!_haveShown || _replayed || begin.Frame + 1 != _serial || end.Frame != begin.Frame ||
        begin.Call > end.Call || end.Call > _shownCount)
        return false;
    // If the last frame matched, _frame still holds its calls from _count onward, so moving _count
    // past the range is enough. Only one such range is tracked per frame; later ones are copied
    // below.
    if (_mirrorsShown && begin.Call == _count && _repeatedBegin == _repeatedEnd) {
        // Nothing recorded since overwrote them: the calls are still there.
        _repeatedBegin = _count;
        _count = _repeatedEnd = end.Call;
        return true;
    }
    for (std::size_t i = begin.Call; i < end.Call; ++i)
        Next() = _shown[i];
    return true;
}

bool FrameRecorder::SameAsShown() const {
    if (!_haveShown || _count != _shownCount)
        return false;
    auto at = [](const std::vector<Command>& calls, std::size_t i) {
        return calls.begin() + static_cast<std::ptrdiff_t>(i);
    };
    // Skips the range repeated in place, which sits at the same indices in both lists. With 10
    // calls and a range of 2 to 8, only calls 0, 1, 8 and 9 are compared.
    return std::equal(at(_frame, 0), at(_frame, _repeatedBegin), at(_shown, 0)) &&
           std::equal(at(_frame, _repeatedEnd), at(_frame, _count), at(_shown, _repeatedEnd));
}

void FrameRecorder::Present() {
    const bool same = SameAsShown();
    // A replayed frame has already been drawn on the target, so it must be presented even if it
    // matches.
    _lastDrawn = _replayed || !same || !_target.ShowsLastFrame();
    if (_lastDrawn) {
        Replay();
        _target.Present();
        // Swapping keeps both lists' entries and string buffers for reuse.
        std::swap(_frame, _shown);
        _shownCount = _count;
        _haveShown = true;
        _mirrorsShown = false;
    } else {
        _mirrorsShown = true;
    }
    _count = 0;
    _repeatedBegin = _repeatedEnd = 0;
    _replayed = false;
    ++_serial;
}

}  // namespace Platform
