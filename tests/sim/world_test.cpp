// The deterministic arithmetic and storage every rule builds on.
#include <gtest/gtest.h>

#include <iterator>

#include "sim/bytes.h"
#include "sim/errors.h"
#include "sim/fixed.h"
#include "sim/rng.h"
#include "sim/world.h"

namespace qv {
namespace {

// Pins down the integer arithmetic, byte formats, generator and storage on which a repeatable
// simulation rests, mostly by exact values. The parts build on each other: World keeps entities
// and movement groups in parallel columns, and liveHash() writes its state through ByteWriter and
// writePacked and runs fnv1a over the bytes. A change in any of these therefore changes the hash,
// even when play looks the same. Tests of rejected input catch the error themselves where its
// argument or message matters.
std::vector<uint8_t> packed(const std::vector<int64_t>& list) {
  ByteWriter w;
  writePacked(w, list);
  return w.takeBytes();
}

TEST(Isqrt, FloorsTheSquareRoot) {
  // The cases sit on both sides of perfect squares, where rounding goes wrong first. 2^62 - 1 is
  // not exact in a double and would round up to 2^62, giving 2^31, one too many.
  const std::pair<int64_t, int64_t> cases[] = {{0, 0},   {1, 1},          {2, 1},          {3, 1},
                                               {15, 3},  {16, 4},         {17, 4},         {1048575, 1023},
                                               {1048576, 1024}, {(int64_t{1} << 62) - 1, (int64_t{1} << 31) - 1},
                                               {INT64_MAX, 3037000499}};
  for (const auto& [n, root] : cases) EXPECT_EQ(isqrt(n), root) << n;
}

TEST(Isqrt, RejectsNegativeNumbers) {
  try {
    isqrt(-1);
    // Reached only if isqrt returns; without it a missing error would pass unnoticed.
    FAIL() << "no error";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.argument, "x");
  }
}

TEST(Varints, WriteLittleEndianBase128AndZigzag) {
  struct Case {
    bool isSigned;
    int64_t value;
    std::vector<uint8_t> bytes;
  };
  // Seven bits go in each byte, lowest first, and the top bit says that more follow. 300 is 2 *
  // 128 + 44, so 44 + 128 = 0xAC comes first and then 2. Signed values are folded so that small
  // negatives stay short: -1 becomes 1, 1 becomes 2 and -512 becomes 1023, written as 255, 7.
  const Case cases[] = {
      {false, 0, {0}},         {false, 127, {127}},          {false, 128, {0x80, 0x01}},
      {false, 300, {0xAC, 0x02}}, {true, 0, {0}},            {true, -1, {1}},
      {true, 1, {2}},          {true, -512, {255, 7}},       {true, 2048, {128, 32}},
      {true, -64, {127}},      {true, 64, {128, 1}},
  };
  for (const auto& c : cases) {
    ByteWriter w;
    c.isSigned ? w.i(c.value) : w.u(c.value);
    EXPECT_EQ(w.takeBytes(), c.bytes) << c.value;
    ByteReader r(c.bytes);
    EXPECT_EQ(c.isSigned ? r.i() : r.u(), c.value);
    // The reader must stop right after the value, since whatever follows it in a stream would
    // otherwise be misread.
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Varints, UnsignedWriteRejectsNegativeValues) {
  ByteWriter w;
  try {
    // The parameter is signed, so a negative value can reach the writer and has to be refused at
    // run time.
    w.u(-1);
    FAIL() << "no error";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.argument, "v");
    EXPECT_NE(std::string(e.what()).find("must be >= 0"), std::string::npos);
  }
}

TEST(Varints, ReaderFailsOnTruncatedAndOverlongInput) {
  // In the last case the ninth byte does end the number, but eight bytes are the limit, so it is
  // refused anyway.
  const std::pair<std::vector<uint8_t>, std::string> cases[] = {
      {{0x80}, "truncated varint"},
      {{}, "truncated varint"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, "varint too long"},
  };
  for (const auto& [bytes, message] : cases) {
    ByteReader r(bytes);
    try {
      r.u();
      FAIL() << "no error for " << message;
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // Eight bytes (56 bits) are still fine.
  const std::vector<uint8_t> eight = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  ByteReader r(eight);
  // Eight bytes of seven bits, all set.
  EXPECT_EQ(r.u(), (int64_t{1} << 56) - 1);
}

TEST(Varints, ListsAndTextsRoundTrip) {
  ByteWriter w;
  w.ints(std::vector<int64_t>{3, -10, 0, 1 << 20});
  // The last character lies beyond 16 bits and takes two UTF-16 units, so the text also shows that
  // such pairs survive the trip.
  w.str(u"Zé\u4E2D\U0001F600");
  ByteReader r(w.bytes());
  EXPECT_EQ(r.ints(), (std::vector<int64_t>{3, -10, 0, 1 << 20}));
  EXPECT_EQ(r.str(), u"Zé\u4E2D\U0001F600");
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(Varints, AHugeCountInUntrustedBytesFailsCleanly) {
  ByteWriter w;
  // 2^50 fits in eight varint bytes, so the count itself reads well and the failure has to come
  // from the list. Reserving room for that many 8-byte values before checking would ask for 2^53
  // bytes.
  w.u(int64_t{1} << 50);  // claims a list far longer than the bytes
  w.i(1);
  ByteReader r(w.bytes());
  EXPECT_THROW(r.ints(), FormatError);
}

TEST(WritePacked, UsesRunsForThreeOrMoreEqualValues) {
  // The first number is the length of the list. Each block then starts with its count doubled,
  // plus 1 for a literal. Here 5 values give a run of three (6) of the value 5 (10 once folded),
  // then a literal of two (5) holding 1 and 2 as 2 and 4.
  EXPECT_EQ(packed({5, 5, 5, 1, 2}), (std::vector<uint8_t>{5, 6, 10, 5, 2, 4}));
  EXPECT_EQ(packed({}), (std::vector<uint8_t>{0}));
  // Two equal values are too few for a run: the header 5 is 2 * 2 + 1, a literal of two.
  EXPECT_EQ(packed({7, 7}), (std::vector<uint8_t>{2, 5, 14, 14}));
  // A literal stops where a run of three begins: [1, 2, 2, 2] = literal [1], run of 2s.
  EXPECT_EQ(packed({1, 2, 2, 2}), (std::vector<uint8_t>{4, 3, 2, 6, 4}));
  // Two equal values inside a literal stay literal.
  EXPECT_EQ(packed({1, 1, 2, 3}), (std::vector<uint8_t>{4, 9, 2, 2, 4, 6}));
  // A long run of -1 (empty references) costs three bytes.
  EXPECT_EQ(packed(std::vector<int64_t>(1000, -1)), (std::vector<uint8_t>{0xE8, 0x07, 0xD0, 0x0F, 1}));
}

TEST(Fnv1a, MatchesTheReferenceValues) {
  // With no bytes to mix in, the result is the starting value of 32-bit FNV-1a.
  EXPECT_EQ(fnv1a({}), 0x811C9DC5u);
  const std::vector<uint8_t> a = {'a'};
  EXPECT_EQ(fnv1a(a), 0xE40C292Cu);
  const std::vector<uint8_t> foobar = {'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(fnv1a(foobar), 0xBF9CF968u);
}

TEST(Rng, OnlyTheLowThirtyTwoBitsOfTheSeedCount) {
  // 2^32 has only zeros in its low 32 bits, so it must behave as seed 0, while seed 1 gives
  // another sequence.
  Rng a(0), b(int64_t{1} << 32), c(1);
  for (int k = 0; k < 20; ++k) {
    const uint32_t va = a.nextU32();
    EXPECT_EQ(va, b.nextU32());
    EXPECT_NE(va, c.nextU32());
  }
}

TEST(Rng, SeedsItsStateAndDiscardsSixteenOutputs) {
  // The same state by hand: the seeded words, then sixteen xorshift steps.
  uint32_t s[4] = {5u ^ 0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x6A09E667u};
  const auto next = [&] {
    // Has to be computed before the words move down, because the next line overwrites s[0].
    uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1], s[1] = s[2], s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
  };
  for (int k = 0; k < 16; ++k) next();
  Rng rng(5);
  // Compared before either side draws again, since the check below advances both.
  EXPECT_EQ(rng.state(), (std::array<int64_t, 4>{s[0], s[1], s[2], s[3]}));
  EXPECT_EQ(rng.nextU32(), next());
}

TEST(Rng, NextIntStaysInRangeAndDrawsEvenForBoundOne) {
  Rng a(9), b(9);
  EXPECT_EQ(a.nextInt(1), 0);
  // Matches the single draw behind nextInt(1). The bound does not save a draw, so the generator
  // moves on even when only one answer is possible.
  b.nextU32();
  EXPECT_EQ(a.state(), b.state());  // one draw was still made
  for (int k = 0; k < 1000; ++k) {
    const int64_t v = a.nextInt(7);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 7);
  }
  // 2^31 is the largest bound accepted; the next test refuses one more.
  EXPECT_LT(a.nextInt(int64_t{1} << 31), int64_t{1} << 31);
}

TEST(Rng, NextIntRejectsBoundsOutsideOneToTwoToThe31) {
  Rng rng(1);
  for (int64_t bound : {int64_t{0}, int64_t{-5}, (int64_t{1} << 31) + 1}) {
    try {
      rng.nextInt(bound);
      FAIL() << bound;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.argument, "bound");
    }
  }
}

TEST(ChunkGrid, AllocatesOnlyChunksThatLeaveTheFill) {
  ChunkGrid g(100, 0xFFFF);
  // Chunks are 32 cells wide, and 100 cells need four of them, the last only partly used.
  EXPECT_EQ(g.chunksPerSide(), 4);
  g.setUV(40, 70, 0xFFFF);
  // Column 40 is in chunk column 1 and row 70 in chunk row 2, hence index 2 * 4 + 1.
  EXPECT_FALSE(g.hasChunk(2 * 4 + 1));
  EXPECT_EQ(g.getUV(40, 70), 0xFFFF);
  // The first value that differs creates the chunk, and its other cells must still read as the
  // fill, as the neighbour (41, 70) does below.
  g.setUV(40, 70, 3);
  EXPECT_TRUE(g.hasChunk(2 * 4 + 1));
  EXPECT_EQ(g.getUV(40, 70), 3);
  EXPECT_EQ(g.get(70 * 100 + 40), 3);
  EXPECT_EQ(g.getUV(41, 70), 0xFFFF);
  EXPECT_EQ(g.getUV(99, 99), 0xFFFF);
}

TEST(ChunkGrid, RowsCrossChunksAndRefillForgetsEverything) {
  ChunkGrid g(100, 0xFFFF);
  g.setRow(10, 69, 40, 0xFFFF);  // the fill: nothing to allocate
  EXPECT_FALSE(g.hasChunk(4 + 0));
  // Row 40 is in chunk row 1, so its chunks start at index 4. Both ends are included, which is why
  // column 64 alone brings in a third chunk.
  g.setRow(30, 64, 40, 7);  // three chunks: 30..31, 32..63, 64
  for (const int64_t index : {4 + 0, 4 + 1, 4 + 2}) EXPECT_TRUE(g.hasChunk(index));
  EXPECT_FALSE(g.hasChunk(4 + 3));
  EXPECT_EQ(g.getUV(29, 40), 0xFFFF);
  for (const int64_t u : {30, 31, 32, 63, 64}) EXPECT_EQ(g.getUV(u, 40), 7) << u;
  EXPECT_EQ(g.getUV(65, 40), 0xFFFF);
  EXPECT_EQ(g.getUV(30, 41), 0xFFFF);
  g.refill();
  EXPECT_EQ(g.getUV(31, 40), 0xFFFF);
  EXPECT_TRUE(g.hasChunk(4 + 1));  // kept for reuse
}

TEST(ChunkGrid, ChunksMadeInAnyOrderKeepTheirOwnValues) {
  // Chunks are laid out in the order they are first written, not by place:
  // every cell must still find its own chunk, including the last row and
  // column of a map whose side is not a multiple of 32.
  ChunkGrid g(70, 0);
  // Six cells in six different chunks, out of order. With three chunks per side they are 8, 0, 1,
  // 3, 7 and 5.
  const int64_t cells[][2] = {{69, 69}, {0, 0}, {40, 5}, {5, 40}, {33, 64}, {64, 33}};
  for (std::size_t k = 0; k < std::size(cells); ++k)
    g.setUV(cells[k][0], cells[k][1], static_cast<uint16_t>(k + 1));
  // The values start at 1 because 0 is the fill and would hide a lost write.
  for (std::size_t k = 0; k < std::size(cells); ++k) {
    EXPECT_EQ(g.getUV(cells[k][0], cells[k][1]), k + 1) << k;
    EXPECT_EQ(g.get(cells[k][1] * 70 + cells[k][0]), k + 1) << k;
  }
  // Neighbours in the same chunks are untouched.
  EXPECT_EQ(g.getUV(68, 69), 0);
  EXPECT_EQ(g.getUV(41, 5), 0);
  g.setRow(60, 69, 69, 9);  // across the chunk made first
  EXPECT_EQ(g.getUV(69, 69), 9);
  EXPECT_EQ(g.getUV(64, 33), 6);
}

TEST(Occupancy, OneSlotPerBuildingReusedAfterRelease) {
  Occupancy o(16);
  o.set(0, 7);
  o.set(1, 7);
  EXPECT_EQ(o.slotEntity().size(), 1u);
  EXPECT_EQ(o.occupant(0), 7);
  EXPECT_EQ(o.occupant(1), 7);
  EXPECT_EQ(o.occupant(2), -1);
  // Clears this one cell only; cell 1 still points at the building's slot.
  o.set(0, -1);
  EXPECT_EQ(o.occupant(0), -1);
  o.release(7);
  o.set(5, 9);
  EXPECT_EQ(o.slotEntity().size(), 1u);  // the released slot was taken again
  EXPECT_EQ(o.occupant(5), 9);
  // Cell 1 was never cleared, so it now shows the slot's new owner. A caller has to clear the
  // whole footprint before it releases a building, or stale cells will name the next one.
  EXPECT_EQ(o.occupant(1), 9);  // cells are cleared separately from release
}

TEST(Occupancy, RunsOutAfter65535StandingBuildings) {
  // One cell more than there are slots, so it is the slots that run out and not the map.
  Occupancy o(65536);
  for (int64_t b = 0; b < 65535; ++b) o.set(b, b);
  try {
    o.set(65535, 65535);
    FAIL() << "no error";
  } catch (const StateError& e) {
    EXPECT_EQ(std::string(e.what()), "more than 65535 standing buildings");
  }
}

World emptyWorld(int64_t size = 8) {
  return World(size, std::vector<uint8_t>(static_cast<std::size_t>(size * size), 0), 1, VictoryCondition::conquest);
}

TEST(World, SpawnAppendsIdsThatAreNeverReused) {
  World w = emptyWorld();
  EXPECT_EQ(w.spawn(1, 0, 0, 100, 200, 25), 0);
  EXPECT_EQ(w.spawn(2, 1, 0, 300, 400, 550), 1);
  // Emptying the entry does not free its id: the next spawn gets 2, so an id held elsewhere can
  // never come to mean a new entity.
  w.kind[0] = 0;
  EXPECT_EQ(w.spawn(1, 0, 0, 100, 200, 25), 2);
  EXPECT_EQ(w.target[1], -1);
  EXPECT_EQ(w.carryType[1], -1);
  EXPECT_EQ(w.engageX[1], 300);
  EXPECT_EQ(w.engageY[1], 400);
  EXPECT_EQ(w.diedAt[1], -1);
  // Each column must grow with each spawn, since an id is the index into all of them.
  for (const auto* column : w.entityInts()) EXPECT_EQ(column->size(), 3u);
}

TEST(World, InitialAmountsFollowTheFeatures) {
  // Feature 0 holds nothing, while 1, 4 and 5 start with 100, 125 and 200.
  World w(2, {0, 1, 4, 5}, 1, VictoryCondition::conquest);
  EXPECT_EQ(w.amount, (std::vector<uint16_t>{0, 100, 125, 200}));
}

TEST(World, FootprintCoversRowsTopToBottom) {
  World w = emptyWorld(10);
  // The position is the centre of the footprint: a 2 x 2 building on (3, 4) has it one whole cell,
  // 1024 units, beyond the corner. Going back from there gives cell 4 * 10 + 3 = 43.
  const int64_t house = w.spawn(2, 1, 0, 3 * 1024 + 1024, 4 * 1024 + 1024, 550);  // 2 x 2 at (3, 4)
  std::vector<int64_t> cells;
  w.forFootprint(house, [&](int64_t c) { cells.push_back(c); });
  EXPECT_EQ(cells, (std::vector<int64_t>{43, 44, 53, 54}));
  EXPECT_EQ(w.footprintOrigin(house), 43);
}

TEST(Groups, PointsAlongThePath) {
  World w = emptyWorld();
  // Waypoints are a flat list of x and y. The legs are 5000 (3000 across, 4000 down) and 6000, so
  // the running distances are 0, 5000 and 11000.
  const int64_t g = w.addGroup({0, 0, 3000, 4000, 3000, 10000}, 100);
  EXPECT_EQ(w.groupDist[0], (std::vector<int64_t>{0, 5000, 11000}));
  EXPECT_EQ(w.groupLength(g), 11000);
  const auto first = w.groupPoint(g, 0);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  const auto mid = w.groupPoint(g, 2500);
  EXPECT_EQ(mid.x, 1500);
  EXPECT_EQ(mid.y, 2000);
  EXPECT_EQ(mid.segment, 0);
  // 8000 is 3000 into the second leg, which starts at y = 4000.
  const auto second = w.groupPoint(g, 8000);
  EXPECT_EQ(second.x, 3000);
  EXPECT_EQ(second.y, 7000);
  EXPECT_EQ(second.segment, 1);
  // Beyond the end the point stays on the last waypoint and does not run on.
  const auto past = w.groupPoint(g, 99999);
  EXPECT_EQ(past.x, 3000);
  EXPECT_EQ(past.y, 10000);
  EXPECT_EQ(past.segment, 1);
  // Behind the start, on the extension of the first segment (tangent 614, 819).
  const auto behind = w.groupPoint(g, -1000);
  // The tangent is scaled by 1024 and cut to whole numbers: 3000 * 1024 / 5000 = 614 and 4000 *
  // 1024 / 5000 = 819. The division truncates towards zero, so x is -599 and not -600.
  EXPECT_EQ(behind.x, -1000 * 614 / 1024);
  EXPECT_EQ(behind.y, -1000 * 819 / 1024);
}

TEST(Groups, ZeroLengthAndSingleWaypointPathsDoNotDivideByZero) {
  World w = emptyWorld();
  const int64_t g = w.addGroup({500, 500, 500, 500}, 100);
  EXPECT_EQ(w.groupLength(g), 0);
  // A leg of no length has no direction, so its frame is all zeros and each distance gives the
  // waypoint itself.
  EXPECT_EQ(w.groupFrames[0], (std::vector<int64_t>{0, 0, 0, 0}));
  EXPECT_EQ(w.groupPoint(g, 10).x, 500);
  const int64_t single = w.addGroup({700, 800}, 50);
  EXPECT_EQ(w.groupFrames[1], (std::vector<int64_t>{0, 0, 0, 0}));
  EXPECT_EQ(w.groupPoint(single, 5).y, 800);
  EXPECT_EQ(w.groupPoint(single, 5).segment, 0);
}

TEST(Groups, FreedIdsAreReusedLastInFirstOut) {
  World w = emptyWorld();
  w.addGroup({0, 0, 10, 0}, 1);
  w.addGroup({0, 0, 10, 0}, 1);
  w.addGroup({0, 0, 10, 0}, 1);
  w.freeGroup(0);
  w.freeGroup(2);
  // The last group freed comes back first: 2, then 0, and with none left to reuse the list grows
  // to 3.
  EXPECT_EQ(w.addGroup({0, 0, 5, 0}, 9), 2);
  // The reused entry must hold the new speed and not the 1 it had before.
  EXPECT_EQ(w.groupSpeed[2], 9);
  EXPECT_EQ(w.addGroup({0, 0, 5, 0}, 9), 0);
  EXPECT_EQ(w.addGroup({0, 0, 5, 0}, 9), 3);
}

TEST(LiveHash, IsFnvOfTheSpecifiedSerialisation) {
  World w = emptyWorld();
  w.players.emplace_back("a", 2, Cost{1, 2, 3, 4}, 8);
  w.players[0].grantTech(3);
  w.spawn(1, 0, 0, 100, 200, 25);
  w.queue[0] = {4, 1003};
  w.tick = 7;

  // The same bytes written out by hand.
  ByteWriter b;
  // The writes below fix the order of the fields and whether each is signed. Adding, moving or
  // dropping a field in liveHash() breaks this test, and hashes made before such a change no
  // longer compare.
  b.u(7);
  b.u(0);
  b.ints(w.rng.state());
  b.u(1);
  b.ints(std::vector<int64_t>{1, 2, 3, 4});
  b.u(0), b.u(1), b.u(0), b.u(0), b.i(-1);
  // Tech 3 is bit 3, so the only word is 8.
  b.ints(std::vector<int64_t>{8});
  b.u(1);
  // One inner list for each entity column, in column order, each packed on its own. With a single
  // entity each list has one value; 100 and 200 appear twice because the engage point starts at
  // the spawn position.
  const std::vector<int64_t> column[] = {{1}, {0},  {0}, {100}, {200}, {25}, {0}, {-1}, {0},  {0},
                                         {0}, {-1}, {0}, {-1},  {0},   {0},  {0}, {-1}, {-1}, {0},
                                         {-1}, {-1}, {100}, {200}, {0}, {-1}, {0}, {0}, {-1}};
  for (const auto& c : column) writePacked(b, c);
  b.ints(std::vector<int64_t>{4, 1003});
  EXPECT_EQ(w.liveHash(), fnv1a(b.bytes()));
}

TEST(LiveHash, ChangesWithEveryHashedColumnButNotTheCellLayers) {
  World w = emptyWorld();
  w.players.emplace_back("a", 0, Cost{200, 200, 200, 100}, 8);
  w.spawn(1, 0, 0, 100, 200, 25);
  const uint32_t base = w.liveHash();
  w.feature[3] = 1;  // cell layers are not hashed
  w.amount[3] = 99;
  EXPECT_EQ(w.liveHash(), base);
  for (std::size_t k = 0; k < kEntityIntColumns; ++k) {
    // entityInts() hands out read-only columns; the world itself is not const, so writing through
    // the cast is allowed. The value is put back after each check, so each column is tested alone.
    auto* column = const_cast<std::vector<int64_t>*>(w.entityInts()[k]);
    (*column)[0] += 1;
    EXPECT_NE(w.liveHash(), base) << World::entityIntNames()[k];
    (*column)[0] -= 1;
  }
  w.players[0].resources[3] += 1;
  EXPECT_NE(w.liveHash(), base);
}

TEST(PlayerState, TechBitsGrowAndBonusIsRecomputed) {
  PlayerState p("a", 0, Cost{}, 4);
  // Asks for a bit beyond the words stored so far, which has to mean no and not a read past the
  // end.
  EXPECT_FALSE(p.hasTech(45));
  p.grantTech(2);
  p.grantTech(8);
  EXPECT_EQ(p.bonusOf(TechEffect::farmFood), 50);
  EXPECT_EQ(p.bonusOf(TechEffect::gatherFood), 20);
  p.grantTech(45);  // beyond the table: only the bit
  // Each word holds 30 bits: tech 45 is bit 45 - 30 = 15 of the second word, and granting it makes
  // the list grow.
  EXPECT_EQ(p.techBits, (std::vector<int64_t>{(1 << 2) | (1 << 8), 1 << 15}));
  EXPECT_TRUE(p.hasTech(45));
  EXPECT_EQ(p.bonusOf(TechEffect::farmFood), 50);
}

}  // namespace
}  // namespace qv
