#pragma once
// A media player that plays nothing and records what it was asked to open.

#include "core/media_player.h"

#include <string>
#include <vector>

namespace ringlova::test {

class SilentPlayer final : public IMediaPlayer {
public:
    explicit SilentPlayer(std::vector<std::string>* opened = nullptr) : opened_(opened) {}
    void SetFileName(const std::string& fileName) override { name_ = fileName; }
    void Open() override {
        if (opened_) opened_->push_back(name_);
    }
    void SetWait() override {}
    int Play() override { return 0; }

private:
    std::vector<std::string>* opened_;
    std::string name_;
};

}  // namespace ringlova::test
