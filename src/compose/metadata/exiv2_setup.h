// SPDX-License-Identifier: MIT
#pragma once

namespace ornalume {

// exiv2 keeps process-wide state (its log, the XMP toolkit and the namespaces it learns, BMFF
// reading); every user of exiv2 in the program calls this first, so that it is set up once, in
// one way, with the lock the XMP toolkit needs against other threads.
void PrepareExiv2();

}  // namespace ornalume
