#include "text/FontLocator.h"

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

namespace tsumugi {
namespace {

// The families tried for each face when no override is given, best first.
const char* const kGothicFamilies[] = {"IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "VL Gothic", "TakaoGothic"};
const char* const kMinchoFamilies[] = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"};

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file of an installed family that covers Japanese, or nullopt.  Only an exact family match
// counts: fontconfig would otherwise substitute any face at all.
std::optional<std::string> FindFamily(const char* family) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::optional<std::string> file;
    if (set) {
        for (int i = 0; i < set->nfont && !file; ++i) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch && path) {
                file = reinterpret_cast<const char*>(path);
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

std::optional<std::string> LocateMessageFont(MessageFace face) {
    const char* env = std::getenv(face == MessageFace::Gothic ? "TSUMUGI_FONT_GOTHIC" : "TSUMUGI_FONT_MINCHO");
    if (env && *env) {
        // An override names a file, or else a family; when it names neither, the face is missing.
        if (IsRegularFile(env)) return std::string(env);
        return FindFamily(env);
    }
    if (face == MessageFace::Gothic) {
        for (const char* family : kGothicFamilies) {
            if (auto file = FindFamily(family)) return file;
        }
    } else {
        for (const char* family : kMinchoFamilies) {
            if (auto file = FindFamily(family)) return file;
        }
    }
    return std::nullopt;
}

int CountMessageFontFamilies() {
    int count = 0;
    if (LocateMessageFont(MessageFace::Gothic)) ++count;
    if (LocateMessageFont(MessageFace::Mincho)) ++count;
    return count;
}

}  // namespace tsumugi

#if defined(TSUMUGI_SANITIZED)
// fontconfig loses a few hundred bytes while it parses its configuration files, once per process;
// the leak checker of the sanitizer build would otherwise fail every program that looks a face up.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
