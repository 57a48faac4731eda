/*
 * Maps a number to player calls: the protected marker becomes one background sound, any other
 * number a step list handed over whole.
 */
#include "core/number_announcer.h"

#include "core/caller_id_scanner.h"

#include <vector>

namespace ringlova {

void NumberAnnouncer::Announce(const std::string& number) {
    if (number == kProtectedNumber) {
        player_.SetFileName(kProtectedSoundFile);
        player_.Open();
        player_.Play();  // in the background: the call goes on at once
        return;
    }
    PlayDigits(number);
}

void NumberAnnouncer::PlayDigits(const std::string& number) {
    std::vector<SoundStep> steps;
    steps.reserve(number.size());
    for (char c : number) {
        if (c == ' ') {
            steps.push_back({{}, kBlankPause});
        } else {
            // The pause stays at zero; the non-empty name makes this a file step.
            steps.push_back({std::string(1, c) + ".wav"});
        }
    }
    player_.PlaySequence(steps);
}

}  // namespace ringlova
