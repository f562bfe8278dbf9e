#pragma once
// The things the scenes are built of: trees and people, and the stone of
// columns, walls, roofs and domes, each lit by a sun on one side.

#include "tools/civ_pictures/canvas.h"

namespace qv::civpic {

// A material in the sun and in shade.
struct Stone {
  Rgb lit;
  Rgb shade;
};

// Fills the current path as a round surface between x0 and x1: bright on
// the sun's side, dark on the other.
void cylinderFill(cairo_t* cr, double x0, double x1, const Stone& s, bool sunLeft);

// ----------------------------------------------------------------- plants

void cypress(cairo_t* cr, ArtRng& rng, double x, double baseY, double height, const Stone& s,
             bool sunLeft);
// The umbrella-shaped stone pine of Italy and the Levant.
void stonePine(cairo_t* cr, ArtRng& rng, double x, double baseY, double height, const Stone& s,
               Rgb trunk, bool sunLeft);
void palm(cairo_t* cr, ArtRng& rng, double x, double baseY, double height, double lean,
          const Stone& fronds, Rgb trunk, bool sunLeft);
// Blades of grass or reeds standing on a line.
void grass(cairo_t* cr, ArtRng& rng, double x0, double x1, double baseY, double height, int count,
           Rgb dark, Rgb light);

// ------------------------------------------------------------ figures

// Small figures in the middle distance.
void person(cairo_t* cr, double x, double baseY, double height, Rgb colour, bool robe);
void camel(cairo_t* cr, double x, double baseY, double height, Rgb colour, bool facingRight,
           bool rider);
// A sailing boat with one sail.
void sailBoat(cairo_t* cr, double x, double waterY, double size, Rgb hull, Rgb sail, bool lateen,
              bool facingRight);

// -------------------------------------------------------------- buildings

// A column with base and capital; `ornate` gives it a flared leafy capital.
void column(cairo_t* cr, double x, double baseY, double topY, double r, const Stone& s,
            bool sunLeft, bool ornate);
// A box seen from the front with one side receding by (dx, -dy): front,
// side and top faces. dx < 0 puts the side on the left.
void block(cairo_t* cr, double x0, double y0, double x1, double y1, double dx, double dy,
           Rgb front, Rgb side, Rgb top);
// A row of round-headed openings in a wall.
void arches(cairo_t* cr, double x0, double x1, double y0, double y1, int count, double pier,
            Rgb inside, Rgb edge);
// Rectangular windows or doors in a grid on a wall.
void windows(cairo_t* cr, double x0, double x1, double y0, double y1, int cols, int rows, double fill,
             Rgb colour);
// A dome over a drum: a round top from baseY up to `height`, with a finial.
void dome(cairo_t* cr, double cx, double baseY, double radius, double height, const Stone& s,
          bool sunLeft, bool onion);
// A slender tower with balconies and a pointed cap.
void minaret(cairo_t* cr, double x, double baseY, double height, double r, const Stone& s,
             bool sunLeft);
// A triangle gable roof over x0..x1 whose eaves sit at y.
void pediment(cairo_t* cr, double x0, double x1, double y, double height, Rgb face, Rgb edge);

}  // namespace qv::civpic
