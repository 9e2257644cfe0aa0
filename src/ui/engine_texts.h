// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string_view>

namespace ornalume {

struct PhotoRow;

// The engine writes its fixed texts (results, reasons, messages, captions) as they are stored and
// printed, in Chinese. The windows show them in the interface's language: a known text, or one
// made from a known pattern and its numbers or type names, comes back translated; anything else
// (file and frame names) comes back as it is.
QString ShownText(std::string_view engineText);

// The frame column of a photo row: a frame's name as it is, "no frame" in the interface's language.
QString ShownFrameText(std::string_view frameText);

// A photo's notes ("a; b"), each shown in the interface's language.
QString ShownNote(std::string_view note);

// The result column of a photo row: its result, with its notes in brackets.
QString ShownResultColumn(const PhotoRow& row);

}  // namespace ornalume
