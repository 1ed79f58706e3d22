/*
 * Draws the hub's city picker either as a turning globe or as a scrolled list, keeping the chosen
 * mode as a hub text setting. Server updates fill m_cities; globe positions are cached in
 * m_placements for one rotation step and rebuilt when the step, the number of cities or the
 * gadget's size changes, or when m_placedStep is set to -1. While something moves, Tick calls Step
 * once every kStepMs: the globe turns toward a target step or away from the pointer's edge, the
 * hover flash shrinks and the marker pulse swings. A click on a city sends its id to the hub
 * session.
 */
#include "hub/views/Planet.h"

#include "device/DeviceFont.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vt2 {

namespace {

// The angle arithmetic of the markers and of the globe pictures' art.
constexpr double kPi = 3.1415927;
// A click or hover within 30 pixels of a marker picks it (30 squared is 900).
constexpr int kPickRange = 900; // squared pixels
constexpr int kPulseTop = 127;
constexpr int kListFont = 6;
constexpr int kHeaderFont = 7;
constexpr int kNameRoom = 130;

// Example: Wrap(-5, 60) is 55, because -5 % 60 keeps the sign of the dividend and is then lifted
// by the period.
int Wrap(long long value, int period) {
    const long long m = value % period;
    return static_cast<int>(m < 0 ? m + period : m);
}

int ClampToInt(long long v) {
    // Far enough outside any screen that arithmetic on it cannot overflow.
    constexpr long long kLimit = 1 << 24;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Keeps colour sums such as 96 plus the pulse inside a channel's range.
uint8_t Channel(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// 0 means the font has no device; RowHeight falls back to a fixed height then.
int HeightOf(const Font& font) {
    const DeviceFont* device = font.Device();
    return device != nullptr ? device->CellHeight() + device->Leading() : 0;
}

// Without a hub or a session the message is dropped without notice.
void Send(int name, std::initializer_list<std::string_view> fields) {
    HubApplication* hub = HubApplication::Hub();
    HubSession* session = hub != nullptr ? hub->Session() : nullptr;
    if (session != nullptr) {
        session->SendMessage(name, fields);
    }
}

// A chevron pointing up or down, its tip dy pixels from the centre row cy.
void Chevron(int x, int cy, bool up) {
    const int tip = up ? cy - 2 : cy + 2;
    const int foot = up ? cy + 2 : cy - 2;
    // Each stroke is drawn twice, the copy shifted one pixel against the direction the chevron
    // points, for a two-pixel-thick chevron.
    for (int t = 0; t < 2; ++t) {
        Line(x + 3, foot + (up ? t : -t), x + 7, tip + (up ? t : -t));
        Line(x + 8, tip + (up ? t : -t), x + 12, foot + (up ? t : -t));
    }
}

// A black box with a brighter frame and yellow chevrons when enabled, darker frame and grey
// chevrons when not; a page arrow stacks two chevrons 5 pixels apart.
void Arrow(int x, int y, bool up, bool page, bool enabled) {
    SetColor(0, 0, 0);
    FillRect(x, y, x + VT2HPlanet::kArrowSize, y + VT2HPlanet::kArrowSize);
    if (enabled) {
        SetColor(128, 64, 0);
    } else {
        SetColor(64, 64, 0);
    }
    FrameRect(x, y, x + VT2HPlanet::kArrowSize, y + VT2HPlanet::kArrowSize);
    if (enabled) {
        SetColor(255, 255, 0);
    } else {
        SetColor(128, 128, 128);
    }
    const int cy = y + VT2HPlanet::kArrowSize / 2 - 1;
    if (page) {
        Chevron(x, cy - 2, up);
        Chevron(x, cy + 3, up);
    } else {
        Chevron(x, cy, up);
    }
}

} // namespace

VT2HPlanet::VT2HPlanet() : Gadget("Planet") {
    const std::optional<std::string> mode = HubApplication::ReadHubText(kSetting);
    // A saved text starting with 'L' means the list; anything else, or no setting, means the
    // globe.
    m_mode = mode && !mode->empty() && (*mode)[0] == 'L' ? kList : kGlobe;
    for (int i = 0; i < kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "PLANET%04d.jpg", i);
        // A picture that fails to load stays null; DrawGlobe fills black for that step instead.
        m_pictures[static_cast<size_t>(i)] = LoadImage(name);
    }
    m_globeIcon = LoadImage("planetglobe.bmp");
    m_listIcon = LoadImage("planetlist.bmp");
    // A view built again after a game keeps the city the player had.
    if (const HubApplication* hub = HubApplication::Hub()) {
        m_selected = hub->SelectedCity();
    }
}

// ---------------------------------------------------------------------------
// Cities

int VT2HPlanet::FindCity(int id) const {
    for (size_t i = 0; i < m_cities.size(); ++i) {
        if (m_cities[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void VT2HPlanet::UpdateCity(int id, std::string_view name, int players, int value, int longitude, int polar) {
    // The name stops at its first NUL byte; without one, find returns npos and substr keeps the
    // whole name.
    PlanetCity city{id, std::string(name.substr(0, name.find('\0'))), players, value, longitude, polar};
    const int index = FindCity(id);
    if (index >= 0) {
        m_cities[static_cast<size_t>(index)] = std::move(city);
    } else {
        m_cities.push_back(std::move(city));
    }
    // A replaced city may have new coordinates while the count stays the same, so the cache is
    // forced to rebuild.
    m_placedStep = -1;
    Invalidate();
}

void VT2HPlanet::RemoveCity(int id) {
    const int index = FindCity(id);
    if (index < 0) {
        return;
    }
    // The last city is moved into the freed slot, so the order of m_cities is not kept.
    const int last = static_cast<int>(m_cities.size()) - 1;
    if (index != last) {
        m_cities[static_cast<size_t>(index)] = std::move(m_cities.back());
    }
    m_cities.pop_back();
    // A hover on the moved city follows it. Example: with 5 cities, removing index 1 while index 4
    // is hovered moves that city to 1 and the hover with it.
    if (m_hovered == index) {
        m_hovered = -1;
        m_flash = 0;
    } else if (m_hovered == last) {
        m_hovered = index;
    }
    // Clamps the first list row again for the shorter list.
    ScrollTo(m_firstRow);
    m_placedStep = -1;
    Invalidate();
}

void VT2HPlanet::ClearCities() {
    m_cities.clear();
    m_hovered = -1;
    m_flash = 0;
    m_firstRow = 0;
    m_placedStep = -1;
    Invalidate();
}

void VT2HPlanet::SelectCity(int id) {
    m_selected = id;
    Invalidate();
}

void VT2HPlanet::SetHomeCity(int id) {
    m_home = id;
    Invalidate();
}

int VT2HPlanet::SelectedCityValue() const {
    const int index = FindCity(m_selected);
    return index >= 0 ? m_cities[static_cast<size_t>(index)].value : -1;
}

void VT2HPlanet::SetMode(int mode) {
    // Any value other than kList selects the globe.
    m_mode = mode == kList ? kList : kGlobe;
    HubApplication::WriteHubText(kSetting, m_mode == kList ? "L" : "P");
    if (m_mode == kList) {
        // The list has no pointer tracking, so stale pointer and hover state would keep Animating
        // true.
        m_pointerX = -1;
        m_pointerY = -1;
        m_hovered = -1;
        m_flash = 0;
    }
    m_elapsed = 0;
    Invalidate();
}

// ---------------------------------------------------------------------------
// Projection and hit testing

VT2HPlanet::Placement VT2HPlanet::Place(const PlanetCity& city, int step) const {
    // A city at or beyond kFixedPosition in either coordinate sits at a fixed screen point, x from
    // polar less 1000 and y from longitude less 1000, and is always shown.
    if (city.longitude >= kFixedPosition || city.polar >= kFixedPosition) {
        return {true, ClampToInt(static_cast<long long>(city.polar) - 1000),
                ClampToInt(static_cast<long long>(city.longitude) - 1000)};
    }
    // Each step adds 6 degrees of longitude. Example: longitude 90 at step 5 gives 90 + 30 = 120
    // degrees.
    double theta = (static_cast<double>(city.longitude) + 6.0 * step) * kPi / 180.0;
    if (theta > 2 * kPi) {
        theta -= 2 * kPi;
    }
    const double phi = static_cast<double>(city.polar) * kPi / 180.0;
    const double x = std::trunc(std::sin(phi) * std::sin(theta) * kRadius);
    const double y = std::trunc(std::cos(phi) * kRadius);
    // A marker shows when cos(theta) is positive, the half of the globe facing the viewer; cities
    // within 0.05 radians of a pole show at any angle.
    const bool front = (theta > -kPi / 2 && theta < kPi / 2) || (theta > 3 * kPi / 2 && theta <= 5 * kPi / 2);
    const bool pole = std::fabs(phi) < 0.05 || std::fabs(phi - kPi) < 0.05;
    return {front || pole, Width() / 2 - 1 + static_cast<int>(x), Height() / 2 - 1 + static_cast<int>(y)};
}

const std::vector<VT2HPlanet::Placement>& VT2HPlanet::Placements() {
    // Recomputed for every city when the step moved or cities were added or removed.
    if (m_placedStep != m_step || m_placements.size() != m_cities.size()) {
        m_placements.resize(m_cities.size());
        for (size_t i = 0; i < m_cities.size(); ++i) {
            m_placements[i] = Place(m_cities[i], m_step);
        }
        m_placedStep = m_step;
    }
    return m_placements;
}

void VT2HPlanet::OnMoved() {
    // A new size moves the globe's centre, so cached positions are dropped.
    m_placedStep = -1;
    Gadget::OnMoved();
}

// Picks the nearest visible marker strictly closer than kPickRange; on a tie the lower index
// stays, and an exact hit ends the search.
int VT2HPlanet::HitTest(int x, int y) {
    const std::vector<Placement>& placed = Placements();
    int best = -1;
    long long bestDistance = kPickRange;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i].visible) {
            continue;
        }
        const long long dx = static_cast<long long>(placed[i].x) - x;
        const long long dy = static_cast<long long>(placed[i].y) - y;
        const long long distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
            if (distance == 0) {
                break;
            }
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Animation

int VT2HPlanet::FrontStep() const {
    const int index = FindCity(m_selected);
    // Cities at fixed positions (longitude 1000 or more) give no step to turn to.
    if (index < 0 || m_cities[static_cast<size_t>(index)].longitude >= 1000) {
        return -1;
    }
    const long long longitude = m_cities[static_cast<size_t>(index)].longitude;
    // The step that brings the selected city to the centre line. Example: longitude 90 gives 60 -
    // 15 = 45 before wrapping, and 90 + 6 * 45 = 360 degrees, where sin(theta) and so the marker's
    // x offset are 0.
    return Wrap(60 - longitude * 60 / 360, kSteps);
}

bool VT2HPlanet::Animating() const {
    if (m_mode != kGlobe) {
        return false;
    }
    // Any turning, pending target, pointer over the globe or running flash keeps the animation
    // going.
    if (m_direction != 0 || m_target >= 0 || m_pointerX >= 0 || m_flash > 0) {
        return true;
    }
    const int front = FrontStep();
    return front >= 0 && front != m_step;
}

void VT2HPlanet::Tick(uint32_t elapsedMs) {
    if (!Animating()) {
        m_elapsed = 0;
        return;
    }
    // Elapsed time builds up over several ticks until a whole step is due.
    m_elapsed += elapsedMs;
    if (m_elapsed < kStepMs) {
        return;
    }
    m_elapsed -= kStepMs;
    // Still more than one step behind after taking one, the remainder is dropped. Example: 2.5
    // steps' worth elapsed leaves 1.5 after the subtraction, which is reset to 0, so no burst of
    // catch-up steps follows.
    if (m_elapsed > kStepMs) {
        m_elapsed = 0;
    }
    Step();
}

void VT2HPlanet::Step() {
    const int oldStep = m_step;
    const int oldHovered = m_hovered;
    const int oldFlash = m_flash;

    m_step = Wrap(static_cast<long long>(m_step) + m_direction, kSteps);
    if (m_target < 0) {
        m_direction = 0;
    } else if (m_step != m_target) {
        // Turns the short way round: when the step is fewer than 30 steps past the target it goes
        // back. Example: step 10, target 5 gives Wrap(5) = 5, so the direction is -1.
        m_direction = Wrap(static_cast<long long>(m_step) - m_target, kSteps) < 30 ? -1 : 1;
    } else {
        m_direction = 0;
        m_target = -1;
    }
    if (m_flash > 0) {
        --m_flash;
    }
    // The pulse swings by 10 per step between 0 and kPulseTop, reversing at each end.
    m_pulse += m_pulseStep;
    if (m_pulse < 0) {
        m_pulse = 0;
        m_pulseStep = 10;
    } else if (m_pulse > kPulseTop) {
        m_pulse = kPulseTop;
        m_pulseStep = -10;
    }

    // With no pointer the globe heads for the selected city; with a pointer, the hover is tracked
    // and the pointer's edge steers, replacing any direction set above.
    if (m_pointerX < 0) {
        const int front = FrontStep();
        if (front >= 0) {
            m_target = front == m_step ? -1 : front;
        }
    } else {
        const int hovered = HitTest(m_pointerX, m_pointerY);
        if (hovered != m_hovered) {
            m_hovered = hovered;
            m_flash = hovered >= 0 ? kFlashStart : 0;
        }
        const int edge = Width() / 8;
        // Pointer in the left eighth turns +1, in the right eighth -1. Example: a width of 400
        // gives edges at x below 50 and at 350 or more.
        m_direction = m_pointerX < edge ? 1 : m_pointerX >= Width() - edge ? -1 : 0;
    }

    // The pulse shows on every marker, so any city on the globe means a repaint.
    if (m_step != oldStep || m_hovered != oldHovered || m_flash != oldFlash || !m_cities.empty()) {
        Invalidate();
    }
}

// ---------------------------------------------------------------------------
// Input

void VT2HPlanet::MouseMove(int x, int y) {
    if (m_mode == kGlobe) {
        m_pointerX = x;
        m_pointerY = y;
    }
}

void VT2HPlanet::MouseLeave() {
    Gadget::MouseLeave();
    m_pointerX = -1;
    m_pointerY = -1;
    if (m_hovered >= 0 || m_flash > 0) {
        m_hovered = -1;
        m_flash = 0;
        Invalidate();
    }
}

void VT2HPlanet::MouseDown(int x, int y, int buttons) {
    // The mode button is tested first, in either mode.
    if (kModeButton.Contains(x, y)) {
        SetMode(m_mode == kGlobe ? kList : kGlobe);
        return;
    }
    if (m_mode == kGlobe) {
        GlobeClick(x, y, buttons);
    } else {
        ListClick(x, y, buttons);
    }
}

void VT2HPlanet::ChooseCity(int index, int buttons) {
    if (index < 0 || index >= static_cast<int>(m_cities.size())) {
        return;
    }
    // Button value 2 sends kMsgG; every other value sends kMsgAv.
    Send(buttons == 2 ? kMsgG : kMsgAv, {std::to_string(m_cities[static_cast<size_t>(index)].id)});
}

void VT2HPlanet::GlobeClick(int x, int y, int buttons) {
    // The hover follows the pointer only every 50 ms; a click goes where it lands.
    m_pointerX = x;
    m_pointerY = y;
    const int hovered = HitTest(x, y);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        m_flash = hovered >= 0 ? kFlashStart : 0;
        Invalidate();
    }
    if (m_hovered >= 0) {
        ChooseCity(m_hovered, buttons);
    }
    // Checked even when no city was hit, so clicking on the globe's surface can report a home
    // position.
    if (m_home != -1 && m_home == m_selected) {
        ReportHomePosition(x, y);
    }
}

// Reverses Place for a click inside the globe's radius: phi from the vertical offset, theta from
// the horizontal offset over that latitude's ring, less the current rotation. asin yields only
// -90..90 degrees, the half facing the viewer. Example: a click on the centre gives phi 90, theta
// 0, so polar 90 and longitude -6 * step wrapped into 0..359.
void VT2HPlanet::ReportHomePosition(int x, int y) {
    const double dx = x - (Width() / 2 - 1);
    const double dy = y - (Height() / 2 - 1);
    if (dx * dx + dy * dy > static_cast<double>(kRadius) * kRadius) {
        return;
    }
    const double phi = std::acos(std::clamp(dy / kRadius, -1.0, 1.0));
    const double ring = std::sin(phi) * kRadius;
    const double theta = ring > 1e-6 ? std::asin(std::clamp(dx / ring, -1.0, 1.0)) : 0.0;
    const int longitude = Wrap(std::lround(theta * 180.0 / kPi) - 6LL * m_step, 360);
    const int polar = static_cast<int>(std::clamp(std::lround(phi * 180.0 / kPi), 0L, 180L));
    Send(kMsgAMv, {std::to_string(m_home), std::to_string(longitude), std::to_string(polar)});
}

int VT2HPlanet::RowHeight() {
    const int height = HeightOf(Font(kListFont));
    // Without the font the rows keep the size they would have with it.
    return (height > 0 ? height : 15) + 2;
}

int VT2HPlanet::RowCount() {
    const int room = Height() - 40 - kListTop;
    if (room <= 0) {
        return 0;
    }
    const int rowHeight = RowHeight();
    // Rounding up counts a partly shown last row. Example: 100 pixels of room with 17-pixel rows
    // gives 116 / 17 = 6 rows.
    return (room + rowHeight - 1) / rowHeight;
}

void VT2HPlanet::ScrollTo(int firstRow) {
    const int count = static_cast<int>(m_cities.size());
    // Example: 10 cities and 6 rows let the first row go up to 5.
    const int last = std::max(0, count - RowCount() + 1);
    const int clamped = std::clamp(firstRow, 0, last);
    if (clamped != m_firstRow) {
        m_firstRow = clamped;
        Invalidate();
    }
}

void VT2HPlanet::ListClick(int x, int y, int buttons) {
    const int rows = RowCount();
    // A click in the row area returns even past the last row; ChooseCity ignores an index beyond
    // the last city.
    if (x >= 0 && x <= kRowRight - 1 && y >= kListTop) {
        const int row = (y - kListTop) / RowHeight();
        if (row < rows) {
            ChooseCity(m_firstRow + row, buttons);
        }
        return;
    }
    if (x < kArrowX || x >= kArrowX + kArrowSize) {
        return;
    }
    if (y >= kPageUpY && y < kPageUpY + kArrowSize) {
        // A page moves one row less than the rows shown, so one row stays in view.
        ScrollTo(m_firstRow - (rows - 1));
    } else if (y >= kLineUpY && y < kLineUpY + kArrowSize) {
        ScrollTo(m_firstRow - 1);
    } else if (y >= kLineDownY && y < kLineDownY + kArrowSize) {
        ScrollTo(m_firstRow + 1);
    } else if (y >= kPageDownY && y < kPageDownY + kArrowSize) {
        ScrollTo(m_firstRow + (rows - 1));
    }
}

// ---------------------------------------------------------------------------
// Drawing

void VT2HPlanet::Draw(const Rect& /*clip*/) {
    if (m_mode == kGlobe) {
        DrawGlobe();
    } else {
        DrawList();
    }
    DrawModeButton();
}

void VT2HPlanet::DrawGlobe() {
    // The picture cycles with the rotation step.
    Image* picture = m_pictures[static_cast<size_t>(m_step % kPictures)].get();
    if (picture != nullptr) {
        DrawImage(picture, 0, 0, false);
    } else {
        SetColor(0, 0, 0);
        FillRect(0, 0, Width(), Height());
    }
    // All visible markers first, then the selected one again and the hovered one last, so those
    // two end up on top.
    const std::vector<Placement>& placed = Placements();
    for (size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].visible) {
            DrawMarker(m_cities[i], static_cast<int>(i), placed[i]);
        }
    }
    const int selected = FindCity(m_selected);
    if (selected >= 0 && placed[static_cast<size_t>(selected)].visible) {
        DrawMarker(m_cities[static_cast<size_t>(selected)], selected, placed[static_cast<size_t>(selected)]);
    }
    if (m_hovered >= 0 && m_hovered < static_cast<int>(placed.size()) &&
        placed[static_cast<size_t>(m_hovered)].visible) {
        const Placement& at = placed[static_cast<size_t>(m_hovered)];
        DrawMarker(m_cities[static_cast<size_t>(m_hovered)], m_hovered, at);
        if (m_flash > 0) {
            SetColor(255, 0, 0);
            // The red ring's radius is the flash count, shrinking by 1 per step.
            EllipseAt(at.x, at.y, m_flash, m_flash);
        }
    }
    DrawHeader();
}

void VT2HPlanet::DrawMarker(const PlanetCity& city, int /*index*/, const Placement& at) {
    const int x = at.x;
    const int y = at.y;
    // A city that is both home and selected is drawn in the home colours.
    const bool home = city.id == m_home && m_home != -1;
    const bool selected = city.id == m_selected && m_selected != -1;
    if (home || selected) {
        if (home) {
            // Home markers fade from red toward white with the pulse; pulse 127 gives 158 on the
            // green and blue channels.
            const int grey = m_pulse * 5 / 4;
            SetColor(255, Channel(grey), Channel(grey));
        } else {
            SetColor(Channel(m_pulse), Channel(m_pulse), 255);
        }
        FillRect(x - 2, y - 2, x + 3, y + 3);
        Line(x, y - 4, x, y - 8);
        Line(x, y + 4, x, y + 8);
        Line(x - 4, y, x - 8, y);
        Line(x + 4, y, x + 8, y);
        return;
    }
    // Cities with players get a white square with a pulsing grey centre; empty ones a black square
    // with a white centre.
    if (city.players > 0) {
        SetColor(255, 255, 255);
        FillRect(x - 1, y - 1, x + 2, y + 2);
        const uint8_t centre = Channel(96 + m_pulse);
        SetColor(centre, centre, centre);
    } else {
        SetColor(0, 0, 0);
        FillRect(x - 1, y - 1, x + 2, y + 2);
        SetColor(255, 255, 255);
    }
    PutPixel(x, y);
}

void VT2HPlanet::DrawHeader() {
    // The header names the hovered city, or else the selected one; with neither it is left out.
    int index = m_hovered >= 0 && m_hovered < static_cast<int>(m_cities.size()) ? m_hovered : -1;
    if (index < 0) {
        index = FindCity(m_selected);
    }
    if (index < 0) {
        return;
    }
    const PlanetCity& city = m_cities[static_cast<size_t>(index)];
    const Font font(kHeaderFont);
    if (!font.Use()) {
        return;
    }
    // White, with a dark rim so it reads over the clouds.
    const Colour white{255, 255, 255};
    const Colour rim{0, 0, 0};
    DrawOutlinedText((Width() - TextWidth(city.name)) / 2, 2, city.name, white, rim);
    std::string count;
    if (city.players == 0) {
        count = "Empty";
    } else if (city.players == 1) {
        count = "1 Player";
    } else {
        count = std::to_string(city.players) + " Players";
    }
    DrawOutlinedText((Width() - TextWidth(count)) / 2, 2 + HeightOf(font), count, white, rim);
}

void VT2HPlanet::DrawList() {
    SetColor(0, 0, 0);
    FillRect(0, 0, Width(), Height());
    const Font font(kListFont);
    const int rows = RowCount();
    const int rowHeight = RowHeight();
    const int count = static_cast<int>(m_cities.size());
    if (font.Use()) {
        const int fontHeight = HeightOf(font);
        const int dotsWidth = TextWidth("...");
        int y = kListTop;
        // Stops at the rows that fit or at the last city, whichever comes first.
        for (int row = 0; row < rows && m_firstRow + row < count; ++row, y += rowHeight) {
            const PlanetCity& city = m_cities[static_cast<size_t>(m_firstRow + row)];
            const bool selected = city.id == m_selected && m_selected != -1;
            if (selected) {
                SetColor(64, 64, 64);
                FillRect(0, y - 1, kRowRight + 1, y + fontHeight + 1);
                SetColor(255, 255, 0);
                FrameRect(0, y - 1, kRowRight + 1, y + fontHeight + 1);
                SetColor(255, 255, 255);
            } else {
                SetColor(128, 255, 128);
            }
            std::string players;
            // Counts above 999 show as "+++", zero or less as "-".
            if (city.players <= 0) {
                players = "-";
            } else if (city.players > 999) {
                players = "+++";
            } else {
                players = std::to_string(city.players);
            }
            // Centres the count in a 20-pixel column that starts at x = 1.
            DrawText((20 - TextWidth(players)) / 2 + 1, y, players);
            if (TextWidth(city.name) <= kNameRoom) {
                DrawText(23, y, city.name);
            } else {
                int n = static_cast<int>(city.name.size());
                // Shortens the name one byte at a time until it plus "..." fits kNameRoom; if no
                // prefix fits, only "..." is drawn.
                while (n > 0 && TextWidthN(city.name, n) + dotsWidth > kNameRoom) {
                    --n;
                }
                DrawText(23, y, city.name.substr(0, static_cast<size_t>(n)) + "...");
            }
        }
    }
    const bool canGoUp = m_firstRow > 0;
    // Down stays enabled while a city lies at or beyond the rows shown.
    const bool canGoDown = m_firstRow + rows < count;
    Arrow(kArrowX, kPageUpY, true, true, canGoUp);
    Arrow(kArrowX, kLineUpY, true, false, canGoUp);
    Arrow(kArrowX, kLineDownY, false, false, canGoDown);
    Arrow(kArrowX, kPageDownY, false, true, canGoDown);
}

void VT2HPlanet::DrawModeButton() {
    const Rect& b = kModeButton;
    // The icon shows the current mode; a missing icon leaves a black box.
    Image* icon = m_mode == kGlobe ? m_globeIcon.get() : m_listIcon.get();
    if (icon != nullptr) {
        DrawImage(icon, b.left, b.top, false);
    } else {
        SetColor(0, 0, 0);
        FillRect(b.left, b.top, b.right, b.bottom);
    }
    SetColor(64, 64, 128);
    // The frame sits one pixel outside the button's rectangle.
    FrameRect(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
}

} // namespace vt2
