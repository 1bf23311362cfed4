// A full four-line page of story text printed through the message window at text speed 0 — the page
// cleared, each line put on the page and drawn glyph by glyph into the message text images with the
// per-glyph upload into the window's text textures — beside the raw glyph drawing of the same
// characters into the same images and textures in the same run; and the page with its page-end upload
// and one composed frame.  Glyphs are cached after the first pass, as for a reader in the middle of a
// game.  Runs on the headless back-end with a renderer and the message window built.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Engine.h"
#include "core/Settings.h"
#include "app/Shell.h"
#include "gfx/Renderer.h"
#include "lib/BmpPicture.h"
#include "lib/PngCodec.h"
#include "platform/ShiftJis.h"
#include "platform/headless/HeadlessPlatform.h"
#include "core/GameDefinition.h"
#include "text/FontState.h"
#include "text/GlyphDraw.h"
#include "text/GlyphPen.h"
#include "text/MessageLayout.h"
#include "text/MessageWindow.h"
#include "text/MessageWindowDrawable.h"
#include "text/PageText.h"
#include "core/WaitState.h"

namespace {

using namespace tsumugi;

// Four lines of 27 characters, as a full page of the game's text.
const char* const kPageUtf8[4] = {
    "春はあけぼの。やうやう白くなりゆく山ぎは、少しあかりて",
    "たる雲のほそくたなびきたる。夏は夜。月のころはさらなり",
    "なほ、蛍の多く飛びちがひたる。また、ただ一つ二つなど、",
    "うち光りて行くもをかし。雨など降るもをかし。秋は夕暮れ",
};

// The engine on the headless back-end inside a temporary game folder with the window frame.
class MessageEngine {
  public:
    MessageEngine() {
        m_dir = std::filesystem::temp_directory_path() / ("tsumugi-msgbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "CG");
        const auto png = tool::EncodePng(tool::SolidArgb(800, 160, 0xC0102040u));
        std::ofstream(m_dir / "CG" / "WAKU00.PNG", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        m_platform =
            std::make_unique<platform::headless::HeadlessPlatform>(platform::headless::HeadlessConfig{});
        platform::SetPlatform(m_platform.get());
        m_platform->CreateMainWindow({});
        ResetEngine();
        g_GameDef.m_msgTop = 440;
        g_GameDef.m_msgWidth = 800;
        g_GameDef.m_msgHeight = 160;
        SetOptionValue(OptionKey::SPEED, 0);
        SetOptionValue(OptionKey::FONTSMTH, 1);
        SetOptionValue(OptionKey::FONTSHADOW, 1);
        SetOptionValue(OptionKey::CCOLOR, 0xFFFFFF, 0);
        SetOptionValue(OptionKey::CCOLOR, 0x010101, 1);
        CreateRenderer(800, 600);
        // Only the frame picture is there; the others are left out on purpose.
        g_Renderer->Pictures().SetProblemReporter([](const std::string&) {});
        g_Renderer->InitScene();
        CreateMessageWindow();
        g_WindowActive = 1;
        SetMessageFont(0, 24, 400);
        for (const char* line : kPageUtf8)
            m_page.push_back(platform::Utf8ToSjis(line));
    }
    ~MessageEngine() {
        ResetEngine();
        platform::SetPlatform(nullptr);
        m_platform.reset();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }
    const std::vector<std::string>& Page() const { return m_page; }

  private:
    std::filesystem::path m_dir;
    std::filesystem::path m_previous;
    std::unique_ptr<platform::headless::HeadlessPlatform> m_platform;
    std::vector<std::string> m_page;
};

MessageEngine& Engine() {
    static MessageEngine engine;
    return engine;
}

void PrintPage(const std::vector<std::string>& page) {
    ClearPage(true);
    for (int n = 0; n < 4; ++n)
        PrintLine(page[static_cast<size_t>(n)], n);
    g_WaitState = 0;
}

// The page through the message window: PrintLine for each line (text speed 0, per-glyph uploads).
void BM_PageThroughMessageWindow(benchmark::State& state) {
    MessageEngine& engine = Engine();
    PrintPage(engine.Page());  // fills the glyph cache
    for (auto _ : state)
        PrintPage(engine.Page());
    state.SetItemsProcessed(state.iterations() * 4 * 27);
}
BENCHMARK(BM_PageThroughMessageWindow)->Unit(benchmark::kMicrosecond);

// The same characters drawn straight with DrawGlyph into the same images and textures.
void BM_PageRawGlyphs(benchmark::State& state) {
    MessageEngine& engine = Engine();
    MessageWindowDrawable& window = *MessageWindowObject();
    OpenMessageWindow();
    SetTextImages(&MessageTextImage(), &MessageShadowImage());
    SetFont(0, 24, 400, 0xFFFFFF, 0x010101);
    auto drawPage = [&] {
        for (int n = 0; n < 4; ++n) {
            const std::string& line = engine.Page()[static_cast<size_t>(n)];
            int pen = 0;
            for (size_t i = 0; i < line.size();) {
                const int length = CodeLength(static_cast<uint8_t>(line[i]));
                DrawGlyph(window.TextTarget(), window.ShadowTarget(), std::string_view(line).substr(i), pen,
                          n * 26, kTextImageWidth, kTextImageHeight, 0xFFFFFF, 0x010101);
                pen += PenAdvance(length, 24);
                i += static_cast<size_t>(length);
            }
        }
    };
    drawPage();
    for (auto _ : state)
        drawPage();
    state.SetItemsProcessed(state.iterations() * 4 * 27);
}
BENCHMARK(BM_PageRawGlyphs)->Unit(benchmark::kMicrosecond);

// The page, its page-end upload of the text images and one composed and presented frame.
void BM_PageWithUploadAndFrame(benchmark::State& state) {
    MessageEngine& engine = Engine();
    PrintPage(engine.Page());
    for (auto _ : state) {
        PrintPage(engine.Page());
        MessageWindowObject()->UploadTextImages();
    }
    state.SetItemsProcessed(state.iterations() * 4 * 27);
}
BENCHMARK(BM_PageWithUploadAndFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
