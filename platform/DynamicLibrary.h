#pragma once

// Libraries loaded by name at run time (the ticket library, Glide).
//
// A name such as "zticketc" is loaded as "libzticketc.so"; a name that already
// is a library file name ("libglide3.so.3", anything ending in ".so" or holding
// ".so.") is used as it is. Either way the dynamic loader searches only the
// system's library path (the program's run path, LD_LIBRARY_PATH, the loader's
// cache and the standard directories). Loading from the working directory is
// never wanted - a file planted there must not run - so names with a '/' are
// refused, and so is loading at all while LD_LIBRARY_PATH holds an empty or
// relative entry (which the loader would take relative to the working
// directory).

#include <string>
#include <string_view>

namespace vt2 {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library (after freeing one this object held). False, with the
    // reason in *error when given, when the name is refused or loading fails.
    bool Load(std::string_view name, std::string* error = nullptr);
    bool IsLoaded() const { return m_handle != nullptr; }

    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    template <typename Function>
    Function Entry(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

    void Free();

    // The file name Load would hand to the loader, or empty for a refused name.
    static std::string FileNameFor(std::string_view name);

private:
    void* m_handle = nullptr;
};

} // namespace vt2
