// The load/save contract of NVIEWLIB.DLL as one table, built and run against
// both builds of the library: this system's (a test of build/) and the
// Windows one (a Windows program under Wine, a test of build-windows/). The
// library is bound at run time the way the programs bind it, by full path
// from one folder (the probe's own, or the one given as the argument); paths
// are UTF-8. One line per row; the exit status is non-zero when any row
// fails. Fixtures are written here, in a scratch folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imagelib/library_module.h"
#include "nviewlib/nviewlib.h"
#include "platform/file.h"
#include "platform/path.h"

namespace {

// The module stays null when NVIEWLIB.DLL does not open, and main then stops before any row runs.
// The function pointers stay null until they are bound, and the first row needs all six to be set.
struct Library {
    void *module = nullptr;
    NViewLibLoadFn load = nullptr;
    NViewLibSaveAsJPGFn save = nullptr;
    NViewLibSetLanguageFn setLanguage = nullptr;
    NViewLibSetCustomLangFn setCustomLang = nullptr;
    LoadJPGFn loadJpg = nullptr;
    LoadGIFFn loadGif = nullptr;
};

// Looks one export up by name and casts it to the pointer type the caller names. The first row
// treats a null result as a missing export.
template <typename Fn>
Fn Bind(void *module, const char *name) {
    return reinterpret_cast<Fn>(imagelib::FindExport(module, name));
}

// Opens the library by full path, so folder must already end in a separator. When the open fails,
// no export is looked up and every pointer stays null.
Library BindLibrary(const std::string &folder) {
    Library lib;
    lib.module = imagelib::OpenLibraryFile(folder + "NVIEWLIB.DLL");
    if (!lib.module) return lib;
    lib.load = Bind<NViewLibLoadFn>(lib.module, "NViewLibLoad");
    lib.save = Bind<NViewLibSaveAsJPGFn>(lib.module, "NViewLibSaveAsJPG");
    lib.setLanguage = Bind<NViewLibSetLanguageFn>(lib.module, "NViewLibSetLanguage");
    lib.setCustomLang = Bind<NViewLibSetCustomLangFn>(lib.module, "NViewLibSetCustomLang");
    lib.loadJpg = Bind<LoadJPGFn>(lib.module, "Load_JPG");
    lib.loadGif = Bind<LoadGIFFn>(lib.module, "Load_GIF");
    return lib;
}

// UTF-8 text as a path on either system (MinGW's paths are wide).
std::filesystem::path PathOf(const std::string &utf8) {
    // Building through u8string makes the bytes count as UTF-8, whatever narrow encoding the
    // system uses.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The generic form uses forward slashes on both systems, so callers can append a '/' and a file
// name.
std::string Utf8Of(const std::filesystem::path &path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// A bottom-up 24-bit BMP whose pixel (x, y) is Colour(x, y).
uint32_t Colour(int x, int y) { return static_cast<uint32_t>((x * 40) << 16 | (y * 30) << 8 | 0x80); }

// Header fields: offset 2 holds the file size, 10 the pixel offset 54, 14 the info size 40, 18 and
// 22 the width and a positive height, 26 one plane, 28 24 bits and 34 the data size. Every other
// header byte stays zero, which means no compression.
std::vector<unsigned char> Bmp(int width, int height) {
    // Each row is padded to a multiple of four bytes. Width 7 gives 21 bytes, padded to 24; width
    // 3 gives 9, padded to 12.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(stride * height);
    // For the 7 by 5 fixture, 24 × 5 = 120 bytes of pixels follow the 54 header bytes, 174 bytes
    // in all.
    std::vector<unsigned char> b(54 + dataSize, 0);
    // Writes the value little-endian, the byte order of BMP header fields.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = Colour(x, y);
            // A positive height means bottom-up storage, so picture row y goes to file row height
            // − 1 − y.
            unsigned char *p = &b[54 + static_cast<size_t>(height - 1 - y) * stride + x * 3];
            // Bytes go blue, green, red: Colour(1, 2) = 0x283C80 is written as 0x80, 0x3C, 0x28.
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    return b;
}

bool Write(const std::string &path, const std::vector<unsigned char> &bytes) {
    return platform::WriteWholeFile(path, bytes.data(), bytes.size());
}

// Gives an empty vector when the file cannot be opened, is empty or reads back short, so callers
// see one shape of failure.
std::vector<unsigned char> ReadAll(const std::string &path) {
    platform::File f = platform::File::OpenRead(path);
    std::vector<unsigned char> bytes(f.IsOpen() && f.Size() > 0 ? static_cast<size_t>(f.Size()) : 0);
    if (!bytes.empty() && f.Read(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) bytes.clear();
    return bytes;
}

// Reads the loaded pixels row-major from the top and compares them with Colour(x, y). Each of the
// three low bytes must lie within tolerance; the top byte is not compared.
bool SamePixels(HBITMAP bmp, int width, int height, int tolerance) {
    if (!bmp || bmp->width != width || bmp->height != height) return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t got = bmp->pixels[y * width + x], want = Colour(x, y);
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
                if (d > tolerance || d < -tolerance) return false;
            }
        }
    return true;
}

// Entries in folder: a save must leave no temporary file behind.
int CountFiles(const std::string &folder) {
    // Errors come back through error instead of being thrown. On an error the count stops where it
    // is, so an unreadable folder counts zero.
    std::error_code error;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator(PathOf(folder), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++n;
    return n;
}

struct Row {
    const char *name;
    std::function<bool(const Library &, const std::string &scratch)> check;
};

// The picture is released with free() of the C runtime both sides share
// (on Windows msvcrt.dll: MinGW programs and the DLL link the same one).
bool LoadsAndFrees(HBITMAP bmp, int w, int h, int tolerance) {
    // The picture is freed whether or not it matched; free of a null pointer does nothing.
    const bool ok = SamePixels(bmp, w, h, tolerance);
    std::free(bmp);
    return ok;
}

// Rows run in this order and share files in the scratch folder. The early-save row must come
// before any load. a.bmp from the third row is loaded again by the fourth, ninth and tenth rows.
// a.jpg from the fourth row is read by the fifth, sixth and eighth.
const Row kRows[] = {
    {"all six names are exported",
     [](const Library &lib, const std::string &) {
         return lib.load && lib.save && lib.setLanguage && lib.setCustomLang && lib.loadJpg && lib.loadGif;
     }},
    {"a save before any load writes nothing",
     [](const Library &lib, const std::string &dir) {
         return lib.save(90, (dir + "early.jpg").c_str()) == 0 && !platform::FileExists(dir + "early.jpg");
     }},
    {"a BMP loads pixel for pixel",
     [](const Library &lib, const std::string &dir) {
         return Write(dir + "a.bmp", Bmp(7, 5)) && LoadsAndFrees(lib.load((dir + "a.bmp").c_str(), 0), 7, 5, 0);
     }},
    {"a save at quality 100 reloads within the JPEG error",
     [](const Library &lib, const std::string &dir) {
         // The returned picture is freed at once: the save writes the picture the library keeps
         // from this load.
         std::free(lib.load((dir + "a.bmp").c_str(), 0));
         // A tolerance of 12 per channel allows for JPEG loss at quality 100; the quality-95 row
         // allows 16.
         return lib.save(100, (dir + "a.jpg").c_str()) == 1 &&
                LoadsAndFrees(lib.load((dir + "a.jpg").c_str(), 0), 7, 5, 12);
     }},
    {"Load_JPG reads a JPEG and refuses a BMP",
     [](const Library &lib, const std::string &dir) {
         return LoadsAndFrees(lib.loadJpg((dir + "a.jpg").c_str()), 7, 5, 12) &&
                lib.loadJpg((dir + "a.bmp").c_str()) == nullptr;
     }},
    {"Load_GIF refuses what is not a GIF",
     [](const Library &lib, const std::string &dir) { return lib.loadGif((dir + "a.jpg").c_str()) == nullptr; }},
    {"a missing file, a folder and an empty name give NULL",
     [](const Library &lib, const std::string &dir) {
         // dir itself, with its trailing '/', names a folder and must not load.
         return lib.load((dir + "none.bmp").c_str(), 0) == nullptr && lib.load(dir.c_str(), 0) == nullptr &&
                lib.load("", 0) == nullptr;
     }},
    {"a truncated JPEG and a file of text give NULL",
     [](const Library &lib, const std::string &dir) {
         std::vector<unsigned char> jpeg = ReadAll(dir + "a.jpg");
         // Keeps half of a.jpg. The size check keeps an empty or tiny read from passing as a
         // truncated JPEG.
         jpeg.resize(jpeg.size() / 2);
         const std::vector<unsigned char> text{'h', 'e', 'l', 'l', 'o'};
         return jpeg.size() > 100 && Write(dir + "cut.jpg", jpeg) && Write(dir + "text.bmp", text) &&
                lib.load((dir + "cut.jpg").c_str(), 0) == nullptr &&
                lib.load((dir + "text.bmp").c_str(), 0) == nullptr;
     }},
    {"a failed load keeps the previous picture for saving",
     [](const Library &lib, const std::string &dir) {
         std::free(lib.load((dir + "a.bmp").c_str(), 0));
         // The load of the missing file fails, so the save must still write a.bmp's picture.
         return lib.load((dir + "none.bmp").c_str(), 0) == nullptr && lib.save(95, (dir + "kept.jpg").c_str()) == 1 &&
                LoadsAndFrees(lib.load((dir + "kept.jpg").c_str(), 0), 7, 5, 16);
     }},
    {"a save replaces an old file and leaves no temporary file",
     [](const Library &lib, const std::string &dir) {
         // kept.jpg already exists from the previous row. An unchanged count shows it was replaced
         // and no extra file was left.
         const int before = CountFiles(dir);
         std::free(lib.load((dir + "a.bmp").c_str(), 0));
         return lib.save(90, (dir + "kept.jpg").c_str()) == 1 && CountFiles(dir) == before;
     }},
    {"a save into a missing folder fails and leaves nothing",
     [](const Library &lib, const std::string &dir) {
         const int before = CountFiles(dir);
         // nofolder does not exist. The count also catches a stray file left in the scratch
         // folder.
         return lib.save(90, (dir + "nofolder/x.jpg").c_str()) == 0 && CountFiles(dir) == before;
     }},
    {"Japanese names (a 0x5C trail byte in code page 932) load and save",
     [](const Library &lib, const std::string &dir) {
         const std::string name = dir + "\xE8\xA1\xA8\xE7\xB4\x99.bmp";  // 表紙.bmp in UTF-8
         const std::string out = dir + "\xE8\xA1\xA8\xE7\xB4\x99.jpg";
         return Write(name, Bmp(3, 4)) && LoadsAndFrees(lib.load(name.c_str(), 0), 3, 4, 0) &&
                lib.save(100, out.c_str()) == 1 && LoadsAndFrees(lib.load(out.c_str(), 0), 3, 4, 12);
     }},
    {"the language calls are accepted",
     [](const Library &lib, const std::string &dir) {
         // Only that the calls return is checked, a null name included; the row returns true once
         // they do.
         lib.setLanguage(1);
         lib.setCustomLang((dir + "none.lng").c_str());
         lib.setCustomLang(nullptr);
         return true;
     }},
};

// Tries up to 1000 numbered names under the system temp folder, starting from a random number.
// create_directory gives false for a name that already exists, so the next number is tried.
// Returns the UTF-8 path with a trailing '/', or an empty string on failure.
std::string MakeScratchFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    const unsigned start = static_cast<unsigned>(std::rand());
    for (unsigned k = 0; k < 1000; ++k) {
        const std::filesystem::path folder = base / ("nviewlib-contract-" + std::to_string(start + k));
        if (std::filesystem::create_directory(folder, error)) return Utf8Of(folder) + "/";
    }
    return {};
}

void RemoveScratchFolder(const std::string &folder) {
    std::error_code error;
    // Errors are ignored, so a leftover scratch folder does not change the exit status.
    std::filesystem::remove_all(PathOf(folder), error);
}

}  // namespace

int main(int argc, char **argv) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The argument names the folder without its trailing separator, which is added here.
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : platform::ExecutableFolder();
    const Library lib = BindLibrary(folder);
    if (!lib.module) {
        std::printf("FAIL NVIEWLIB.DLL did not load from %s\n", folder.c_str());
        return 1;
    }
    const std::string scratch = MakeScratchFolder();
    if (scratch.empty()) {
        std::printf("FAIL no scratch folder\n");
        return 1;
    }
    int failed = 0;
    for (const Row &row : kRows) {
        const bool ok = row.check(lib, scratch);
        // "ok" is padded to the width of "FAIL" so that the row names line up.
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", row.name);
        if (!ok) ++failed;
        // A failed row must not hide behind the next one's fixtures.
        if (!ok && !lib.load) break;
    }
    RemoveScratchFolder(scratch);
    std::printf("%d of %zu rows failed\n", failed, std::size(kRows));
    return failed == 0 ? 0 : 1;
}
