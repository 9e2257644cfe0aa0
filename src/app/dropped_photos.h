// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace ornalume {

class Collation;

// The photos that files and folders dropped on the window bring, in the order they are listed,
// as the add dialog would offer them: only names of a picture type the photo reader decodes.
// Dropped files keep their order; a dropped folder gives its pictures in name order (case
// ignored), hidden ones left out, and with `recursive` then its subfolders' pictures the same
// way, subfolder by subfolder in name order. Linked folders are not followed into. A path that
// does not exist gives nothing.
std::vector<std::string> PhotosFromDrop(const std::vector<std::string>& paths, bool recursive,
                                        const Collation& collation);

}  // namespace ornalume
