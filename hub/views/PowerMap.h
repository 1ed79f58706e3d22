#pragma once

// The power map: the campaign's 9 x 9 sectors coloured by the teams that hold
// them, a strength number per sector, and pod markers at places given in per
// cent of the map. A click on a sector sends the server its column and row.
//
// Owner masks use the team bits red 2, green 4, blue 8, black 1; a sector held
// by several teams is split between them in team order (red, green, blue,
// black), whatever the order of the bits.

#include "framework/Gadget.h"
#include "framework/Image.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vt2 {

class PowerMap : public Gadget {
public:
    static constexpr const char kTypeName[] = "PowerMap";
    static constexpr int kSectors = 9;
    static constexpr int kCells = kSectors * kSectors;

    struct Pod {
        int x = 0; // per cent of the width
        int y = 0; // per cent of the height
        int team = -1;
    };

    // Named "powerMap"; every sector unowned with strength 1, no pods.
    PowerMap();

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void MouseDown(int x, int y, int buttons) override;

    // Row by row, nine a row; sectors beyond the values get owner mask 0 and
    // strength 1, values beyond the 81 sectors are ignored.
    void SetOwners(std::span<const uint8_t> masks);
    void SetStrengths(std::span<const uint8_t> strengths);
    // Places or moves a pod marker.
    void SetPod(int id, int x, int y, int team);
    void RemovePod(int id);
    // Marks one pod (drawn as nested outlines instead of its picture).
    void MarkPod(int id);
    void ClearPods();
    // The picture under the sectors; an empty name removes it. A name that is
    // not a plain file name, or a picture that cannot be loaded, leaves none.
    bool SetBitmap(std::string_view image);

    int Owners(int column, int row) const { return m_owners[Cell(column, row)]; }
    int Strength(int column, int row) const { return m_strengths[Cell(column, row)]; }
    const std::map<int, Pod>& Pods() const { return m_pods; }
    int MarkedPod() const { return m_marked; }
    const Image* Background() const { return m_bitmap.get(); }

private:
    static size_t Cell(int column, int row) {
        return static_cast<size_t>(row) * kSectors + static_cast<size_t>(column);
    }
    void DrawSector(int column, int row);
    void DrawPod(const Pod& pod, bool marked);

    std::array<int, kCells> m_owners{};
    std::array<int, kCells> m_strengths{};
    std::map<int, Pod> m_pods;
    int m_marked = -1;
    bool m_hasMarked = false;
    std::unique_ptr<Image> m_bitmap;
    std::unique_ptr<Image> m_podPicture;
};

} // namespace vt2
