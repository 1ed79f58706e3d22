/*
 * Loads shared libraries by bare name through dlopen and hands out their symbols, refusing names
 * and search paths that could reach the working directory. FileNameFor turns the name into a file
 * name, Load checks LD_LIBRARY_PATH and opens the file, and the object owns the handle until Free,
 * a move or destruction closes it.
 */
#include "platform/DynamicLibrary.h"

#include "platform/Trace.h"

#include <cstdlib>
#include <dlfcn.h>

namespace vt2 {

namespace {

// Splits LD_LIBRARY_PATH at ':' or ';' and answers true at the first empty or non-absolute entry.
// For example, "/opt/lib::/usr/lib" gives true at its empty middle entry, while "/opt/lib" and an
// unset variable give false.
bool SearchPathReachesWorkingDirectory() {
    const char* path = std::getenv("LD_LIBRARY_PATH");
    if (path == nullptr) {
        return false;
    }
    const std::string_view list(path);
    size_t start = 0;
    for (;;) {
        const size_t end = list.find_first_of(":;", start);
        const std::string_view entry =
            list.substr(start, end == std::string_view::npos ? list.npos : end - start);
        if (entry.empty() || entry[0] != '/') {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
}

bool Fail(std::string* error, const std::string& text) {
    Trace("DynamicLibrary: %s\n", text.c_str());
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

} // namespace

std::string DynamicLibrary::FileNameFor(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name == "." || name == "..") {
        return std::string();
    }
    const bool isFileName = (name.size() > 3 && name.substr(name.size() - 3) == ".so") ||
                            name.find(".so.") != std::string_view::npos;
    if (isFileName) {
        return std::string(name);
    }
    return "lib" + std::string(name) + ".so";
}

DynamicLibrary::~DynamicLibrary() {
    Free();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : m_handle(other.m_handle) {
    other.m_handle = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Free();
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

bool DynamicLibrary::Load(std::string_view name, std::string* error) {
    Free();
    const std::string file = FileNameFor(name);
    if (file.empty()) {
        return Fail(error, "refused library name '" + std::string(name) + "'");
    }
    if (SearchPathReachesWorkingDirectory()) {
        return Fail(error, "LD_LIBRARY_PATH holds an empty or relative entry; not loading " + file);
    }
    // Clears any earlier loader error, so the dlerror call below reports only this dlopen.
    dlerror();
    // RTLD_NOW resolves every symbol at load time, so a library lacking one fails here and not at
    // a later call. RTLD_LOCAL keeps its symbols out of symbol resolution for libraries loaded
    // later.
    m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* why = dlerror();
        return Fail(error, why != nullptr ? why : "cannot load " + file);
    }
    return true;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (m_handle == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(m_handle, name);
}

void DynamicLibrary::Free() {
    if (m_handle != nullptr) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

} // namespace vt2
