#include "app/ui/fonts.h"

#include "app/ui/hud_text.h"

#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace qv {

namespace {

// The title only ever shows Latin letters; limiting it to printable ASCII
// keeps a 120-pixel face from filling a huge atlas.
const ImWchar kAsciiRange[] = {0x0020, 0x007E, 0};
// Text faces: Latin-1, and the punctuation and signs of the game's texts
// (dashes, curly quotes, bullets, chevrons, arrows, the minus sign).
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x2010, 0x203A, 0x2190, 0x2193, 0x2212, 0x2212, 0};

// The HUD's symbols: one glyph each, so the face stays small.
const ImWchar* iconRanges() {
  static const std::vector<ImWchar> ranges = [] {
    std::vector<ImWchar> r;
    for (const char32_t c : iconCodepoints()) {
      r.push_back(static_cast<ImWchar>(c));
      r.push_back(static_cast<ImWchar>(c));
    }
    r.push_back(0);
    return r;
  }();
  return ranges.data();
}

// ImGui's built-in font is drawn on a 13-pixel grid; whole multiples keep its
// pixels square.
constexpr float kBuiltInGrid = 13.0f;

// No exceptions: a folder or an unreadable file in the font's place is just
// "no font here". Anything over 32 MB is not a UI font either.
std::vector<unsigned char> readFile(const std::string& path) {
  constexpr std::size_t kMaxBytes = 32u << 20;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  std::vector<unsigned char> data;
  unsigned char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && data.size() <= kMaxBytes) {
    data.insert(data.end(), buffer, buffer + n);
  }
  const bool failed = std::ferror(file) != 0 || data.size() > kMaxBytes;
  std::fclose(file);
  return failed ? std::vector<unsigned char>{} : data;
}

std::uint32_t bigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// stb_truetype trusts the offsets inside a font and reads wherever they
// point, so a truncated file would be read past its end. Check that the
// table directory and every table it lists lie inside the data.
bool tablesInsideData(const std::vector<unsigned char>& data) {
  if (data.size() < 12) return false;
  const std::uint32_t version = bigEndian32(data.data());
  // TrueType outlines (1.0 or 'true') or CFF outlines ('OTTO'); collections
  // are not used for the UI.
  if (version != 0x00010000u && version != 0x74727565u && version != 0x4F54544Fu) return false;
  const std::size_t tables = (std::size_t{data[4]} << 8) | data[5];
  if (12 + 16 * tables > data.size()) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const unsigned char* record = data.data() + 12 + 16 * i;
    const std::uint64_t offset = bigEndian32(record + 8);
    const std::uint64_t length = bigEndian32(record + 12);
    if (offset + length > data.size()) return false;
  }
  return true;
}

// ImGui asserts (aborts) on font data it cannot parse, so check first with the
// same TrueType reader: a font must parse and must have a 'Q'.
bool isUsableFont(const std::vector<unsigned char>& data) {
  if (!tablesInsideData(data)) return false;
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data.data(), 0)) return false;
  return stbtt_FindGlyphIndex(&info, 'Q') != 0;
}

// Adds the font file, or returns null when it is unusable. The atlas takes
// ownership of a copy made with ImGui's allocator.
ImFont* addFontFile(ImFontAtlas& atlas, const std::string& path, float pixels, ImFontConfig config,
                    const ImWchar* ranges) {
  const std::vector<unsigned char> data = readFile(path);
  if (!isUsableFont(data)) return nullptr;
  void* owned = IM_ALLOC(data.size());
  std::copy(data.begin(), data.end(), static_cast<unsigned char*>(owned));
  return atlas.AddFontFromMemoryTTF(owned, static_cast<int>(data.size()), pixels, &config, ranges);
}

ImFont* addBuiltIn(ImFontAtlas& atlas, float logicalSize, float pixelRatio, float* drawSize) {
  const float grid = std::max(1.0f, std::round(logicalSize / kBuiltInGrid));
  *drawSize = grid * kBuiltInGrid;
  ImFontConfig config;
  config.SizePixels = *drawSize * pixelRatio;
  return atlas.AddFontDefault(&config);
}

}  // namespace

