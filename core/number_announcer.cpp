#include "core/number_announcer.h"

#include "core/caller_id_scanner.h"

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
    for (char c : number) {
        if (c == ' ') {
            player_.Pause(kBlankPause);
            continue;
        }
        player_.SetFileName(std::string(1, c) + ".wav");
        player_.Open();
        player_.SetWait();
        player_.Play();  // a sound that will not play is passed over
    }
}

}  // namespace ringlova
