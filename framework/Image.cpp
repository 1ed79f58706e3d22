/*
 * Loads named pictures through a loader picked by the name's extension and keeps each decoded
 * picture in a cache keyed by name, where one entry can hold a Bitmap, a plain Surface or both.
 * LoadImage acquires the entry once to copy its colour key and size into the Image. The Image
 * itself keeps only a weak reference, so after ReleaseDeviceImages empties the cache the next
 * GetBitmap or GetSurface decodes the picture again. Each loader call opens the resource anew and
 * hands the decoder the file with the offset and size where the picture lies.
 */
#include "framework/Image.h"

#include "device/Raster.h"
#include "device/Surface.h"
#include "framework/Fatal.h"
#include "framework/Resource.h"
#include "platform/Trace.h"

#include <map>

namespace vt2 {

struct CachedPicture {
    uint32_t colorKey = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<Bitmap> bitmap;
    std::unique_ptr<Surface> surface;
};

namespace {

// An open resource and its place in the file, closed on leaving the scope.
class OpenedResource {
public:
    // The position is taken at open because the picture may start inside a larger file. When no
    // file opens or ftello fails, the file is closed, so callers only need to check File() for
    // null.
    explicit OpenedResource(const std::string& name) {
        m_file = OpenResource(name, &m_size);
        const off_t position = m_file != nullptr ? ftello(m_file) : -1;
        if (position < 0) {
            Close();
        } else {
            m_offset = static_cast<uint64_t>(position);
        }
    }
    ~OpenedResource() { Close(); }
    OpenedResource(const OpenedResource&) = delete;
    OpenedResource& operator=(const OpenedResource&) = delete;

    std::FILE* File() const { return m_file; }
    uint64_t Offset() const { return m_offset; }
    uint32_t Size() const { return m_size; }

private:
    void Close() {
        if (m_file != nullptr) {
            CloseResource(m_file);
            m_file = nullptr;
        }
    }

    std::FILE* m_file = nullptr;
    uint32_t m_size = 0;
    uint64_t m_offset = 0;
};

// The two loaders differ only in their decoder.
class CodecLoader : public ImageLoader {
public:
    using InfoFunction = bool (*)(std::FILE*, uint64_t, uint32_t, ImageInfo*);
    using DecodeFunction = bool (*)(std::FILE*, uint64_t, uint32_t, Surface&, int, int, bool);

    CodecLoader(InfoFunction info, DecodeFunction decode) : m_info(info), m_decode(decode) {}

    // Opens its own resource, so LoadBitmap opens the resource twice: once here for the size and
    // once in DrawInto.
    bool GetInfo(const std::string& name, ImageInfo* info) override {
        OpenedResource resource(name);
        return resource.File() != nullptr &&
               m_info(resource.File(), resource.Offset(), resource.Size(), info);
    }

    // The surface is sized from the header info. Any failure, including a surface that cannot be
    // made, returns null.
    std::unique_ptr<Bitmap> LoadBitmap(const std::string& name, bool keepPalette) override {
        ImageInfo info;
        if (!GetInfo(name, &info)) {
            return nullptr;
        }
        auto surface = CreateDisplaySurface(info.width, info.height);
        if (!surface || !DrawInto(*surface, name, 0, 0, keepPalette)) {
            return nullptr;
        }
        return Bitmap::Adopt(std::move(surface));
    }

