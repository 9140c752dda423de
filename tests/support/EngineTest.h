#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace TestSupport {

/// A fresh engine on a manual clock with one empty scene loaded, and quiet logging.
class EngineTest : public ::testing::Test {
public:
    EngineTest() : Engine(MakeDef()) {
        Platform::Log::SetStderr(false);
        Engine.Scenes().Register("Test", [](Platform::Scene&) {});
        Engine.Start();
    }
    ~EngineTest() override { Platform::Log::SetStderr(true); }

    static Platform::EngineDef MakeDef() {
        Platform::EngineDef def;
        def.ManualClock = true;
        return def;
    }

protected:
    Platform::Scene& ActiveScene() { return *Engine.Scenes().ActiveScene(); }
    /// Steps frames of `step` seconds until `seconds` have passed.
    void StepFor(float seconds, float step = 0.1f) {
        for (float t = 0.f; t + 1e-4f < seconds; t += step)
            Engine.Step(step);
    }

    std::vector<std::string> journal;  // before Engine: components write to it while it tears down
    Platform::Engine Engine;
};

/// A component that writes each lifecycle call it gets, as "name.Call", into a shared journal.
class Recorder : public Platform::Component {
public:
    Recorder(std::vector<std::string>& journal, std::string name)
        : _journal(journal), _name(std::move(name)) {}

    void Construct() override { Write("Construct"); }
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void FixedUpdate() override { ++FixedUpdates; }
    void Update() override { Write("Update"); }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Write(focus ? "Focus" : "Unfocus"); }
    void OnApplicationPause(bool paused) override { Write(paused ? "Pause" : "Resume"); }

    int FixedUpdates = 0;

private:
    void Write(const char* call) { _journal.push_back(_name + "." + call); }
    std::vector<std::string>& _journal;
    std::string _name;
};

}  // namespace TestSupport
