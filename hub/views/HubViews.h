#pragma once

// The hub's screens as the core sees them: the root gadget of every display,
// the session whose listener hands the server's messages to the screens, and
// the exit dialog and sign-up banner the core asks for. The program's entry
// point gives one of these to the application.

#include "hub/core/HubScreens.h"
#include "hub/download/DownloadClient.h"
#include "hub/download/DownloadReporter.h"
#include "hub/views/HubRoot.h"

namespace vt2 {

class HubApplication;

class HubViews : public HubScreens {
public:
    explicit HubViews(HubApplication& hub);
    // The screens may outlive these (the root goes with the application):
    // the download pop-up lets go of the client first.
    ~HubViews() override;

    Gadget* CreateRoot(int width, int height) override;
    std::unique_ptr<HubSession> CreateSession(std::string endpoint, std::string brand) override;
    bool ShowExitDialog(const std::string& message, int flag) override;
    void ShowSignUp(std::string_view text) override;

    // The one download client of the run; the session hands it the server's
    // download orders.
    DownloadClient& Downloads() { return m_downloads; }

private:
    HubApplication& m_hub;
    // What the screens keep from one root to the next.
    HubScreenMemory m_screenMemory;
    // Reports the downloads' outcomes to the hub server while there is no
    // download pop-up (no screen, or none ordered a download yet).
    PlainDownloadReporter m_downloadReports;
    DownloadClient m_downloads;
};

} // namespace vt2
