#pragma once

// The planet view: the campaign's cities on a slowly turning globe, or as a
// list. The player hovers and clicks cities; a click asks the server for the
// city (or moves the player there), and a click on the globe while the home
// city is selected reports the clicked place on the globe for it.
//
// The globe turns in steps of 6 degrees (60 steps a turn) every 50 ms while
// something moves: a selected city coming round to the front, the pointer at
// the globe's left or right edge, a hovered city's flash. When nothing moves
// the view does no work in its tick and asks for no repaint, so an idle lobby
// sleeps.

#include "framework/Gadget.h"
#include "framework/Image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

struct PlanetCity {
    int id = 0;
    std::string name;
    int players = 0;
    int value = 0;
    // Degrees. A value of kFixedPosition or more in either places the city at
    // a fixed point of the view instead: x = polar angle - 1000, y = longitude - 1000.
    int longitude = 0;
    int polar = 0;
};

class VT2HPlanet : public Gadget {
public:
    static constexpr const char kTypeName[] = "VT2HPlanet";
    static constexpr const char kSetting[] = "PlanetMode";
    static constexpr int kGlobe = 0;
    static constexpr int kList = 1;
    static constexpr int kRadius = 87;
    static constexpr int kSteps = 60;
    static constexpr int kPictures = 30;
    static constexpr uint32_t kStepMs = 50;
    static constexpr int kFixedPosition = 1001;
    static constexpr int kFlashStart = 20;
    static constexpr Rect kModeButton{87, 172, 103, 188};
    // The list's geometry.
    static constexpr int kListTop = 11;
    static constexpr int kRowRight = 154;
    static constexpr int kArrowX = 158;
    static constexpr int kArrowSize = 16;
    static constexpr int kPageUpY = 10;
    static constexpr int kLineUpY = 26;
    static constexpr int kLineDownY = 134;
    static constexpr int kPageDownY = 150;

    // Named "Planet"; the mode comes from the hub setting "PlanetMode".
    VT2HPlanet();

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void Tick(uint32_t elapsedMs) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void OnMoved() override;

    // Replaces the city with that id, or appends it.
    void UpdateCity(int id, std::string_view name, int players, int value, int longitude, int polar);
    // The last city takes the removed one's place.
    void RemoveCity(int id);
    void ClearCities();
    void SelectCity(int id);
    void SetHomeCity(int id);
    // The selected city's value, -1 when no city is selected.
    int SelectedCityValue() const;

    // Globe or list; stores the choice in the hub setting.
    void SetMode(int mode);
    int Mode() const { return m_mode; }

    // Where a city shows at a rotation step, in this view's coordinates.
    struct Placement {
        bool visible = false;
        int x = 0;
        int y = 0;
    };
    Placement Place(const PlanetCity& city, int step) const;
    // The index of the visible city nearest to (x) within 30 pixels, or -1.
    int HitTest(int x, int y);
    // True while the globe has something to move; the tick does nothing otherwise.
    bool Animating() const;

    const std::vector<PlanetCity>& Cities() const { return m_cities; }
    int RotationStep() const { return m_step; }
    int Direction() const { return m_direction; }
    int TargetStep() const { return m_target; }
    int Hovered() const { return m_hovered; }
    int FlashCounter() const { return m_flash; }
    int PulseLevel() const { return m_pulse; }
    int SelectedCity() const { return m_selected; }
    int HomeCity() const { return m_home; }
    int FirstRow() const { return m_firstRow; }
    // The number of list rows that fit, and their height.
    int RowCount();
    int RowHeight();

private:
    int FindCity(int id) const;
    // One 50 ms step of the animation.
    void Step();
    // The step that shows the selected city in front (-1: no city selected,
    // or one at a fixed place).
    int FrontStep() const;
    const std::vector<Placement>& Placements();
    void ChooseCity(int index, int buttons);
    void ReportHomePosition(int x, int y);
    void GlobeClick(int x, int y, int buttons);
    void ListClick(int x, int y, int buttons);
    void ScrollTo(int firstRow);
    void DrawGlobe();
    void DrawMarker(const PlanetCity& city, int index, const Placement& at);
    void DrawHeader();
    void DrawList();
    void DrawModeButton();

    std::vector<PlanetCity> m_cities;
    int m_mode = kGlobe;
    int m_step = 0;
    int m_direction = 0;
    int m_target = -1;
    int m_selected = -1;
    int m_home = -1;
    int m_hovered = -1;
    int m_flash = 0;
    int m_pulse = 0;
    int m_pulseStep = 10;
    int m_pointerX = -1;
    int m_pointerY = -1;
    uint32_t m_elapsed = 0;
    int m_firstRow = 0;
    std::array<std::unique_ptr<Image>, kPictures> m_pictures;
    std::unique_ptr<Image> m_globeIcon;
    std::unique_ptr<Image> m_listIcon;
    // Placements of every city for m_placedStep (-1: to be worked out again).
    std::vector<Placement> m_placements;
    int m_placedStep = -1;
};

} // namespace vt2
