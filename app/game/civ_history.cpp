/*
 * Answers lookups by civilisation id from a table fixed at compile time, and builds the relative
 * path of a civilisation's picture from the same kind of id. The id is the only link between the
 * two functions: the lookup searches the table, while the path is put together from the text of
 * the id without consulting it. There is no loading step and no changing state, so either function
 * can be called at any time and in any order. The table's length is written out in its type: a
 * tenth entry does not compile until the 9 is raised, while a number larger than the list compiles
 * and leaves blank records at the end.
 */
#include "app/game/civ_history.h"

#include <array>
#include <utility>

namespace qv {

namespace {

// In the order of the civilisation table. The rulers named here are the ones
// the menu shows beside the history ("Led by ..."), so the two agree.
constexpr std::array<std::pair<std::string_view, CivHistory>, 9> kHistories{{
    {"rome",
     {"Mediterranean", "Republic & Empire", "Rome",
      "From a cluster of villages on the hills beside the Tiber, Rome grew into a republic that "
      "united Italy and then ruled every shore of the Mediterranean. Augustus, the great-nephew "
      "and adopted heir of Julius Caesar, ended a century of civil wars and became the first "
      "emperor in 27 BC. Roman roads, aqueducts and laws bound together provinces from Britain "
      "to Syria, and fleets carried grain from Egypt and North Africa to feed the capital. At its "
      "height the city of Rome held perhaps a million people around the Forum, the temples of "
      "the Capitol and the palaces of the Palatine Hill."}},
    {"egypt",
     {"Nile Valley", "Ancient Egypt", "Memphis",
      "Ancient Egypt lived on the Nile, whose yearly flood spread fertile black silt along a "
      "narrow green valley through the desert, and around 3100 BC its two lands, the valley and "
      "the delta, were united under one king. For almost three thousand years pharaohs ruled "
      "as god-kings; the most celebrated, Ramesses II, reigned for 66 years and filled the land "
      "with temples and colossal statues of himself. Taxes paid in grain fed the builders of "
      "the pyramids of Giza and the great temples of Karnak. Memphis, where the valley opens "
      "into the delta, was the capital of the first pharaohs and remained one of the great "
      "cities of Egypt throughout its ancient history."}},
    {"persia",
     {"Iran & western Asia", "Achaemenid Empire", "Persepolis",
      "The Achaemenid Persians came from Fars, in the south-west of the Iranian plateau, and "
      "within a few decades built the largest empire the world had yet seen, from the Aegean "
      "Sea to the Indus. Its founder, Cyrus the Great, conquered Media, Lydia and Babylon, and "
      "was remembered for letting the peoples exiled by the Babylonians return home. A later "
      "king, Darius I, organised the empire into provinces ruled by satraps, struck gold "
      "coins and linked the lands with the Royal Road and its relays of mounted messengers. At "
      "Persepolis, Darius and his heirs raised a terrace of palaces whose great halls of "
      "columns received tribute bearers from every nation of the empire."}},
    {"han",
     {"China", "Han dynasty", "Chang’an",
      "The Han dynasty ruled China for four centuries, from 206 BC to AD 220, after Liu Bang, a "
      "village official turned rebel leader, won the wars that followed the fall of the Qin. "
      "Its most famous ruler, Emperor Wu of Han, pushed the frontier deep into Central Asia, "
      "made Confucian learning the road into government service and put salt and iron under "
      "state monopoly. Han farmers spread iron ploughs across the river valleys, paper came "
      "into use, and silk carried along the Silk Road reached as far as Rome. The capital of the "
      "Western Han, Chang’an on the Wei River, was one of the largest cities of its time, a "
      "walled city of palaces, markets and residential wards."}},
    {"saba",
     {"South Arabia", "Kingdom of Saba", "Marib",
      "Saba, the biblical Sheba, grew rich on the edge of the desert in what is now Yemen, where "
      "it controlled the caravan trade in frankincense and myrrh bound for Egypt, the Levant "
      "and Mesopotamia. Its best-known early ruler, Karib'il Watar, brought most of South "
      "Arabia under Sabaean rule in the seventh century BC and recorded his campaigns in a long "
      "inscription at Sirwah. Sabaean engineers built the Great Dam of Marib, whose sluices "
      "watered two great oases for more than a thousand years, and South Arabian towns rose in "
      "tall houses of stone and mud brick. Marib, the capital, stood beside the dam and near the "
      "temple of Awwam, the great sanctuary of the god Almaqah."}},
    {"akkad",
     {"Mesopotamia", "Akkadian Empire", "Agade region",
      "Around 2300 BC, Sargon of Akkad, who, legend says, rose from humble birth to be cupbearer "
      "to the king of Kish, conquered the city-states of Sumer and united Mesopotamia from the Persian "
      "Gulf to the upper Euphrates in what is often called the first empire. His realm lived on "
      "irrigated fields of barley between the Tigris and the Euphrates, and he boasted that "
      "ships from Dilmun, Magan and Meluhha moored at the quays of his city. His grandson "
      "Naram-Sin called himself king of the four quarters of the world and celebrated his "
      "victories on a famous stele carved with his army climbing a mountain. Their capital, "
      "Akkad or Agade, has never been found: it probably lies buried somewhere near the Tigris "
      "or the Euphrates in central Iraq."}},
    {"ottoman",
     {"Anatolia & the Balkans", "Ottoman Empire", "Constantinople",
      "The Ottomans began around 1300 as one of many small Turkish principalities in "
      "north-western Anatolia, founded by Osman I, and within a century and a half ruled much "
      "of Anatolia and the Balkans. In 1453 Mehmed II took Constantinople, ending the Byzantine "
      "Empire, and made the city his capital. Under Suleiman the Magnificent the empire reached "
      "from the walls of Vienna to the Persian Gulf and Algeria, and his architect Mimar Sinan "
      "raised the Süleymaniye Mosque above the Golden Horn. Constantinople, astride the "
      "Bosporus between Europe and Asia, grew rich on the trade of the Black Sea and the spice "
      "and silk routes, and became one of the largest cities in the world."}},
    {"nabataea",
     {"Arabia & the southern Levant", "Nabataean Kingdom", "Petra",
      "The Nabataeans were Arab nomads who grew wealthy guiding and taxing the caravans that "
      "carried incense, myrrh and spices from southern Arabia to the ports of the Mediterranean, "
      "and who mastered the desert with hidden cisterns and channels that stored every winter "
      "flood. Their kingdom reached its height under Aretas IV, who reigned from 9 BC to AD 40, "
      "and whose tomb may be the famous Treasury of Petra. Petra, their capital, was carved "
      "into the rose-red sandstone cliffs of a hidden valley in southern Jordan, reached through "
      "the narrow gorge of the Siq. In AD 106 Rome annexed the kingdom, but Petra’s temples, "
      "theatre and rock-cut tombs still stand."}},
    {"mughal",
     {"Indian subcontinent", "Mughal Empire", "Agra",
      "Babur, a prince from Central Asia descended from Timur and Genghis Khan, founded the "
      "Mughal Empire in 1526 by defeating the Sultan of Delhi at Panipat, and his heirs came to "
      "rule most of the Indian subcontinent. His grandson Akbar conquered much of northern and "
      "central India, reformed the land tax and invited scholars of every faith to debate at "
      "his court. Rich harvests and the trade in cotton cloth, indigo and spices made the "
      "Mughals among the wealthiest rulers of their age, and Shah Jahan built the Taj Mahal in "
      "memory of his wife Mumtaz Mahal. Agra, on the Yamuna River, was the Mughal capital for "
      "much of the sixteenth and seventeenth centuries, guarded by the great red sandstone fort "
      "that Akbar built."}},
}};

}  // namespace

// The returned pointer leads into the constant table itself. The caller must not delete it, and
// may keep it as long as the program runs; the same id gives the same address each time. The
// string_views in the record refer to string literals, so they stay valid just as long, even when
// copied out of the record. The argument is read only during the call, so it may refer to a
// temporary string.
const CivHistory* civHistory(std::string_view id) {
  // The reference in the binding matters: key and record then name the members of the table's own
  // element. Bound by value they would belong to a copy that ends with each turn of the loop, and
  // the address returned below would dangle. The entries are tried from the top, so "persia" is
  // found at the third comparison, and if an id were listed twice the later entry would never be
  // reached. With nine entries a plain scan needs neither sorting nor an index.
  for (const auto& [key, record] : kHistories) {
    // The comparison covers length and every character, and case counts: "rome" matches, but the
    // display name "Rome" or a shortened "rom" does not.
    if (key == id) return &record;
  }
  // Reached only after all nine keys have been compared. An unknown id is an ordinary result here,
  // not an error, so callers must test the pointer before reading a field.
  return nullptr;
}

// The id is not checked: one that is absent from the table, say "atlantis", still yields
// "civilisations/atlantis.png". A returned path therefore proves neither that the civilisation
// exists nor that the picture does. The result owns its characters and does not depend on the id's
// storage afterwards.
std::string civPicturePath(std::string_view id) {
  // The explicit std::string is needed because operator+ for strings does not accept a string_view
  // before C++26. It copies exactly the characters the view covers, so the id need not end in a
  // null character.
  return "civilisations/" + std::string(id) + ".png";
}

}  // namespace qv
