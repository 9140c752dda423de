// libFuzzer target: SerializeHelper::Parse of the game-state and the configuration documents.
// Any input must end in a value or an error; a value must write back to text that reads back
// to the very same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/util/SerializeHelper.h"

namespace {

using CoreEngine::Scripts::Utils::SerializeHelper;

template <typename T>
void Check(std::string_view input) {
    auto parsed = SerializeHelper::Parse<T>(input);
    if (!parsed) {
        if (parsed.ErrorText().empty())
            std::abort();  // every error names its problem
        return;
    }
    const std::string written = SerializeHelper::ToString(*parsed.Value());
    auto again = SerializeHelper::Parse<T>(written);
    if (!again) {
        std::fprintf(stderr, "written text does not read back: %s\n%s\n", again.ErrorText().c_str(),
                     written.c_str());
        std::abort();
    }
    if (SerializeHelper::ToString(*again.Value()) != written) {
        std::fprintf(stderr, "round trip changed the text:\n%s\n", written.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>(input);
    Check<CoreEngine::Scripts::Configs::DataHolder>(input);
    Check<CoreEngine::Scripts::Configs::StaticDataHolder>(input);
    return 0;
}
