#pragma once

// Pictures by resource name, converted once to the display's format and
// cached for the whole run.
//
// An Image names a cached picture in one of two forms: a bitmap (drawn with or
// without transparency) or a surface (something one can also draw into;
// copied plainly). The colour key of a picture is the raw value of its
// top-left pixel: drawn with transparency, every pixel of that value is
// skipped. Several Images share one cache entry; none owns it.
//
// When the display goes away every cached picture is released
// (ReleaseDeviceImages). Images keep their names and load their picture again
// when next drawn or asked for it.

#include "device/Codec.h"

#include <memory>
#include <string>
#include <string_view>

namespace vt2 {

class Bitmap;
class Surface;

// Turns one kind of picture file into display-format pictures.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    // Width, height and pixel format without decoding; false when the resource
    // is missing or not a picture of this kind.
    virtual bool GetInfo(const std::string& name, ImageInfo* info) = 0;
    // The whole picture as a display-format bitmap, or null.
    virtual std::unique_ptr<Bitmap> LoadBitmap(const std::string& name, bool keepPalette) = 0;
    // Draws the picture with its top-left corner at (x, y) of a surface.
    virtual bool DrawInto(Surface& surface, const std::string& name, int x, int y, bool keepPalette) = 0;
};

// The loader for a name's extension (the text from its last "."; compared
// exactly, so ".jpg" and ".bmp" in lower case), or null.
ImageLoader* FindImageLoader(std::string_view name);
// Puts a loader in place for an extension such as ".jpg" and returns the one it
// replaces (null loader: the extension gets none).
std::unique_ptr<ImageLoader> SetImageLoader(const std::string& extension,
                                            std::unique_ptr<ImageLoader> loader);

struct CachedPicture;

class Image {
public:
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const std::string& Name() const { return m_name; }
    bool IsSurface() const { return m_asSurface; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t ColorKey() const { return m_colorKey; }

    // The picture, loaded again if the display was lost since; null if that fails.
    const Bitmap* GetBitmap();
    Surface* GetSurface();

    // Images come from LoadImage; the key keeps the constructor its own.
    class Key {
        friend std::unique_ptr<Image> LoadImage(std::string_view name, bool asSurface);
        Key() = default;
    };
    Image(Key, std::string_view name, bool asSurface);

private:
    friend std::unique_ptr<Image> LoadImage(std::string_view name, bool asSurface);
    std::shared_ptr<CachedPicture> Picture();

    std::string m_name;
    bool m_asSurface = false;
    int m_width = 0;
    int m_height = 0;
    uint32_t m_colorKey = 0;
    std::weak_ptr<CachedPicture> m_picture;
};

// The named picture as a bitmap or a surface, or null when no loader takes the
// name or the resource is missing or unreadable. Running out of memory for a
// picture ends the program ("Out of memory").
std::unique_ptr<Image> LoadImage(std::string_view name, bool asSurface = false);
// The whole picture with its top-left corner at (x, y).
void DrawImage(Image* image, int x, int y, bool transparent);
// The part (srcX, srcY, width x height) of the picture at (x, y). Surfaces are
// copied plainly; transparency applies to bitmaps.
void DrawImagePart(Image* image, int x, int y, int srcX, int srcY, int width, int height, bool transparent);
// Deletes the Image (not the cached picture) and clears the caller's pointer.
void FreeImage(std::unique_ptr<Image>& image);

// Releases every cached picture: the display is going away.
void ReleaseDeviceImages();
// Number of pictures in the cache.
size_t CachedImageCount();

} // namespace vt2
