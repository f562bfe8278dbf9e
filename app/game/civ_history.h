// The history of each civilisation as the civilisation menu tells it, and
// where its picture lies.
#pragma once

#include <string>
#include <string_view>

namespace qv {

struct CivHistory {
  std::string_view region;   // "Mediterranean"
  std::string_view title;    // "Republic & Empire"
  std::string_view capital;  // "Rome"
  std::string_view history;  // one paragraph of three or four sentences
};

// The record of the civilisation with this id ("rome"), or nullptr for an id
// that names no civilisation.
const CivHistory* civHistory(std::string_view id);

// Every civilisation picture is a landscape of this size, painted by
// tools/civ_pictures; the menu stretches it to cover the page.
constexpr int kCivPictureWidth = 1600;
constexpr int kCivPictureHeight = 1000;

// The picture's path inside the asset folder: "civilisations/rome.png".
std::string civPicturePath(std::string_view id);

}  // namespace qv
