/*
 * Six scene functions with empty bodies: calling one leaves the canvas untouched.
 */
#include "tools/civ_pictures/scenes.h"
namespace qv::civpic {
void drawHan(Canvas&) {}
void drawSaba(Canvas&) {}
void drawAkkad(Canvas&) {}
void drawOttoman(Canvas&) {}
void drawNabataea(Canvas&) {}
void drawMughal(Canvas&) {}
}
