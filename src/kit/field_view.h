// Where the 640 by 480 field lies in a window of any size: scaled by the largest whole
// multiple that fits (never below 1) and centred, with black borders around it. Plain
// arithmetic with no SDL, so the tests can hold it to every border pixel.
#pragma once

#include <algorithm>

#include "kit/field.h"

struct FieldView {
  int scale = 1;
  int left = 0;  // the field's top-left corner in window pixels
  int top = 0;
};

constexpr FieldView fitField(int windowWidth, int windowHeight) {
  const int scale =
      std::max(1, std::min(windowWidth / kFieldWidth, windowHeight / kFieldHeight));
  return {.scale = scale,
          .left = (windowWidth - kFieldWidth * scale) / 2,
          .top = (windowHeight - kFieldHeight * scale) / 2};
}

// Rounds towards minus infinity, so that the border pixels left of and above the field
// map to -1 and below, as a pointer outside a 1x window does, never onto column 0.
constexpr int floorDivide(int value, int divisor) {
  const int quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The field pixel under a window pixel; outside 0..639 and 0..479 on the borders.
constexpr int fieldX(const FieldView& view, int windowX) {
  return floorDivide(windowX - view.left, view.scale);
}
constexpr int fieldY(const FieldView& view, int windowY) {
  return floorDivide(windowY - view.top, view.scale);
}

// A window pixel on the black borders: inside the window but outside the field. Nothing
// there reaches the game, neither a press nor the pointer's position.
constexpr bool onBorders(const FieldView& view, int windowWidth, int windowHeight, int windowX,
                         int windowY) {
  const bool inWindow =
      windowX >= 0 && windowY >= 0 && windowX < windowWidth && windowY < windowHeight;
  const int x = fieldX(view, windowX);
  const int y = fieldY(view, windowY);
  return inWindow && (x < 0 || y < 0 || x >= kFieldWidth || y >= kFieldHeight);
}
