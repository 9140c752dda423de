/*
 * Polls a goal after each update and ends the run through the application's Quit, whose code tells
 * a script what happened. The goal is tested before the clock, so reaching it in the very frame
 * the time runs out still counts. Once either has happened, the watch does nothing more.
 */
#include "apps/bumper/ExitWatch.h"

#include <iostream>

#include "base/Log.h"
#include "platform/render/RenderSystem.h"

ExitWatch::ExitWatch(Def def, Platform::RenderSystem* render)
    : _def(std::move(def)), _render(render) {}

void ExitWatch::AfterUpdate(Platform::Engine& engine) {
    if (_arrived)
        return;
    if (_def.Reached && _def.Reached(engine)) {
        // Set before the screenshot is requested: frames go on until the callback quits, and each
        // would otherwise request another or run into the time-out.
        _arrived = true;
        Platform::Log::Info("ExitWatch: " + _def.Goal + " reached");
        if (_def.Screenshot.empty() || !_render) {
            engine.App().Quit(0);
            return;
        }
        // Drawn in this frame's render pass, after every update of the frame.
        Platform::Engine* owner = &engine;
        const std::string path = _def.Screenshot;
        _render->RequestScreenshot(path, [owner, path](const Platform::Result<void>& written) {
            if (!written)
                std::cerr << "bumper: the screenshot was not written to " << path << ": "
                          << written.ErrorText() << "\n";
            owner->App().Quit(written ? 0 : 1);
        });
        return;
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    if (_def.TimeoutSeconds > 0.0 && elapsed >= _def.TimeoutSeconds) {
        _arrived = true;
        std::cerr << "bumper: timed out after " << _def.TimeoutSeconds << " s"
                  << (_def.Goal.empty() ? std::string() : " waiting for " + _def.Goal) << "\n";
        engine.App().Quit(TimedOut);
    }
}
