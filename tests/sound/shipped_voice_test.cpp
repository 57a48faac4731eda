// The spoken digits the program ships, as generated into the build tree: every
// file reads as sound, and the silence espeak-ng puts around each word has
// been cut, so that ten digits take about 3 s rather than 6.5 s.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>

namespace {

// The length of a sound file in seconds; -1 when it cannot be read as sound.
double Seconds(const std::string& name) {
    SF_INFO info {};
    SNDFILE* file = sf_open((std::string(RINGLOVA_BUILD_DATA_DIR) + "/" + name).c_str(), SFM_READ, &info);
    if (!file) return -1;
    sf_close(file);
    return info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : -1;
}

TEST(ShippedVoiceTest, TenDigitsTakeAboutThreeSeconds) {
    double digits = 0;
    for (char d = '0'; d <= '9'; ++d) {
        const std::string name = std::string(1, d) + ".wav";
        const double length = Seconds(name);
        EXPECT_GT(length, 0.1) << name;
        EXPECT_LT(length, 0.5) << name << ": the silence around the word is still there";
        digits += length;
    }
    EXPECT_GT(digits, 2.0);
    EXPECT_LT(digits, 3.6);
    const double protectedSound = Seconds("skyddat.wav");
    EXPECT_GT(protectedSound, 0.3);
    EXPECT_LT(protectedSound, 1.5);
}

}  // namespace
