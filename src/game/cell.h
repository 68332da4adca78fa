// One grid position: its block, the links to same-coloured neighbours, its fall or slide.
#pragma once

#include <cstdint>

namespace zintaro {

// Seven bytes in the order the saved game stores them.
struct Cell {
  // Link bits: which neighbour is a block of the same colour.
  static constexpr uint8_t LinkUp = 1;
  static constexpr uint8_t LinkRight = 2;
  static constexpr uint8_t LinkDown = 4;
  static constexpr uint8_t LinkLeft = 8;

  // State bits; a resting block has state 0. Marked may linger on a cell that became Empty.
  static constexpr uint8_t Empty = 1;
  static constexpr uint8_t Falling = 2;
  static constexpr uint8_t Marked = 4;
  static constexpr uint8_t Sliding = 8;

  uint8_t links = 0;
  uint8_t state = 0;
  uint8_t colour = 0;
  uint8_t fallCounter = 1;
  uint8_t slideCounter = 1;
  // Top-left corner of the block as drawn; it travels with the block, one pixel at a time.
  uint8_t x = 0;
  uint8_t y = 0;

  bool operator==(const Cell&) const = default;

  bool IsBlock() const { return (state & Empty) == 0; }
  bool Is(uint8_t bits) const { return (state & bits) != 0; }

  void StartFalling() {
    state |= Falling;
    links = 0;
  }
  void StartSliding() {
    state |= Sliding;
    links = 0;
  }

  // The block moves into target; target keeps its own slide counter.
  void CopyInto(Cell& target) const {
    target.colour = colour;
    target.state = state;
    target.x = x;
    target.y = y;
    target.fallCounter = fallCounter;
    target.links = 0;
  }
};

static_assert(sizeof(Cell) == 7, "a cell is seven bytes");

}  // namespace zintaro
