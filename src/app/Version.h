#pragma once

/// Name and version of the program, printed by --version and stored in the
/// UCI file as the utility version.
inline constexpr const char* kProgramName = "tarvel-excel-utility";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 6;
inline constexpr int kVersionPatch = 2;
