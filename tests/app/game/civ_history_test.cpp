/*
 * Checks the text and pictures that go with each civilisation against the game's own table,
 * civDefs, so an entry added there without its history or picture fails. Texts are looked up by id
 * and tested for length, punctuation and agreement with the ruler and capital. Pictures are read
 * from the source tree, decoded, and compared in size, contrast and uniqueness.
 */
#include "app/game/civ_history.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "sim/content.h"

namespace qv {
namespace {

TEST(CivHistory, EveryCivilisationHasItsRegionTitleAndCapital) {
  struct Row {
    const char* id;
    const char* region;
    const char* title;
    const char* capital;
  };
  const Row rows[] = {
      {"rome", "Mediterranean", "Republic & Empire", "Rome"},
      {"egypt", "Nile Valley", "Ancient Egypt", "Memphis"},
      {"persia", "Iran & western Asia", "Achaemenid Empire", "Persepolis"},
      {"han", "China", "Han dynasty", "Chang\u2019an"},
      {"saba", "South Arabia", "Kingdom of Saba", "Marib"},
      {"akkad", "Mesopotamia", "Akkadian Empire", "Agade region"},
      {"ottoman", "Anatolia & the Balkans", "Ottoman Empire", "Constantinople"},
      {"nabataea", "Arabia & the southern Levant", "Nabataean Kingdom", "Petra"},
      {"mughal", "Indian subcontinent", "Mughal Empire", "Agra"},
  };
  // Stops the test before the loop can index past the end of rows when the two tables differ in
  // length. The rows must also follow the order of civDefs.
  ASSERT_EQ(std::size(rows), civDefs().size());
  for (std::size_t i = 0; i < civDefs().size(); ++i) {
    ASSERT_EQ(civDefs()[i].id, rows[i].id);
    const CivHistory* h = civHistory(rows[i].id);
    ASSERT_NE(h, nullptr) << rows[i].id;
    EXPECT_EQ(h->region, rows[i].region);
    EXPECT_EQ(h->title, rows[i].title);
    EXPECT_EQ(h->capital, rows[i].capital);
  }
}

TEST(CivHistory, AnIdThatNamesNoCivilisationHasNone) {
  // The lookup is exact: a capital letter, a trailing space or an extra character is enough to
  // miss, and a miss gives null.
  for (const char* id : {"", "Rome", "rome ", "atlantis", "han\u2019"}) {
    EXPECT_EQ(civHistory(id), nullptr) << id;
  }
}

int sentences(std::string_view text) {
  int n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool end = text[i] == '.' || text[i] == '!' || text[i] == '?';
    // A mark counts only before a space or at the very end. "It fell. In 3.5 years?" gives 2, as
    // the point in 3.5 is followed by a digit. An abbreviation before a space counts as well, so
    // it uses up part of the limit of four.
    if (end && (i + 1 == text.size() || text[i + 1] == ' ')) ++n;
  }
  return n;
}

TEST(CivHistory, EachHistoryIsAShortParagraphNamingItsRulerAndCapital) {
  for (const CivDef& def : civDefs()) {
    const CivHistory* h = civHistory(def.id);
    ASSERT_NE(h, nullptr) << def.id;
    const std::string_view text = h->history;
    EXPECT_GE(sentences(text), 3) << def.id;
    EXPECT_LE(sentences(text), 4) << def.id;
    EXPECT_EQ(text.back(), '.') << def.id;
    EXPECT_EQ(text.find('\n'), std::string_view::npos) << def.id;
    EXPECT_EQ(text.find("  "), std::string_view::npos) << def.id;
    // The menu shows "Led by <ruler>" beside the paragraph: they must agree.
    EXPECT_NE(text.find(def.ruler), std::string_view::npos) << def.id << " does not name " << def.ruler;
    // Its capital field reads "Agade region", a label rather than a city name, so the paragraph
    // has to say that the site is unknown instead.
    if (def.id == "akkad") {
      EXPECT_NE(text.find("never been found"), std::string_view::npos);
    } else {
      EXPECT_NE(text.find(h->capital), std::string_view::npos) << def.id << " does not name its capital";
    }
  }
}

TEST(CivPicture, EveryCivilisationHasALandscapePictureOfTheMenuSize) {
  std::set<std::string> contents;
  for (const CivDef& def : civDefs()) {
    const std::string relative = civPicturePath(def.id);
    EXPECT_EQ(relative, "civilisations/" + std::string(def.id) + ".png");
    const std::filesystem::path file = std::filesystem::path(QV_SOURCE_DIR) / "assets" / relative;
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;

    int w = 0, h = 0, channels = 0;
    // The final 3 makes stb convert to three channels whatever the file holds, which is why pixel
    // i starts at byte i * 3 below. The deleter frees the pixels on an early return too.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(file.string().c_str(), &w, &h, &channels, 3), stbi_image_free);
    ASSERT_NE(pixels, nullptr) << file << ": " << stbi_failure_reason();
    EXPECT_EQ(w, kCivPictureWidth) << file;
    EXPECT_EQ(h, kCivPictureHeight) << file;

    // A painted scene, not a flat fill: the brightness spreads widely.
    int lo = 255, hi = 0;
    for (int i = 0; i < w * h; i += 97) {
      const unsigned char* p = pixels.get() + i * 3;
      // The weights add up to 10, so the result stays within 0 to 255: white gives 255 and pure
      // green 153.
      const int luma = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
      lo = std::min(lo, luma);
      hi = std::max(hi, luma);
    }
    EXPECT_GT(hi - lo, 120) << file;

    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Compares whole files, so only byte-for-byte copies are caught.
    EXPECT_TRUE(contents.insert(bytes.str()).second) << file << " is a copy of another picture";
  }
}

}  // namespace
}  // namespace qv
