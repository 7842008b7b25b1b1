// A button picture made from a pictogram: rows of letters, '.' the button face and each other
// letter a colour, drawn in the three images of a toolbar button.
//   PictogramButtonImage   image 0 up (the pictogram on the face), 1 down (face darker,
//                          pictogram one pixel lower right), 2 disabled (its shape in grey
//                          over a white relief); 0x00RRGGBB words, row by row
#pragma once

#include <cstdint>
#include <vector>

// cellsWide x cellsHigh cells of rows (letters past a row's end, or past cellsWide, are face)
// at (left, top) of a width x height picture.
std::vector<std::uint32_t> PictogramButtonImage(const char* const* rows, int cellsWide, int cellsHigh, int left,
                                                int top, int width, int height, int image);
