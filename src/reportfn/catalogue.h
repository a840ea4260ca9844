// The catalogue the report designer reads to learn the library's functions: one signature
// per report function, in the designer's order, as the expression writer types it.
#pragma once

namespace tovin {

constexpr int kCatalogueSize = 57;
// The signatures, constants of the library.
const char* const* CatalogueTexts();

}  // namespace tovin
