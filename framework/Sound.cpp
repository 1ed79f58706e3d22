#include "framework/Sound.h"

#include "framework/Resource.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vt2 {

namespace {

// A sound resource, decoded once. Its primary handle plays it whenever that
// handle is free; only overlapping plays need a handle from the pool.
struct Sample {
    SoundHandle primary = 0;
};

struct SoundState {
    bool on = false;
    std::unique_ptr<AudioBackend> backend;
    std::map<std::string, Sample, std::less<>> cache;
    std::array<SoundHandle, kSoundExtraHandles> extra{};
    std::vector<SoundHandle> playing; // started by Play, not yet seen to finish
    AudioBackendFactory factory;
};

SoundState& State() {
    static SoundState state;
    return state;
}

bool Playing(SoundState& s, SoundHandle handle) {
    return s.backend->Status(handle) == kAudioPlaying;
}

const Sample* FindSample(SoundState& s, std::string_view name) {
    if (auto it = s.cache.find(name); it != s.cache.end()) {
        return &it->second;
    }
    auto data = LoadResource(name);
    if (!data) {
        return nullptr;
    }
    const SoundHandle handle = s.backend->LoadMem(data->data(), data->size());
    if (handle == 0) {
        return nullptr;
    }
    // The back end keeps its own decoded copy; the file bytes are not needed again.
    auto [it, inserted] = s.cache.emplace(std::string(name), Sample{handle});
    return &it->second;
}

// A pool slot for one more simultaneous play of the sample, or 0 when every
// slot holds a sound that is still playing. Finished handles met on the way are
// given back to the back end.
SoundHandle TakeExtraHandle(SoundState& s, const Sample& sample) {
    for (SoundHandle& slot : s.extra) {
        if (slot != 0 && !Playing(s, slot)) {
            s.backend->Unload(slot);
            slot = 0;
        }
        if (slot == 0) {
            slot = s.backend->LoadCopy(sample.primary);
            return slot;
        }
    }
    return 0;
}

void Forget(SoundState& s, SoundHandle handle) {
    std::erase(s.playing, handle);
}

} // namespace

void SetAudioBackendFactory(AudioBackendFactory factory) {
    State().factory = std::move(factory);
}

bool SoundStartup(bool on, bool altDigital, bool dls) {
    // One digital output path and no MIDI: the driver choices have nothing to select.
    (void)altDigital;
    (void)dls;
    SoundShutdown();
    SoundState& s = State();
    if (on) {
        s.backend = s.factory ? s.factory() : OpenSdlAudio();
        s.on = s.backend != nullptr;
    }
    if (!s.backend) {
        s.backend = MakeNullAudio();
    }
    return s.on;
}

void SoundShutdown() {
    SoundState& s = State();
    if (s.backend) {
        for (SoundHandle handle : s.playing) {
            s.backend->Unload(handle);
        }
        for (SoundHandle handle : s.extra) {
            s.backend->Unload(handle);
        }
        for (const auto& [name, sample] : s.cache) {
            s.backend->Unload(sample.primary);
        }
    }
    s.playing.clear();
    s.extra.fill(0);
    s.cache.clear();
    s.backend.reset();
    s.on = false;
}

bool SoundOn() {
    return State().on;
}

SoundHandle Play(std::string_view name, int volume, int pan, int loops, int startMs) {
    SoundState& s = State();
    if (!s.on) {
        return 0;
    }
    const Sample* sample = FindSample(s, name);
    if (sample == nullptr) {
        return 0;
    }
    std::erase_if(s.playing, [&](SoundHandle h) { return !Playing(s, h); });
    SoundHandle handle = sample->primary;
    if (Playing(s, handle)) {
        handle = TakeExtraHandle(s, *sample);
        if (handle == 0) {
            return 0;
        }
    }
    s.backend->SetVolume(handle, volume, pan);
    s.backend->SetMsPosition(handle, startMs);
    s.backend->Play(handle, loops);
    // A handle that finished after the sweep above may still be listed.
    if (std::find(s.playing.begin(), s.playing.end(), handle) == s.playing.end()) {
        s.playing.push_back(handle);
    }
    return handle;
}

int Stop(SoundHandle handle) {
    SoundState& s = State();
    if (!s.on || handle == 0) {
        return 0;
    }
    const int position = s.backend->MsPosition(handle);
    s.backend->Halt(handle);
    Forget(s, handle);
    return position;
}

bool IsPlaying(SoundHandle handle) {
    SoundState& s = State();
    return s.on && handle != 0 && Playing(s, handle);
}

int Position(SoundHandle handle) {
    SoundState& s = State();
    return s.on && handle != 0 ? s.backend->MsPosition(handle) : 0;
}

void SetVolume(SoundHandle handle, int volume, int pan) {
    SoundState& s = State();
    if (s.on && handle != 0) {
        s.backend->SetVolume(handle, volume, pan);
    }
}

void SetPosition(SoundHandle handle, int ms) {
    SoundState& s = State();
    if (s.on && handle != 0) {
        s.backend->SetMsPosition(handle, ms);
    }
}

void Service() {
    SoundState& s = State();
    if (s.on) {
        s.backend->Serve();
    }
}

bool SoundPlaying() {
    SoundState& s = State();
    if (!s.on) {
        return false;
    }
    std::erase_if(s.playing, [&](SoundHandle h) { return !Playing(s, h); });
    return !s.playing.empty();
}

} // namespace vt2