FontFiles systemFontFiles() {
  return FontFiles{
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
  };
}

Fonts loadFonts(ImFontAtlas& atlas, const FontFiles& files, float pixelRatio) {
  if (!(pixelRatio > 0.0f)) pixelRatio = 1.0f;
  atlas.Clear();
  // Tall atlases are fine for GL; skipping the power-of-two height saves memory.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;

  Fonts fonts;
  fonts.pixelRatio = pixelRatio;
  // A face from the file, or the built-in font when the file is unusable.
  struct Loaded {
    FontFace face;
    bool builtIn = false;
  };
  auto load = [&](const std::string& file, float logicalSize, const ImFontConfig& config, const ImWchar* ranges) {
    if (ImFont* font = addFontFile(atlas, file, logicalSize * pixelRatio, config, ranges)) {
      return Loaded{FontFace{font, logicalSize}, false};
    }
    Loaded loaded{FontFace{}, true};
    loaded.face.font = addBuiltIn(atlas, logicalSize, pixelRatio, &loaded.face.size);
    return loaded;
  };

  // The first font added is ImGui's default for every widget.
  const Loaded body = load(files.body, kBodyFontSize, ImFontConfig(), kTextRanges);
  fonts.body = body.face.font;
  fonts.bodySize = body.face.size;
  fonts.bodyIsBuiltIn = body.builtIn;
  fonts.small = load(files.body, kSmallFontSize, ImFontConfig(), kTextRanges).face;
  fonts.strong = load(files.title, kBodyFontSize, ImFontConfig(), kTextRanges).face;
  fonts.caption = load(files.title, kCaptionFontSize, ImFontConfig(), kTextRanges).face;
  fonts.heading = load(files.title, kHeadingFontSize, ImFontConfig(), kTextRanges).face;
  fonts.banner = load(files.title, kBannerFontSize, ImFontConfig(), kAsciiRange).face;
  fonts.display = load(files.title, kDisplayFontSize, ImFontConfig(), kTextRanges).face;
  fonts.hud = load(files.body, kHudFontSize, ImFontConfig(), kTextRanges).face;
  fonts.hudStrong = load(files.title, kHudFontSize, ImFontConfig(), kTextRanges).face;
  fonts.hudSmall = load(files.body, kHudSmallFontSize, ImFontConfig(), kTextRanges).face;
  fonts.hudTitle = load(files.title, kHudTitleFontSize, ImFontConfig(), kTextRanges).face;
  fonts.icons = load(files.body, kHudIconFontSize, ImFontConfig(), iconRanges()).face;

  // At this size oversampling buys nothing visible and would triple the
  // glyphs' width in the atlas.
  ImFontConfig titleConfig;
  titleConfig.OversampleH = 1;
  titleConfig.OversampleV = 1;
  titleConfig.PixelSnapH = true;
  const Loaded title = load(files.title, kTitleFontSize, titleConfig, kAsciiRange);
  fonts.title = title.face.font;
  fonts.titleSize = title.face.size;
  fonts.titleIsBuiltIn = title.builtIn;

  if (!atlas.Build()) {
    // Should not happen after the checks above; keep the game running with
    // the built-in font alone rather than failing to start.
    atlas.Clear();
    fonts = Fonts{};
    fonts.pixelRatio = pixelRatio;
    fonts.body = addBuiltIn(atlas, kBodyFontSize, pixelRatio, &fonts.bodySize);
    fonts.title = addBuiltIn(atlas, kTitleFontSize, pixelRatio, &fonts.titleSize);
    fonts.bodyIsBuiltIn = fonts.titleIsBuiltIn = true;
    for (FontFace* f : {&fonts.small, &fonts.strong, &fonts.caption, &fonts.heading, &fonts.banner, &fonts.display,
                        &fonts.hud, &fonts.hudStrong, &fonts.hudSmall, &fonts.hudTitle, &fonts.icons}) {
      *f = FontFace{fonts.body, fonts.bodySize};
    }
    atlas.Build();
  }
  return fonts;
}

}  // namespace qv
