#pragma once
// A media player that plays nothing: the benchmarks measure everything but sound.

#include "core/media_player.h"

#include <string>

namespace ringlova::bench {

class SilentPlayer final : public IMediaPlayer {
public:
    void SetFileName(const std::string&) override {}
    void Open() override {}
    void SetWait() override {}
    int Play() override { return 0; }
};

}  // namespace ringlova::bench
