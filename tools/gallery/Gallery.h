#pragma once

// The gadget gallery: one screen showing the toolkit's gadgets, for people
// working on the toolkit to look at and click. Every gadget writes what it
// receives to the event log (standard output, or the file /LOG= names), one
// line per event: "<gadget> <event> [details]".

#include "framework/Gadget.h"
#include "framework/GameApplication.h"

#include <cstdio>
#include <string>

namespace vt2 {

namespace gallery {

// Text in a font of the build (or a loose file of that name) and a colour.
void Label(const char* fontName, Colour colour, int x, int y, const std::string& text);

class GalleryApp : public GameApplication {
public:
    GalleryApp();
    ~GalleryApp() override;

    void HandleOption(const char* name, const char* value) override;
    void Initialise() override;
    void Tick(uint32_t elapsedMs) override;

    // Writes one line to the event log.
    void Log(const std::string& line);

private:
    void BuildScreen();

    std::FILE* m_log = nullptr;
    std::string m_logPath;
    class StatusBar* m_status = nullptr;
};

GalleryApp* App();

} // namespace gallery
} // namespace vt2