    bool DrawInto(Surface& surface, const std::string& name, int x, int y, bool keepPalette) override {
        OpenedResource resource(name);
        return resource.File() != nullptr &&
               m_decode(resource.File(), resource.Offset(), resource.Size(), surface, x, y, keepPalette);
    }

private:
    InfoFunction m_info;
    DecodeFunction m_decode;
};

// The JPEG decoder takes no palette flag, so the last argument is dropped to fit DecodeFunction.
bool DecodeJpegFile(std::FILE* file, uint64_t offset, uint32_t size, Surface& dst, int x, int y, bool) {
    return DecodeJpeg(file, offset, size, dst, x, y);
}

bool ReadBmpFileInfo(std::FILE* file, uint64_t offset, uint32_t size, ImageInfo* info) {
    return ReadBmpInfo(file, offset, size, info);
}

bool ReadJpegFileInfo(std::FILE* file, uint64_t offset, uint32_t size, ImageInfo* info) {
    return ReadJpegInfo(file, offset, size, info);
}

bool DecodeBmpFile(std::FILE* file, uint64_t offset, uint32_t size, Surface& dst, int x, int y,
                   bool keepPalette) {
    return DecodeBmp(file, offset, size, dst, x, y, keepPalette);
}

// Built on first use with the two codecs. Keys include the dot and are matched exactly, so
// "title.BMP" finds no loader.
std::map<std::string, std::unique_ptr<ImageLoader>>& Loaders() {
    static std::map<std::string, std::unique_ptr<ImageLoader>> loaders = [] {
        std::map<std::string, std::unique_ptr<ImageLoader>> m;
        m[".jpg"] = std::make_unique<CodecLoader>(ReadJpegFileInfo, DecodeJpegFile);
        m[".bmp"] = std::make_unique<CodecLoader>(ReadBmpFileInfo, DecodeBmpFile);
        return m;
    }();
    return loaders;
}

std::map<std::string, std::shared_ptr<CachedPicture>>& Cache() {
    static std::map<std::string, std::shared_ptr<CachedPicture>> cache;
    return cache;
}

// The cache entry holding the wanted form of a picture, decoding it when the
// entry or the form is missing. A form decoded later joins the entry beside
// the other, so Images holding either stay valid.
std::shared_ptr<CachedPicture> Acquire(const std::string& name, bool asSurface) {
    auto& cache = Cache();
    auto it = cache.find(name);
    // A hit counts only if the requested form exists. An entry that holds just the bitmap, asked
    // for as a surface, falls through and decodes again.
    if (it != cache.end() && (asSurface ? it->second->surface != nullptr : it->second->bitmap != nullptr)) {
        return it->second;
    }
    ImageLoader* loader = FindImageLoader(name);
    ImageInfo info;
    if (loader == nullptr || !loader->GetInfo(name, &info)) {
        return nullptr;
    }
    std::unique_ptr<Surface> surface = CreateDisplaySurface(info.width, info.height);
    if (!surface) {
        // A surface that cannot be created ends the program, while a missing loader or unreadable
        // header only returns null.
        FatalError("Out of memory");
    }
    // Decodes with the palette kept, whatever form is wanted.
    if (!loader->DrawInto(*surface, name, 0, 0, true)) {
        // A picture that came damaged is refused like a missing one.
        Trace("Failed\n");
        return nullptr;
    }
    std::shared_ptr<CachedPicture> entry = it != cache.end() ? it->second : std::make_shared<CachedPicture>();
    // The top-left pixel becomes the colour key that keyed drawing skips. Decoding the same
    // picture again sets the same key and size.
    entry->colorKey = surface->GetPixel(0, 0);
    entry->width = surface->Width();
    entry->height = surface->Height();
    if (asSurface) {
        entry->surface = std::move(surface);
    } else {
        entry->bitmap = Bitmap::Adopt(std::move(surface));
    }
    cache[name] = entry;
    return entry;
}

} // namespace

// Only the last dot counts: "a.b.bmp" gives ".bmp", and "dir.v/file" gives ".v/file", which finds
// nothing. A name with no dot has no loader.
ImageLoader* FindImageLoader(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return nullptr;
    }
    auto& loaders = Loaders();
    auto it = loaders.find(std::string(name.substr(dot)));
    return it != loaders.end() ? it->second.get() : nullptr;
}

// A null loader only removes the extension. The replaced loader is returned so the caller can put
// it back.
std::unique_ptr<ImageLoader> SetImageLoader(const std::string& extension,
                                            std::unique_ptr<ImageLoader> loader) {
    auto& loaders = Loaders();
    std::unique_ptr<ImageLoader> previous;
    if (auto it = loaders.find(extension); it != loaders.end()) {
        previous = std::move(it->second);
        loaders.erase(it);
    }
    if (loader) {
        loaders[extension] = std::move(loader);
    }
    return previous;
}

Image::Image(Key, std::string_view name, bool asSurface) : m_name(name), m_asSurface(asSurface) {}

Image::~Image() = default;

// When the weak reference has expired, the picture is acquired again, which may decode it anew.
// The result is null if it cannot be loaded now.
std::shared_ptr<CachedPicture> Image::Picture() {
    std::shared_ptr<CachedPicture> picture = m_picture.lock();
    if (!picture) {
        picture = Acquire(m_name, m_asSurface);
        m_picture = picture;
    }
    return picture;
}

const Bitmap* Image::GetBitmap() {
    auto picture = Picture();
    return picture ? picture->bitmap.get() : nullptr;
}

Surface* Image::GetSurface() {
    auto picture = Picture();
    return picture ? picture->surface.get() : nullptr;
}

// Size and colour key are copied into the Image, so Width and Height keep answering after the
// cache is released. A picture that cannot be acquired gives null.
std::unique_ptr<Image> LoadImage(std::string_view name, bool asSurface) {
    auto image = std::make_unique<Image>(Image::Key{}, name, asSurface);
    std::shared_ptr<CachedPicture> picture = Acquire(image->m_name, asSurface);
    if (!picture) {
        return nullptr;
    }
    image->m_picture = picture;
    image->m_colorKey = picture->colorKey;
    image->m_width = picture->width;
    image->m_height = picture->height;
    return image;
}

void DrawImage(Image* image, int x, int y, bool transparent) {
    if (image != nullptr) {
        DrawImagePart(image, x, y, 0, 0, image->Width(), image->Height(), transparent);
    }
}

// The source rectangle ends exclusive: srcX 16 with width 32 spans 16 to 48. The transparent flag
// matters only for the bitmap form; surfaces are always drawn opaque.
void DrawImagePart(Image* image, int x, int y, int srcX, int srcY, int width, int height, bool transparent) {
    if (image == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const Rect source{srcX, srcY, srcX + width, srcY + height};
    if (image->IsSurface()) {
        if (Surface* surface = image->GetSurface()) {
            device::PutSurface(*surface, x, y, source);
        }
    } else if (const Bitmap* bitmap = image->GetBitmap()) {
        if (transparent) {
            device::PutBitmapSectionKeyed(*bitmap, x, y, source, image->ColorKey());
        } else {
            device::PutBitmapSection(*bitmap, x, y, source);
        }
    }
}

void FreeImage(std::unique_ptr<Image>& image) {
    image.reset();
}

// Drops the cache's references only. An entry still held through a shared pointer in use lives on
// until that pointer goes.
void ReleaseDeviceImages() {
    Cache().clear();
}

// Counts names, so an entry holding both forms counts once.
size_t CachedImageCount() {
    return Cache().size();
}

} // namespace vt2
