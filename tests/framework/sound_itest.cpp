#include "framework/ApplicationSound.h"
#include "framework/Resource.h"
#include "framework/Sound.h"
#include "tests/device/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vt2 {
namespace {

// The program's own start-up path on a machine without a sound device: SDL
// only offers its silent driver, so sound stays off and the program goes on.
TEST(SoundStartupTest, WithoutASoundDeviceTheProgramRunsSilently) {
    test::TempDir dir;
    test::WriteFile(dir / "click.wav", test::ConstantWav(100, 5, 5));
    ASSERT_TRUE(InitResources(1, 1));
    ASSERT_GE(AddDirectory(dir.Path().string()), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetAudioBackendFactory(nullptr);

    EXPECT_FALSE(SoundStartup(true, false, false));
    EXPECT_FALSE(SoundOn());
    EXPECT_EQ(Play("click.wav", 127, 64, 1, 0), 0u);

    ApplicationSound app;
    app.SetMusicAvailable(true);
    app.AddTrack("click.wav");
    app.SetEffectsEnabled(true);
    app.SetServiceEnabled(true);
    EXPECT_EQ(app.PlaySound("click.wav"), 0u);
    app.PlayMusic(-1, true);
    EXPECT_EQ(app.MusicHandle(), 0u);
    app.Tick(1000);

    SoundShutdown();
    ShutdownResources();
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace vt2
