#include "device/Audio.h"
#include "device/AudioMixer.h"

#include "platform/DynamicLibrary.h"
#include "platform/Trace.h"

#include <SDL.h>

#include <cstring>
#include <optional>

namespace vt2 {

namespace {

// ALSA writes its complaints (eight lines for a machine without a sound card,
// twice over) straight to standard error, from inside SDL's attempt to open
// the device and from SDL's device-watching thread, which may get to them
// only later. While SDL's audio is up its error handler is one that says
// nothing; the failure itself is reported once, in the trace.
class QuietAlsa {
public:
    QuietAlsa() {
        // Loaded by name so that the program does not depend on ALSA; when it
        // is not there SDL will not use it either.
        if (m_library.Load("libasound.so.2")) {
            m_setHandler = m_library.Entry<SetHandler>("snd_lib_error_set_handler");
            if (m_setHandler != nullptr) {
                m_setHandler(&Silent);
            }
        }
    }
    ~QuietAlsa() {
        if (m_setHandler != nullptr) {
            m_setHandler(nullptr); // ALSA's own handler again
        }
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                             ...);
    using SetHandler = int (*)(Handler handler);
    static void Silent(const char*, int, const char*, int, const char*, ...) {}

    DynamicLibrary m_library;
    SetHandler m_setHandler = nullptr;
};

// About 23 ms at 22,050 Hz: short enough that a click follows the button at
// once, long enough not to starve on a busy desktop.
constexpr Uint16 kDeviceFrames = 512;

class SdlAudio final : public MixingAudioBackend {
public:
    SdlAudio() = default;
    ~SdlAudio() override {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
        }
        if (m_subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Open() {
        m_quiet.emplace();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Trace("sound: no audio driver (%s); playing nothing\n", SDL_GetError());
            return false;
        }
        m_subsystem = true;
        // SDL's "dummy" driver accepts every request and plays nothing; taking
        // it for a device would hide that the program is silent.
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver == nullptr || std::strcmp(driver, "dummy") == 0) {
            Trace("sound: no audio device (the silent driver); playing nothing\n");
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = kAudioChannels;
        want.samples = kDeviceFrames;
        want.callback = &SdlAudio::Callback;
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the hardware wants, so
        // the mixer always produces exactly the format above.
        SDL_AudioSpec have{};
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            Trace("sound: no audio device (%s: %s); playing nothing\n", driver, SDL_GetError());
            return false;
        }
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Serve() override {
        // A device that went away (a headset unplugged) stops calling back;
        // its voices would report "playing" for ever and hold their handles.
        if (SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED) {
            HaltAll();
        }
    }

protected:
    void Lock() override { SDL_LockAudioDevice(m_device); }
    void Unlock() override { SDL_UnlockAudioDevice(m_device); }

private:
    // Runs on SDL's audio thread, which holds the device lock around the call.
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<SdlAudio*>(userdata);
        const size_t frames = static_cast<size_t>(length) / (kAudioChannels * sizeof(int16_t));
        self->Mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    // Destroyed after the destructor's body has shut SDL's audio (and its
    // threads) down, so ALSA gets its own handler back only then.
    std::optional<QuietAlsa> m_quiet;
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
};

class NullAudio final : public AudioBackend {
public:
    AudioHandle LoadMem(const void*, size_t) override { return 0; }
    AudioHandle LoadCopy(AudioHandle) override { return 0; }
    void Unload(AudioHandle) override {}
    bool Play(AudioHandle, int) override { return false; }
    void Halt(AudioHandle) override {}
    int Status(AudioHandle) override { return kAudioInvalid; }
    void SetVolume(AudioHandle, int, int) override {}
    int MsPosition(AudioHandle) override { return 0; }
    void SetMsPosition(AudioHandle, int) override {}
    void Serve() override {}
};

} // namespace

std::unique_ptr<AudioBackend> OpenSdlAudio() {
    auto audio = std::make_unique<SdlAudio>();
    if (!audio->Open()) {
        return nullptr;
    }
    return audio;
}

std::unique_ptr<AudioBackend> MakeNullAudio() {
    return std::make_unique<NullAudio>();
}

} // namespace vt2
